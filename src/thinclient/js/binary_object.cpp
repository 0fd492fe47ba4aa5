#include "thinclient/js/binary_object.h"

#include <cmath>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_string_buffer.h"
#include "common/base64.h"
#include "thinclient/core/text_utils.h"

namespace {

using B = ScriptableBinaryObject;

template <duk_ret_t (B::*M)(duk_context*)>
duk_ret_t call(B* self, duk_context* ctx)
{
    return (self->*M)(ctx);
}

[[noreturn]] void argumentError(const char* text, int n)
{
    adt::StringBuffer b;
    b.Append("Argument: ");
    b << n;
    b.Append(text);
    throw adt::Exception(b.c_str());
}

} // namespace

void ScriptableBinaryObject::initScriptClass(duk_context* ctx)
{
    dukDefineProperty<B>(ctx, "size", call<&B::scriptSize>, nullptr);
    dukDefineProperty<B>(ctx, "pos", call<&B::scriptPos>, nullptr);
    dukDefineProperty<B>(ctx, "eof", call<&B::scriptEof>, nullptr);
    dukDefineMethod<B>(ctx, "readByte", 0, call<&B::scriptReadByte>);
    dukDefineMethod<B>(ctx, "readInt16", 0, call<&B::scriptReadInt16>);
    dukDefineMethod<B>(ctx, "readInt32", 0, call<&B::scriptReadInt32>);
    dukDefineMethod<B>(ctx, "readUInt32", 0, call<&B::scriptReadUInt32>);
    dukDefineMethod<B>(ctx, "readSingle", 0, call<&B::scriptReadSingle>);
    dukDefineMethod<B>(ctx, "readDouble", 0, call<&B::scriptReadDouble>);
    dukDefineMethod<B>(ctx, "writeByte", 1, call<&B::scriptWriteByte>);
    dukDefineMethod<B>(ctx, "writeInt16", 1, call<&B::scriptWriteInt16>);
    dukDefineMethod<B>(ctx, "writeInt32", 1, call<&B::scriptWriteInt32>);
    dukDefineMethod<B>(ctx, "writeUInt32", 1, call<&B::scriptWriteUInt32>);
    dukDefineMethod<B>(ctx, "writeSingle", 1, call<&B::scriptWriteSingle>);
    dukDefineMethod<B>(ctx, "writeDouble", 1, call<&B::scriptWriteDouble>);
    dukDefineMethod<B>(ctx, "seek", 1, call<&B::scriptSeek>);
    dukDefineMethod<B>(ctx, "clear", 0, call<&B::scriptClear>);
    dukDefineMethod<B>(ctx, "toBase64", 0, call<&B::scriptToBase64>);
    dukDefineMethod<B>(ctx, "saveToFile", -1, call<&B::scriptSaveToFile>);
    dukDefineMethod<B>(ctx, "loadFromFile", -1, call<&B::scriptLoadFromFile>);
    dukDefineMethod<B>(ctx, "isEqual", -1, call<&B::scriptIsEqual>);
    dukDefineMethod<B>(ctx, "equals", -1, call<&B::scriptIsEqual>);
}

void ScriptableBinaryObject::unlinkScriptObject() { delete this; }

void ScriptableBinaryObject::checkPos(int64_t n)
{
    if (pos < 0 || pos + n > int64_t(bytes.Size()))
        throw adt::Exception("Чтение за границами бинарного объекта");
}

void ScriptableBinaryObject::extendBufferIfNeed(int64_t n)
{
    if (n <= int64_t(bytes.Size()))
        return;
    size_t old = bytes.Size();
    bytes.SetSize(size_t(n));
    // The gap a write past the end leaves reads as zeros.
    memset(bytes.Data() + old, 0, size_t(n) - old);
}

void ScriptableBinaryObject::writeByPos(const void* data, int64_t n)
{
    // A position before the start would write outside the buffer.
    if (pos < 0)
        throw adt::Exception("Запись за границами бинарного объекта");
    extendBufferIfNeed(pos + n);
    memcpy(bytes.Data() + pos, data, size_t(n));
    pos += n;
}

template <class T>
T ScriptableBinaryObject::readValue()
{
    checkPos(int64_t(sizeof(T)));
    T v;
    memcpy(&v, bytes.Data() + pos, sizeof(T));
    pos += int64_t(sizeof(T));
    return v;
}

duk_ret_t B::scriptSize(duk_context* ctx)
{
    duk_push_int(ctx, int32_t(bytes.Size()));
    return 1;
}

duk_ret_t B::scriptPos(duk_context* ctx)
{
    duk_push_int(ctx, int32_t(pos));
    return 1;
}

duk_ret_t B::scriptEof(duk_context* ctx)
{
    duk_push_boolean(ctx, uint64_t(pos) >= uint64_t(bytes.Size()));
    return 1;
}

