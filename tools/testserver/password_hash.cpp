#include "testserver/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace testserver {

namespace {

std::string digest(HashKind kind, std::string_view a, std::string_view b, std::string_view c = {},
                   std::string_view d = {}, std::string_view e = {})
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx)
        throw std::bad_alloc();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLen = 0;
    const bool ok = EVP_DigestInit_ex(ctx, kind == HashKind::Md5 ? EVP_md5() : EVP_sha256(), nullptr) == 1
        && EVP_DigestUpdate(ctx, a.data(), a.size()) == 1
        && EVP_DigestUpdate(ctx, b.data(), b.size()) == 1
        && EVP_DigestUpdate(ctx, c.data(), c.size()) == 1
        && EVP_DigestUpdate(ctx, d.data(), d.size()) == 1
        && EVP_DigestUpdate(ctx, e.data(), e.size()) == 1
        && EVP_DigestFinal_ex(ctx, out, &outLen) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("digest failed");
    return std::string(reinterpret_cast<char*>(out), outLen);
}

std::string randomBytes(size_t n)
{
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

} // namespace

size_t saltSize(HashKind kind)
{
    return kind == HashKind::Md5 ? 8 : 16;
}

size_t digestSize(HashKind kind)
{
    return kind == HashKind::Md5 ? 16 : 32;
}

const char* hashKindName(HashKind kind)
{
    return kind == HashKind::Md5 ? "md5" : "sha256";
}

std::string randomSalt(HashKind kind)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string raw = randomBytes(saltSize(kind) / 2);
    std::string salt;
    for (char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        salt += digits[b >> 4];
        salt += digits[b & 15];
    }
    return salt;
}

std::string randomChallenge(HashKind kind)
{
    return randomBytes(saltSize(kind));
}

std::string computeH1(HashKind kind, std::string_view user, std::string_view password, std::string_view salt)
{
    return digest(kind, user, ":", salt, ":", password);
}

std::string computeH2(HashKind kind, std::string_view h1, std::string_view challenge)
{
    return digest(kind, h1, ":", challenge);
}

bool sameDigest(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace testserver
