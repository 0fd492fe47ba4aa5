// Signatures with the user's authorization key (an Ed25519 key in a PuTTY
// key file) for the key-file login, and the AES-256-CBC pair that protects
// stored page content. The key-file reading and the signature arithmetic are
// in ppk_key_file.h; these are the program's layer over them.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "adt/adt_string.h"

namespace adt {
class MemoryBuffer;
}

// Settings without a built-in value: whoever deploys the client sets them
// (the shell from its settings); the features that need them refuse to work
// and say so while they are empty.
// The initialisation vector of encryptAES and decryptAES: 32 hex digits.
// Content encrypted by one client must decrypt in another, so every client
// of an installation has to be given the same value.
extern adt::LongString aesInitVectorSetting;
// The public key verifyEddsaSign checks against: an SSH2 public key text
// (RFC 4716) or a one-line "ssh-ed25519 AAAA..." key.
extern adt::LongString eddsaPublicKeySetting;
// For tests: both settings empty again.
void resetEddsaSettings();

// Signs length bytes with the private key given as the whole text of a key
// file. signature gets the SSH signature encoding; on failure errorText gets
// the reason.
bool createEddsaSign(const adt::LongString& keyText, const uint8_t* data, int length, adt::MemoryBuffer& signature,
                     adt::LongString& errorText);

// The signing operation behind createEddsaSign. On failure out holds the
// message (cut to outSize) and outLength is -1.
bool putty_sign(const char* keyText, const uint8_t* data, int length, uint8_t* out, int outSize, int& outLength);

// Checks a signature over data against a public key given as text; on
// failure errorText holds the message (cut to errorSize).
bool putty_verify(const uint8_t* data, int dataLength, const char* publicKeyText, const uint8_t* signature,
                  int signatureLength, char* errorText, int errorSize);

// putty_verify with the public key of eddsaPublicKeySetting.
bool verifyEddsaSign(const adt::MemoryBuffer& data, const adt::MemoryBuffer& signature, adt::LongString& errorText);

// Pads buffer with zero bytes to a multiple of 256 and encrypts it in place
// with AES-256-CBC under the 32-byte key and aesInitVectorSetting. Throws
// adt::Exception while the initialisation vector is not set.
void encryptAES(const uint8_t* key, adt::MemoryBuffer& buffer);
// Decrypts in place what encryptAES made. A size that is not a whole number
// of cipher blocks cannot be ciphertext and throws adt::Exception.
void decryptAES(const uint8_t* key, adt::MemoryBuffer& buffer);

// What the key-file code calls back.
[[noreturn]] void out_of_memory();
void nonfatal(const char* format, ...);
const char* x_get_default(const char* key);
void old_keyfile_warning();
