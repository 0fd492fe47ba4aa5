// The private-key files of the PuTTY tools (".ppk", versions 2 and 3) as far
// as the key-file login needs them: the text layout, the MAC over the key,
// and Ed25519 keys with their SSH signatures (RFC 8709) through OpenSSL.
//
//   PuTTY-User-Key-File-3: ssh-ed25519
//   Encryption: none
//   Comment: ...
//   Public-Lines: n      then n lines of Base64: the SSH public blob
//   Private-Lines: n     then n lines of Base64: the private blob
//   Private-MAC: hex     HMAC-SHA-1 (version 2) or HMAC-SHA-256 (version 3)
//
// The MAC covers the algorithm, the encryption, the comment and both blobs,
// each as an SSH string. Passphrase-protected files are recognised but not
// opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ppk {

using Bytes = std::vector<uint8_t>;

struct KeyFile {
    int version = 0;
    std::string algorithm;
    std::string encryption;
    std::string comment;
    Bytes publicBlob;
    Bytes privateBlob;
    std::string mac;    // as written: lower-case hex
};

// Splits the text into its fields; false with a message when it is not a key
// file of version 2 or 3. The MAC is not checked here.
bool parseKeyFile(std::string_view text, KeyFile& file, std::string& error);

// Whether the text is a key file whose private part needs a passphrase.
bool isEncrypted(std::string_view text);

// A loaded Ed25519 key: the 32-byte private seed and the public key.
struct Ed25519Key {
    uint8_t seed[32] = {};
    uint8_t publicKey[32] = {};
    std::string comment;
};

// Loads an unencrypted key file: checks the MAC, the algorithm and that the
// private seed belongs to the public key. False with the reason otherwise.
bool loadPrivateKey(std::string_view text, Ed25519Key& key, std::string& error);

// The SSH signature of data: string "ssh-ed25519", string of the 64 bytes.
bool signEd25519(const Ed25519Key& key, const uint8_t* data, size_t length, Bytes& signature, std::string& error);

// A public key text: an SSH2 public key file (RFC 4716) or a one-line
// "ssh-ed25519 AAAA... comment". Answers the algorithm named in the blob.
bool loadPublicKey(std::string_view text, std::string& algorithm, Bytes& blob, std::string& comment,
                   std::string& error);

// The 32-byte Ed25519 public key inside an SSH public blob.
bool ed25519FromBlob(const Bytes& blob, uint8_t (&publicKey)[32], std::string& error);

// Checks an SSH-encoded Ed25519 signature; false for any malformed or wrong one.
bool verifyEd25519(const uint8_t (&publicKey)[32], const uint8_t* data, size_t length, const uint8_t* signature,
                   size_t signatureLength);

} // namespace ppk