duk_ret_t B::scriptReadByte(duk_context* ctx)
{
    duk_push_uint(ctx, readValue<uint8_t>());
    return 1;
}

duk_ret_t B::scriptReadInt16(duk_context* ctx)
{
    duk_push_int(ctx, readValue<int16_t>());
    return 1;
}

duk_ret_t B::scriptReadInt32(duk_context* ctx)
{
    duk_push_int(ctx, readValue<int32_t>());
    return 1;
}

duk_ret_t B::scriptReadUInt32(duk_context* ctx)
{
    duk_push_uint(ctx, readValue<uint32_t>());
    return 1;
}

duk_ret_t B::scriptReadSingle(duk_context* ctx)
{
    duk_push_number(ctx, double(readValue<float>()));
    return 1;
}

duk_ret_t B::scriptReadDouble(duk_context* ctx)
{
    duk_push_number(ctx, readValue<double>());
    return 1;
}

duk_ret_t B::scriptSeek(duk_context* ctx)
{
    pos = dukArgInt(ctx, 0);
    return 0;
}

duk_ret_t B::scriptClear(duk_context*)
{
    bytes.Clear();
    pos = 0;
    return 0;
}

duk_ret_t B::scriptWriteByte(duk_context* ctx)
{
    uint8_t v = uint8_t(dukArgInt(ctx, 0));
    writeByPos(&v, 1);
    return 0;
}

duk_ret_t B::scriptWriteInt16(duk_context* ctx)
{
    int16_t v = int16_t(dukArgInt(ctx, 0));
    writeByPos(&v, 2);
    return 0;
}

duk_ret_t B::scriptWriteInt32(duk_context* ctx)
{
    int32_t v = dukArgInt(ctx, 0);
    writeByPos(&v, 4);
    return 0;
}

duk_ret_t B::scriptWriteUInt32(duk_context* ctx)
{
    // Stored modulo 2^32, so the whole unsigned range round-trips.
    double d = dukArgDouble(ctx, 0);
    uint32_t v = 0;
    if (std::isfinite(d)) {
        double m = std::fmod(std::trunc(d), 4294967296.0);
        if (m < 0)
            m += 4294967296.0;
        v = uint32_t(m);
    }
    writeByPos(&v, 4);
    return 0;
}

duk_ret_t B::scriptWriteSingle(duk_context* ctx)
{
    float v = float(dukArgDouble(ctx, 0));
    writeByPos(&v, 4);
    return 0;
}

duk_ret_t B::scriptWriteDouble(duk_context* ctx)
{
    double v = dukArgDouble(ctx, 0);
    writeByPos(&v, 8);
    return 0;
}

duk_ret_t B::scriptToBase64(duk_context* ctx)
{
    adt::LongString text;
    if (bytes.Size() > 0)
        EncodeBase64(bytes, text);
    duk_push_lstring(ctx, text.c_str(), size_t(text.Length()));
    return 1;
}

duk_ret_t B::scriptIsEqual(duk_context* ctx)
{
    int n = duk_get_top(ctx);
    for (int i = 0; i < n; ++i) {
        ScriptableObject* obj = dukArgNativeObject(ctx, i);
        if (!obj)
            argumentError(" is null", i + 1);
        auto* other = dynamic_cast<ScriptableBinaryObject*>(obj);
        if (!other)
            argumentError(" is not a binary object", i + 1);
        if (!adt::MemoryBuffer::IsEquals(bytes, other->bytes)) {
            duk_push_false(ctx);
            return 1;
        }
    }
    duk_push_true(ctx);
    return 1;
}

duk_ret_t B::scriptSaveToFile(duk_context* ctx)
{
    if (duk_get_top(ctx) != 1)
        throw adt::Exception("saveToFile: Количество аргументов должно быть равно 1");
    if (!duk_is_string(ctx, 0))
        throw adt::Exception("saveToFile: Переданный тип не является строкой");
    adt::LongString path = dukArgString(ctx, 0);
    adt::File file(path.c_str(), adt::AccessWrite | adt::CreateNew);
    if (bytes.Size() > 0)
        file.Write(bytes.Data(), unsigned(bytes.Size()));
    file.Close();
    duk_dup(ctx, 0);
    return 1;
}

duk_ret_t B::scriptLoadFromFile(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0) {
        duk_push_false(ctx);
        return 1;
    }
    adt::LongString path = dukArgString(ctx, 0);
    core::trimString(path);
    if (path.Length() == 0 || !adt::File::IsExists(path.c_str())) {
        duk_push_false(ctx);
        return 1;
    }
    adt::File file(path.c_str(), adt::AccessRead);
    size_t size = file.Size();
    adt::MemoryBuffer content;
    content.SetSize(size);
    if (size > 0)
        file.Read(content.Data(), unsigned(size));
    file.Close();
    bytes.MoveFrom(content);
    duk_push_true(ctx);
    return 1;
}
