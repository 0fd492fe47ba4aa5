#include "thinclient/js/pkg_text.h"

#include <cstring>
#include <vector>

#include "adt/adt_assert.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "common/base64.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/dukcpp.h"

namespace {

// The Cyrillic letters sit 0x40 (А..п) and 0x10 (р..я) lower in CP866 than
// in Windows-1251; Ё and ё are left where they are. Only the text up to its
// first zero byte is shifted, as the C string it once was.
void cp1251ToCp866(adt::LongString& text)
{
    for (int i = 0; i < text.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            break;
        if (c >= 0xC0 && c <= 0xEF)
            text[i] = static_cast<char>(c - 0x40);
        else if (c >= 0xF0)
            text[i] = static_cast<char>(c - 0x10);
    }
}

void cp866ToCp1251(adt::LongString& text)
{
    for (int i = 0; i < text.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            break;
        if (c >= 0x80 && c <= 0xAF)
            text[i] = static_cast<char>(c + 0x40);
        else if (c >= 0xE0 && c <= 0xEF)
            text[i] = static_cast<char>(c + 0x10);
    }
}

ScriptableBinaryObject* argBinary(duk_context* ctx, duk_idx_t i)
{
    return dynamic_cast<ScriptableBinaryObject*>(dukArgNativeObject(ctx, i));
}

duk_ret_t pushNewBinary(duk_context* ctx, adt::MemoryBuffer& bytes)
{
    auto* bin = new ScriptableBinaryObject;
    bin->bytes.MoveFrom(bytes);
    dukPushNativeObject(ctx, bin);
    return 1;
}

void encode(const adt::LongString& text, int codePage, adt::MemoryBuffer& out)
{
    switch (codePage) {
    case 65001:
        out.Assign(text.c_str(), static_cast<size_t>(text.Length()));
        return;
    case 1200: {
        const size_t count = adt::utf8ToUtf16Units(text.c_str(), static_cast<size_t>(text.Length()));
        std::vector<unsigned short> units(count);
        const size_t n = adt::utf8ToUtf16Buffer(text.c_str(), static_cast<size_t>(text.Length()), units.data(), count);
        out.SetSize(0);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t le[2] = {static_cast<uint8_t>(units[i] & 0xFF), static_cast<uint8_t>(units[i] >> 8)};
            out.Append(le, 2);
        }
        return;
    }
    default: {
        adt::LongString ansi;
        adt::Utf8LongStringToAnsiLongString(text, ansi);
        if (codePage == 866)
            cp1251ToCp866(ansi);
        out.Assign(ansi.c_str(), static_cast<size_t>(ansi.Length()));
        return;
    }
    }
}

duk_ret_t scriptStringToBinary(duk_context* ctx)
{
    const adt::LongString text = dukArgString(ctx, 0);
    const int codePage = getCodePage(dukArgString(ctx, 1));
    adt::MemoryBuffer bytes;
    encode(text, codePage, bytes);
    return pushNewBinary(ctx, bytes);
}

duk_ret_t scriptBinaryToString(duk_context* ctx)
{
    ScriptableBinaryObject* bin = argBinary(ctx, 0);
    if (!bin)
        return 0;
    adt::LongString out;
    binaryToString(bin->bytes, dukArgString(ctx, 1), out);
    duk_push_lstring(ctx, out.c_str(), static_cast<duk_size_t>(out.Length()));
    return 1;
}

duk_ret_t scriptBase64ToBinary(duk_context* ctx)
{
    const adt::LongString text = dukArgString(ctx, 0);
    adt::MemoryBuffer bytes;
    DecodeBase64(text.c_str(), text.Length(), bytes);
    return pushNewBinary(ctx, bytes);
}

