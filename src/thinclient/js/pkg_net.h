// The script packages "Net" (incremental MD5 and 64-bit CRC digests) and
// "Socket" (a minimal TCP server that takes one client and reads what it sends).
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_socket.h"
#include "adt/adt_string_buffer.h"
#include "common/md5.h"
#include "thinclient/js/dukcpp.h"

class MD5Object : public ScriptableObject {
public:
    MD5Object();
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;

    unsigned char digest[16] = {};
    MD5Context context;
    bool finished = false;
};

class CRC64object : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;
    void update(const void* data, size_t n);

    uint64_t crc = ~0ull;
    bool finished = false;
};

class ScriptSocket : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;
    // Drops the listener and the connection; a fresh, unbound listener follows.
    void resetSockets();

    static duk_ret_t scriptBind(ScriptSocket* self, duk_context* ctx);
    static duk_ret_t scriptAccept(ScriptSocket* self, duk_context* ctx);
    static duk_ret_t scriptReceive(ScriptSocket* self, duk_context* ctx);
    static duk_ret_t scriptClose(ScriptSocket* self, duk_context* ctx);
    static duk_ret_t scriptLastError(ScriptSocket* self, duk_context* ctx);

    int32_t readTimeout = 500;
    adt::Socket connection;
    std::unique_ptr<adt::ServerSocket> listener;
    adt::StringBuffer lastError;
};

void initPkgNet(duk_context* ctx);
void initPkgSocket(duk_context* ctx);

// Script servers listen on 127.0.0.1 only, unless the system's settings allow
// every interface; the settings reader passes the value on at start-up.
void setSocketBindAllInterfaces(bool all);
void resetPkgNetForTests();
