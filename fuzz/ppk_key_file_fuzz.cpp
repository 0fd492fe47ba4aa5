// The key-file reader: arbitrary text as a private key file and as a public
// key. Refusals with a message are the expected answer to bad text; a key
// that loads must sign, and its signature must verify against its own
// public key and fail against a changed message.

#include "common/eddsa.h"
#include "common/ppk_key_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    ppk::KeyFile file;
    std::string error;
    const bool parsed = ppk::parseKeyFile(text, file, error);
    if (!parsed && error.empty())
        std::abort();
    (void)ppk::isEncrypted(text);

    ppk::Ed25519Key key;
    if (ppk::loadPrivateKey(text, key, error)) {
        const uint8_t challenge[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ppk::Bytes signature;
        if (!ppk::signEd25519(key, challenge, sizeof challenge, signature, error))
            std::abort();
        if (!ppk::verifyEd25519(key.publicKey, challenge, sizeof challenge, signature.data(), signature.size()))
            std::abort();
        if (ppk::verifyEd25519(key.publicKey, challenge, sizeof challenge - 1, signature.data(), signature.size()))
            std::abort();
    }

    // The C-string entry points see the text up to its first zero byte.
    uint8_t out[1100];
    int outLength = 0;
    if (putty_sign(text.c_str(), data, int(size < 8 ? size : 8), out, sizeof out, outLength) != (outLength > 0))
        std::abort();

    std::string algorithm, comment;
    ppk::Bytes blob;
    if (ppk::loadPublicKey(text, algorithm, blob, comment, error)) {
        char message[64];
        (void)putty_verify(data, int(size), text.c_str(), data, int(size), message, sizeof message);
    }
    return 0;
}
