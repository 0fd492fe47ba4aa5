// The program's small SHA interface: SHA-1, SHA-256 and SHA-512 (FIPS 180-4)
// behind an opaque hash object.
#pragma once

#include <cstddef>

struct PuttyHash;

// kind 0 SHA-1 (20-byte digest), 1 SHA-256 (32 bytes), 2 SHA-512 (64 bytes);
// any other kind gives null.
PuttyHash* putty_hash_init(int kind);
void putty_hash_update(PuttyHash* hash, const void* data, size_t length);
// Drops everything fed so far; the hash keeps its kind.
void putty_hash_reset(PuttyHash* hash);
// Writes the digest into out, destroys the hash and sets the handle to null.
void putty_hash_final(PuttyHash*& hash, unsigned char* out);
// Destroys the hash without a digest and sets the handle to null; null is allowed.
void putty_hash_free(PuttyHash*& hash);
