#include "common/md5.h"

#include "adt/adt_exception.h"

#include <openssl/evp.h>

#include <new>

namespace {

[[noreturn]] void throwDigestFailure(const char* step)
{
    adt::StringBuffer message;
    message.Append("MD5: ").Append(step).Append(" failed in the crypto library");
    throw adt::Exception(message.c_str());
}

} // namespace

MD5Context::~MD5Context()
{
    EVP_MD_CTX_free(_ctx);
}

void MD5Init(MD5Context* context)
{
    ADT_ASSERT(context != nullptr);
    if (!context)
        return;
    if (!context->_ctx) {
        context->_ctx = EVP_MD_CTX_new();
        if (!context->_ctx)
            throw std::bad_alloc();
    }
    context->_started = false;
    if (EVP_DigestInit_ex(context->_ctx, EVP_md5(), nullptr) != 1)
        throwDigestFailure("init");
    context->_started = true;
}

void MD5Update(MD5Context* context, const void* input, size_t inputLen)
{
    ADT_ASSERT(context != nullptr && context->_started);
    if (!context || !context->_started || inputLen == 0)
        return;
    ADT_ASSERT(input != nullptr);
    if (!input)
        return;
    if (EVP_DigestUpdate(context->_ctx, input, inputLen) != 1)
        throwDigestFailure("update");
}

void MD5Final(unsigned char digest[16], MD5Context* context)
{
    ADT_ASSERT(context != nullptr && context->_started);
    if (!context || !context->_started)
        return;
    context->_started = false;
    unsigned int length = 0;
    int ok = EVP_DigestFinal_ex(context->_ctx, digest, &length);
    // Nothing of the message may stay behind in the context.
    EVP_MD_CTX_reset(context->_ctx);
    if (ok != 1 || length != 16)
        throwDigestFailure("final");
}
