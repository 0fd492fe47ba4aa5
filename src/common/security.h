// Password challenge hashing. The server keeps H1 = hash(user:salt:password)
// and at login asks for H2 = hash(H1:challenge), so the password itself never
// travels. The server picks the variant by the salt size: MD5 with 8-byte
// salts and challenges, SHA-256 with 16-byte ones.
//
// User names and passwords are zero-terminated and enter by their length up to
// the zero; salts, challenges and H1 enter by their fixed length, byte for
// byte, whatever they contain.
#pragma once

#include <cstddef>

namespace adt {
class StringView;
}

namespace security {

constexpr size_t MD5_HASH_LEN = 16;
constexpr size_t MD5_SALT_LEN = 8;
constexpr size_t SHA256_HASH_LEN = 32;
constexpr size_t SHA256_SALT_LEN = 16;

// Writes 8 upper-case hex characters, no terminating zero.
void GenerateSalt(void* out);
void CalculateH1(unsigned char* out16, const char* user, const char* password, const void* salt8);
void CalculateH2(unsigned char* out16, const unsigned char* h1, const void* challenge8);
// As above with any leading data in place of H1.
void CalculateH2(unsigned char* out16, const void* data, size_t length, const void* challenge8);
bool HashEquals(const unsigned char* a, const unsigned char* b);
// 32 lower-case hex digits, then a zero when bufSize leaves room for it.
void MD5HashToHex(const unsigned char* hash, char* out, size_t bufSize);

// Writes 16 upper-case hex characters, no terminating zero.
void Sha256GenerateSalt(void* out);
void Sha256CalculateH1(unsigned char* out32, const char* user, const char* password, const void* salt16);
void Sha256CalculateH2(unsigned char* out32, const unsigned char* h1, const void* challenge16);
void Sha256CalculateH2(unsigned char* out32, const void* data, size_t length, const void* challenge16);
bool Sha256HashEquals(const unsigned char* a, const unsigned char* b);
// 64 lower-case hex digits, then a zero when bufSize leaves room for it.
void Sha256HashToHex(const unsigned char* hash, char* out, size_t bufSize);
// The text must not be empty nor longer than INT_MAX bytes.
void Sha256CalculateHashOfString(unsigned char* out32, adt::StringView sv);

} // namespace security