duk_ret_t scriptBinaryToBase64(duk_context* ctx)
{
    ScriptableBinaryObject* bin = argBinary(ctx, 0);
    if (!bin)
        return 0;
    adt::LongString out;
    EncodeBase64(bin->bytes, out);
    duk_push_lstring(ctx, out.c_str(), static_cast<duk_size_t>(out.Length()));
    return 1;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

duk_ret_t scriptHexStringToBinary(duk_context* ctx)
{
    const adt::LongString text = dukArgString(ctx, 0);
    adt::MemoryBuffer bytes;
    int high = -1;
    for (int i = 0; i < text.Length(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
            continue;
        }
        const uint8_t b = static_cast<uint8_t>(high << 4 | d);
        bytes.Append(&b, 1);
        high = -1;
    }
    return pushNewBinary(ctx, bytes);
}

duk_ret_t scriptBinaryToHexString(duk_context* ctx)
{
    ScriptableBinaryObject* bin = argBinary(ctx, 0);
    if (!bin)
        return 0;
    static const char digits[] = "0123456789abcdef";
    adt::StringBuffer out;
    for (size_t i = 0; i < bin->bytes.Size(); ++i) {
        const uint8_t b = bin->bytes.Data()[i];
        const char pair[2] = {digits[b >> 4], digits[b & 0x0F]};
        out.Append(pair, 2);
    }
    duk_push_lstring(ctx, out.c_str(), static_cast<duk_size_t>(out.Length()));
    return 1;
}

} // namespace

int getCodePage(const adt::LongString& name)
{
    adt::LongString lower = name;
    lower.LowerCase();
    const char* n = lower.c_str();
    if (*n == 0 || std::strcmp(n, "cp1251") == 0 || std::strcmp(n, "windows-1251") == 0)
        return 1251;
    if (std::strcmp(n, "cp866") == 0)
        return 866;
    if (std::strcmp(n, "utf8") == 0 || std::strcmp(n, "utf-8") == 0)
        return 65001;
    if (std::strcmp(n, "utf16") == 0 || std::strcmp(n, "utf-16") == 0)
        return 1200;
    adt::StringBuffer message;
    message.Append("Unknown code page ");
    message.Append(name.c_str());
    throw adt::Exception(message.c_str());
}

void binaryToString(const adt::MemoryBuffer& bytes, const adt::LongString& codePage, adt::LongString& out)
{
    const int cp = getCodePage(codePage);
    const char* data = reinterpret_cast<const char*>(bytes.Data());
    const int size = bytes.SizeI();
    switch (cp) {
    case 65001:
        out = adt::LongString(data ? data : "", size);
        return;
    case 1200: {
        const size_t units = bytes.Size() / 2;
        std::vector<unsigned short> text(units);
        for (size_t i = 0; i < units; ++i)
            text[i] = static_cast<unsigned short>(bytes.Data()[2 * i] | bytes.Data()[2 * i + 1] << 8);
        const size_t len = adt::utf16ToUtf8BufferSize(text.data(), units);
        adt::LongString utf8;
        utf8.SetLength(static_cast<int>(len));
        adt::utf16ToUtf8Buffer(text.data(), units, utf8.Data(), len);
        out = utf8;
        return;
    }
    default: {
        adt::LongString ansi(data ? data : "", size);
        if (cp == 866)
            cp866ToCp1251(ansi);
        adt::AnsiLongStringToUtf8LongString(ansi, out);
        return;
    }
    }
}

void initPkgText(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    const struct {
        const char* name;
        duk_c_function func;
        int nargs;
    } functions[] = {
        {"stringToBinary", scriptStringToBinary, 2},   {"binaryToString", scriptBinaryToString, 2},
        {"base64ToBinary", scriptBase64ToBinary, 1},   {"binaryToBase64", scriptBinaryToBase64, 1},
        {"hexStringToBinary", scriptHexStringToBinary, 1}, {"binaryToHexString", scriptBinaryToHexString, 1},
    };
    for (const auto& f : functions) {
        duk_push_c_function(ctx, f.func, f.nargs);
        duk_put_prop_string(ctx, -2, f.name);
    }
    duk_put_global_string(ctx, "Text");
}
