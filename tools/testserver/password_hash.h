// The server's half of the salted password challenge: the stored first hash
// (H1) of a user, the challenge sent at login and the second hash (H2) the
// client must answer with.
#pragma once

#include <string>
#include <string_view>

namespace testserver {

// MD5 with 8-byte salts and challenges, SHA-256 with 16-byte ones.
enum class HashKind { Md5, Sha256 };

size_t saltSize(HashKind kind);
size_t digestSize(HashKind kind);
const char* hashKindName(HashKind kind);

// A salt as the server stores it: upper-case hex digits from a
// cryptographic random source (8 characters for MD5, 16 for SHA-256).
std::string randomSalt(HashKind kind);
// A fresh challenge: 8 or 16 random bytes.
std::string randomChallenge(HashKind kind);

// hash(user ':' salt ':' password); user and password as Windows-1251 bytes.
std::string computeH1(HashKind kind, std::string_view user, std::string_view password, std::string_view salt);
// hash(h1 ':' challenge).
std::string computeH2(HashKind kind, std::string_view h1, std::string_view challenge);

// Compares in time independent of where the answers differ.
bool sameDigest(std::string_view a, std::string_view b);

} // namespace testserver
