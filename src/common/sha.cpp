#include "common/sha.h"

#include "adt/adt_exception.h"

#include <openssl/evp.h>

#include <new>

struct PuttyHash {
    const EVP_MD* md = nullptr;
    EVP_MD_CTX* ctx = nullptr;

    ~PuttyHash() { EVP_MD_CTX_free(ctx); }
};

namespace {

const EVP_MD* digestOfKind(int kind)
{
    switch (kind) {
    case 0:
        return EVP_sha1();
    case 1:
        return EVP_sha256();
    case 2:
        return EVP_sha512();
    default:
        return nullptr;
    }
}

[[noreturn]] void throwDigestFailure(const char* step)
{
    adt::StringBuffer message;
    message.Append("SHA: ").Append(step).Append(" failed in the crypto library");
    throw adt::Exception(message.c_str());
}

void start(PuttyHash* hash)
{
    if (EVP_DigestInit_ex(hash->ctx, hash->md, nullptr) != 1)
        throwDigestFailure("init");
}

} // namespace

PuttyHash* putty_hash_init(int kind)
{
    const EVP_MD* md = digestOfKind(kind);
    if (!md)
        return nullptr;
    auto* hash = new PuttyHash;
    hash->md = md;
    hash->ctx = EVP_MD_CTX_new();
    try {
        if (!hash->ctx)
            throw std::bad_alloc();
        start(hash);
    } catch (...) {
        delete hash;
        throw;
    }
    return hash;
}

void putty_hash_update(PuttyHash* hash, const void* data, size_t length)
{
    ADT_ASSERT(hash != nullptr);
    if (!hash || length == 0)
        return;
    ADT_ASSERT(data != nullptr);
    if (!data)
        return;
    if (EVP_DigestUpdate(hash->ctx, data, length) != 1)
        throwDigestFailure("update");
}

void putty_hash_reset(PuttyHash* hash)
{
    ADT_ASSERT(hash != nullptr);
    if (!hash)
        return;
    start(hash);
}

void putty_hash_final(PuttyHash*& hash, unsigned char* out)
{
    ADT_ASSERT(hash != nullptr);
    if (!hash)
        return;
    PuttyHash* doomed = hash;
    hash = nullptr;
    int ok = EVP_DigestFinal_ex(doomed->ctx, out, nullptr);
    delete doomed;
    if (ok != 1)
        throwDigestFailure("final");
}

void putty_hash_free(PuttyHash*& hash)
{
    delete hash;
    hash = nullptr;
}
