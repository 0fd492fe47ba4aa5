#include "testserver/key_login.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace testserver {
namespace {

const std::string_view kEd25519 = "ssh-ed25519";

// Takes one SSH string (u32 big-endian length, bytes) off the front.
bool takeString(std::string_view& in, std::string_view& out)
{
    if (in.size() < 4)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(in.data());
    const size_t n = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
    if (n > in.size() - 4)
        return false;
    out = in.substr(4, n);
    in.remove_prefix(4 + n);
    return true;
}

bool decodeBase64(std::string_view text, std::string& out)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        return false;
    size_t size = size_t(n);
    if (text.back() == '=')
        --size;
    if (text[text.size() - 2] == '=')
        --size;
    bytes.resize(size);
    out = std::move(bytes);
    return true;
}

} // namespace

std::string randomKeyChallenge()
{
    std::string challenge(8, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(challenge.data()), int(challenge.size())) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return challenge;
}

bool parseEd25519PublicKey(std::string_view text, std::string& publicKey)
{
    if (text.substr(0, kEd25519.size() + 1) != "ssh-ed25519 ")
        return false;
    text.remove_prefix(kEd25519.size() + 1);
    std::string blob;
    if (!decodeBase64(text.substr(0, text.find(' ')), blob))
        return false;
    std::string_view in = blob, name, point;
    if (!takeString(in, name) || name != kEd25519 || !takeString(in, point) || point.size() != 32 || !in.empty())
        return false;
    publicKey = std::string(point);
    return true;
}

bool verifyKeySignature(const std::string& publicKey, std::string_view challenge, std::string_view signature,
                        std::string& why)
{
    std::string_view in = signature, name, raw;
    if (!takeString(in, name) || name != kEd25519 || !takeString(in, raw) || raw.size() != 64 || !in.empty()) {
        why = "not an ssh-ed25519 signature";
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size()),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        why = "unusable public key";
        return false;
    }
    if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                         reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size())
        != 1) {
        why = "wrong signature";
        return false;
    }
    return true;
}

} // namespace testserver
