// The server's half of the key-file login: an 8-byte challenge, and the
// check of the client's SSH Ed25519 signature (RFC 8709) of it against the
// public key registered for the user. Written against OpenSSL directly, so
// that the client's key-file code is checked by an independent reader.
#pragma once

#include <string>
#include <string_view>

namespace testserver {

// Eight bytes from a cryptographic random source.
std::string randomKeyChallenge();

// Whether text is an OpenSSH one-line Ed25519 public key
// ("ssh-ed25519 AAAA... [comment]"); on success publicKey gets its 32 bytes.
bool parseEd25519PublicKey(std::string_view text, std::string& publicKey);

// Checks the SSH signature encoding (string "ssh-ed25519", string of 64
// bytes) of the challenge; false with the reason otherwise.
bool verifyKeySignature(const std::string& publicKey, std::string_view challenge, std::string_view signature,
                        std::string& why);

} // namespace testserver
