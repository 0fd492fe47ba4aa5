// MD5 (RFC 1321) with the reference implementation's three-call interface.
#pragma once

#include <cstddef>

struct evp_md_ctx_st;

// One digest in progress. Not copyable: it owns the crypto library's state.
class MD5Context {
public:
    MD5Context() = default;
    ~MD5Context();
    MD5Context(const MD5Context&) = delete;
    MD5Context& operator=(const MD5Context&) = delete;

private:
    friend void MD5Init(MD5Context* context);
    friend void MD5Update(MD5Context* context, const void* input, size_t inputLen);
    friend void MD5Final(unsigned char digest[16], MD5Context* context);

    evp_md_ctx_st* _ctx = nullptr;
    bool _started = false;
};

// Starts (or starts over) a digest.
void MD5Init(MD5Context* context);
// Feeds bytes; only between MD5Init and MD5Final.
void MD5Update(MD5Context* context, const void* input, size_t inputLen);
// Writes the 16-byte digest and clears the context: the next digest needs MD5Init again.
void MD5Final(unsigned char digest[16], MD5Context* context);
