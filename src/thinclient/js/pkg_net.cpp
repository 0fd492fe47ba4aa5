#include "thinclient/js/pkg_net.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_crc64.h"
#include "adt/adt_exception.h"
#include "thinclient/js/binary_object.h"

namespace {

bool bindAllInterfaces = false;

const char fewArgumentsText[] = "Недостаточное количество аргументов!";

// Feeds the argument's bytes: a boolean as one byte, a number as its double
// least significant byte first, a text as its bytes, a binary object's bytes.
template <class F>
void feedArgument(duk_context* ctx, const char* who, F feed)
{
    if (duk_get_top(ctx) < 1)
        throw adt::Exception(fewArgumentsText);
    adt::StringBuffer text;
    switch (dukArgType(ctx, 0)) {
    case SV_BOOL: {
        const uint8_t b = duk_get_boolean(ctx, 0) ? 1 : 0;
        feed(&b, 1);
        return;
    }
    case SV_NUMBER: {
        const double d = duk_get_number(ctx, 0);
        uint64_t bits;
        memcpy(&bits, &d, 8);
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<uint8_t>(bits >> (8 * i));
        feed(b, 8);
        return;
    }
    case SV_STRING: {
        duk_size_t n = 0;
        const char* s = duk_get_lstring(ctx, 0, &n);
        feed(s, n);
        return;
    }
    case SV_NATIVE:
        if (auto* bin = dynamic_cast<ScriptableBinaryObject*>(dukArgNativeObject(ctx, 0))) {
            if (bin->bytes.Size())
                feed(bin->bytes.Data(), bin->bytes.Size());
            return;
        }
        text.Append(who).Append(" update: argument is not BinaryObject");
        throw adt::Exception(text.c_str());
    default:
        text.Append(who).Append(" update: unsupported argument type");
        throw adt::Exception(text.c_str());
    }
}

// ---- MD5 ----

duk_ret_t md5Update(MD5Object* self, duk_context* ctx)
{
    // A digest fed again after finish starts over: the finished context holds nothing.
    if (self->finished) {
        MD5Init(&self->context);
        self->finished = false;
    }
    feedArgument(ctx, "MD5", [self](const void* p, size_t n) { MD5Update(&self->context, p, n); });
    duk_push_this(ctx);
    return 1;
}

duk_ret_t md5Finish(MD5Object* self, duk_context*)
{
    if (!self->finished)
        MD5Final(self->digest, &self->context);
    self->finished = true;
    return 0;
}

duk_ret_t md5Reset(MD5Object* self, duk_context*)
{
    MD5Init(&self->context);
    self->finished = false;
    return 0;
}

duk_ret_t md5Value(MD5Object* self, duk_context* ctx)
{
    if (!self->finished)
        throw adt::Exception("Расчёт не завершён!");
    char text[33];
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02x", self->digest[i]);
    duk_push_string(ctx, text);
    return 1;
}

// ---- CRC-64 ----

duk_ret_t crcUpdate(CRC64object* self, duk_context* ctx)
{
    feedArgument(ctx, "CRC64", [self](const void* p, size_t n) { self->update(p, n); });
    return 0;
}

duk_ret_t crcFinish(CRC64object* self, duk_context*)
{
    self->crc = ~self->crc;
    self->finished = true;
    return 0;
}

duk_ret_t crcReset(CRC64object* self, duk_context*)
{
    self->crc = ~0ull;
    self->finished = false;
    return 0;
}

duk_ret_t crcValue(CRC64object* self, duk_context* ctx)
{
    if (!self->finished)
        throw adt::Exception("Расчёт не завершён!");
    char text[24];
    snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(self->crc));
    duk_push_string(ctx, text);
    return 1;
}

duk_ret_t createMD5(duk_context* ctx)
{
    dukPushNativeObject(ctx, new MD5Object);
    return 1;
}

duk_ret_t createCRC64(duk_context* ctx)
{
    dukPushNativeObject(ctx, new CRC64object);
    return 1;
}

duk_ret_t newSocket(duk_context* ctx)
{
    dukPushNativeObject(ctx, new ScriptSocket);
    return 1;
}

} // namespace

MD5Object::MD5Object() { MD5Init(&context); }

void MD5Object::initScriptClass(duk_context* ctx)
{
    dukDefineMethod<MD5Object>(ctx, "update", -1, md5Update);
    dukDefineMethod<MD5Object>(ctx, "finish", 0, md5Finish);
    dukDefineMethod<MD5Object>(ctx, "reset", 0, md5Reset);
    dukDefineProperty<MD5Object>(ctx, "value", md5Value, nullptr);
}

