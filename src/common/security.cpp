#include "common/security.h"

#include "adt/adt_exception.h"
#include "adt/adt_string_view.h"
#include "common/md5.h"
#include "common/sha.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>

namespace security {

namespace {

constexpr unsigned char colon = ':';
constexpr int sha256Kind = 1;

// Salts come from the crypto library's generator, not from a time-seeded
// one: two users who set a password in the same second must not share a salt.
void randomHexSalt(void* out, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    unsigned char bytes[SHA256_SALT_LEN / 2];
    size_t count = length / 2;
    if (RAND_bytes(bytes, static_cast<int>(count)) != 1)
        throw adt::Exception("No random bytes for a password salt");
    auto* text = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
}

void lowerHex(const unsigned char* hash, size_t hashLen, char* out, size_t bufSize)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < hashLen; ++i) {
        out[2 * i] = digits[hash[i] >> 4];
        out[2 * i + 1] = digits[hash[i] & 15];
    }
    if (bufSize > hashLen * 2)
        out[hashLen * 2] = 0;
}

void checkText(const char* user, const char* password)
{
    ADT_ASSERT(user != nullptr && password != nullptr);
}

class Sha256 {
public:
    Sha256() : _hash(putty_hash_init(sha256Kind)) {}
    ~Sha256() { putty_hash_free(_hash); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    Sha256& add(const void* data, size_t length)
    {
        putty_hash_update(_hash, data, length);
        return *this;
    }
    void finish(unsigned char* out32) { putty_hash_final(_hash, out32); }

private:
    PuttyHash* _hash;
};

} // namespace

void GenerateSalt(void* out)
{
    randomHexSalt(out, MD5_SALT_LEN);
}

void CalculateH1(unsigned char* out16, const char* user, const char* password, const void* salt8)
{
    checkText(user, password);
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, user, user ? strlen(user) : 0);
    MD5Update(&md5, &colon, 1);
    MD5Update(&md5, salt8, MD5_SALT_LEN);
    MD5Update(&md5, &colon, 1);
    MD5Update(&md5, password, password ? strlen(password) : 0);
    MD5Final(out16, &md5);
}

void CalculateH2(unsigned char* out16, const unsigned char* h1, const void* challenge8)
{
    CalculateH2(out16, h1, MD5_HASH_LEN, challenge8);
}

void CalculateH2(unsigned char* out16, const void* data, size_t length, const void* challenge8)
{
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, data, length);
    MD5Update(&md5, &colon, 1);
    MD5Update(&md5, challenge8, MD5_SALT_LEN);
    MD5Final(out16, &md5);
}

bool HashEquals(const unsigned char* a, const unsigned char* b)
{
    // Constant time, so that a comparison of a guessed answer leaks nothing.
    return CRYPTO_memcmp(a, b, MD5_HASH_LEN) == 0;
}

void MD5HashToHex(const unsigned char* hash, char* out, size_t bufSize)
{
    ADT_ASSERT_TEXT(bufSize >= MD5_HASH_LEN * 2, "bufSize >= MD5_HASH_LEN * 2");
    if (bufSize < MD5_HASH_LEN * 2)
        return;
    lowerHex(hash, MD5_HASH_LEN, out, bufSize);
}

void Sha256GenerateSalt(void* out)
{
    randomHexSalt(out, SHA256_SALT_LEN);
}

void Sha256CalculateH1(unsigned char* out32, const char* user, const char* password, const void* salt16)
{
    checkText(user, password);
    Sha256()
        .add(user, user ? strlen(user) : 0)
        .add(&colon, 1)
        .add(salt16, SHA256_SALT_LEN)
        .add(&colon, 1)
        .add(password, password ? strlen(password) : 0)
        .finish(out32);
}

void Sha256CalculateH2(unsigned char* out32, const unsigned char* h1, const void* challenge16)
{
    Sha256CalculateH2(out32, h1, SHA256_HASH_LEN, challenge16);
}

void Sha256CalculateH2(unsigned char* out32, const void* data, size_t length, const void* challenge16)
{
    Sha256().add(data, length).add(&colon, 1).add(challenge16, SHA256_SALT_LEN).finish(out32);
}

bool Sha256HashEquals(const unsigned char* a, const unsigned char* b)
{
    return CRYPTO_memcmp(a, b, SHA256_HASH_LEN) == 0;
}

void Sha256HashToHex(const unsigned char* hash, char* out, size_t bufSize)
{
    ADT_ASSERT_TEXT(bufSize >= SHA256_HASH_LEN * 2, "bufSize >= SHA256_HASH_LEN * 2");
    if (bufSize < SHA256_HASH_LEN * 2)
        return;
    lowerHex(hash, SHA256_HASH_LEN, out, bufSize);
}

void Sha256CalculateHashOfString(unsigned char* out32, adt::StringView sv)
{
    ADT_ASSERT_TEXT(sv.size() > 0 && sv.size() <= INT_MAX, "sv.size() > 0 && sv.size() <= INT_MAX");
    if (sv.size() == 0 || sv.size() > INT_MAX)
        return;
    Sha256().add(sv.data(), sv.size()).finish(out32);
}

} // namespace security
