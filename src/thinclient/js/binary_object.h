// The byte buffer that packages hand to scripts: a growable byte array with a
// read/write position and typed little-endian reads and writes. Its proxy
// owns it.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "thinclient/js/dukcpp.h"

class ScriptableBinaryObject : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    // Deletes the object: it dies with its proxy.
    void unlinkScriptObject() override;

    duk_ret_t scriptSize(duk_context* ctx);
    duk_ret_t scriptPos(duk_context* ctx);
    duk_ret_t scriptEof(duk_context* ctx);
    duk_ret_t scriptReadByte(duk_context* ctx);
    duk_ret_t scriptReadInt16(duk_context* ctx);
    duk_ret_t scriptReadInt32(duk_context* ctx);
    duk_ret_t scriptReadUInt32(duk_context* ctx);
    duk_ret_t scriptReadSingle(duk_context* ctx);
    duk_ret_t scriptReadDouble(duk_context* ctx);
    duk_ret_t scriptSeek(duk_context* ctx);
    duk_ret_t scriptClear(duk_context* ctx);
    duk_ret_t scriptWriteByte(duk_context* ctx);
    duk_ret_t scriptWriteInt16(duk_context* ctx);
    duk_ret_t scriptWriteInt32(duk_context* ctx);
    duk_ret_t scriptWriteUInt32(duk_context* ctx);
    duk_ret_t scriptWriteSingle(duk_context* ctx);
    duk_ret_t scriptWriteDouble(duk_context* ctx);
    duk_ret_t scriptToBase64(duk_context* ctx);
    duk_ret_t scriptIsEqual(duk_context* ctx);
    duk_ret_t scriptSaveToFile(duk_context* ctx);
    duk_ret_t scriptLoadFromFile(duk_context* ctx);

    // Passes when pos + n is inside the bytes, else raises the read error.
    void checkPos(int64_t n);
    void extendBufferIfNeed(int64_t n);
    void writeByPos(const void* data, int64_t n);

    adt::MemoryBuffer bytes;
    int64_t pos = 0;

private:
    template <class T>
    T readValue();
};