void MD5Object::unlinkScriptObject() { delete this; }

void CRC64object::initScriptClass(duk_context* ctx)
{
    dukDefineMethod<CRC64object>(ctx, "update", -1, crcUpdate);
    dukDefineMethod<CRC64object>(ctx, "finish", 0, crcFinish);
    dukDefineMethod<CRC64object>(ctx, "reset", 0, crcReset);
    dukDefineProperty<CRC64object>(ctx, "value", crcValue, nullptr);
}

void CRC64object::unlinkScriptObject() { delete this; }

void CRC64object::update(const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ adt::crc64_table[(crc >> 56) ^ p[i]];
}

// ---- Socket ----

void ScriptSocket::initScriptClass(duk_context* ctx)
{
    using S = ScriptSocket;
    dukDefineMethod<S>(ctx, "bind", -1, scriptBind);
    dukDefineMethod<S>(ctx, "accept", -1, scriptAccept);
    dukDefineMethod<S>(ctx, "receive", 0, scriptReceive);
    dukDefineMethod<S>(ctx, "close", 0, scriptClose);
    dukDefineProperty<S>(ctx, "lastError", scriptLastError, nullptr);
}

void ScriptSocket::unlinkScriptObject() { delete this; }

void ScriptSocket::resetSockets()
{
    listener.reset();
    listener = std::make_unique<adt::ServerSocket>(true);
    connection.Close();
}

duk_ret_t ScriptSocket::scriptBind(ScriptSocket* self, duk_context* ctx)
{
    if (duk_get_top(ctx) < 1) {
        duk_push_int(ctx, 0);
        return 1;
    }
    try {
        self->resetSockets();
        adt::SocketAddress address;
        address.address = htonl(bindAllInterfaces ? INADDR_ANY : INADDR_LOOPBACK);
        address.port = static_cast<uint16_t>(dukArgInt(ctx, 0));
        self->listener->socket.Close();
        self->listener->Create();
        self->listener->socket.Bind(address);
        self->listener->Listen();
    } catch (const adt::SocketException& e) {
        self->lastError.Clear();
        self->lastError.Append(e.what());
        duk_push_false(ctx);
        return 1;
    }
    duk_push_true(ctx);
    return 1;
}

duk_ret_t ScriptSocket::scriptAccept(ScriptSocket* self, duk_context* ctx)
{
    if (!self->listener) {
        duk_push_false(ctx);
        return 1;
    }
    const double timeout = duk_get_top(ctx) >= 1 ? dukArgDouble(ctx, 0) : 500.0;
    adt::Socket client;
    if (self->listener->Accept(client, nullptr, timeout > 0 ? static_cast<uint32_t>(timeout) : 0)) {
        self->connection.Close();
        self->connection.Attach(client.handle);
        client.handle = -1;
    }
    duk_push_boolean(ctx, self->connection.IsOpen());
    return 1;
}

duk_ret_t ScriptSocket::scriptReceive(ScriptSocket* self, duk_context* ctx)
{
    if (!self->listener)
        return 0;
    self->connection.readTimeout = static_cast<uint32_t>(self->readTimeout);
    ADT_ASSERT_TEXT(self->connection.IsOpen(), "IsOpen()");
    adt::MemoryBuffer received;
    uint8_t block[128];
    for (;;) {
        const unsigned n = self->connection.Recv(block, sizeof block);
        if (n == 0)
            break;
        received.Append(block, n);
    }
    self->connection.Close();
    const void* zero = memchr(received.Data(), 0, received.Size());
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - received.Data()) : received.Size();
    duk_push_lstring(ctx, reinterpret_cast<const char*>(received.Data()), n);
    return 1;
}

duk_ret_t ScriptSocket::scriptClose(ScriptSocket* self, duk_context*)
{
    self->resetSockets();
    return 0;
}

duk_ret_t ScriptSocket::scriptLastError(ScriptSocket* self, duk_context* ctx)
{
    duk_push_string(ctx, self->lastError.c_str());
    return 1;
}

void initPkgNet(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    duk_push_c_function(ctx, createMD5, 0);
    duk_put_prop_string(ctx, -2, "createMD5");
    duk_push_c_function(ctx, createCRC64, 0);
    duk_put_prop_string(ctx, -2, "createCRC64");
    duk_put_global_string(ctx, "Net");
}

void initPkgSocket(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_c_function(ctx, newSocket, DUK_VARARGS);
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "prototype");
    duk_put_global_string(ctx, "Socket");
}

void setSocketBindAllInterfaces(bool all) { bindAllInterfaces = all; }

void resetPkgNetForTests() { bindAllInterfaces = false; }
