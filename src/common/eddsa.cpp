#include "common/eddsa.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "common/ppk_key_file.h"

adt::LongString aesInitVectorSetting;
adt::LongString eddsaPublicKeySetting;

void resetEddsaSettings()
{
    aesInitVectorSetting.Clear();
    eddsaPublicKeySetting.Clear();
}

namespace {

const int AES_BLOCK = 16;
const size_t AES_CONTENT_UNIT = 256;
const int MESSAGE_LIMIT = 1024;

void writeMessage(char* out, int outSize, const std::string& text)
{
    if (out && outSize > 0)
        std::snprintf(out, size_t(outSize), "%s", text.c_str());
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void initVector(const char* operation, uint8_t (&iv)[AES_BLOCK])
{
    const adt::LongString& text = aesInitVectorSetting;
    bool valid = text.Length() == 2 * AES_BLOCK;
    for (int i = 0; valid && i < AES_BLOCK; ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        valid = hi >= 0 && lo >= 0;
        iv[i] = uint8_t(hi << 4 | lo);
    }
    if (!valid) {
        std::string message(operation);
        message += text.Length() == 0 ? ": the AES initialisation vector is not set (setting aesInitVector)"
                                      : ": the AES initialisation vector setting must be 32 hex digits";
        throw adt::Exception(message.c_str());
    }
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

void runAES(const char* operation, bool encrypt, const uint8_t* key, adt::MemoryBuffer& buffer)
{
    uint8_t iv[AES_BLOCK];
    initVector(operation, iv);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int written = 0, last = 0;
    uint8_t* data = buffer.Data();
    const int size = buffer.SizeI();
    const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1
                    && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
                    && (size == 0 || EVP_CipherUpdate(ctx.get(), data, &written, data, size) == 1)
                    && EVP_CipherFinal_ex(ctx.get(), data + written, &last) == 1 && written + last == size;
    if (!ok)
        throw adt::Exception((std::string(operation) + ": AES-256-CBC failed").c_str());
}

} // namespace

bool putty_sign(const char* keyText, const uint8_t* data, int length, uint8_t* out, int outSize, int& outLength)
{
    outLength = -1;
    char* message = reinterpret_cast<char*>(out);
    const std::string_view text(keyText ? keyText : "");
    if (ppk::isEncrypted(text)) {
        writeMessage(message, outSize, "The private key is encrypted");
        return false;
    }
    ppk::Ed25519Key key;
    std::string error;
    if (!ppk::loadPrivateKey(text, key, error)) {
        writeMessage(message, outSize, "Invalid private key: " + error);
        return false;
    }
    ppk::Bytes signature;
    const bool signedOk = ppk::signEd25519(key, data, length > 0 ? size_t(length) : 0, signature, error);
    OPENSSL_cleanse(key.seed, sizeof key.seed);
    if (!signedOk) {
        writeMessage(message, outSize, error);
        return false;
    }
    if (outSize < int(signature.size())) {
        char line[128];
        std::snprintf(line, sizeof line, "Buffer size %d is too small,  required buffer size is %d", outSize,
                      int(signature.size()));
        writeMessage(message, outSize, line);
        return false;
    }
    std::memcpy(out, signature.data(), signature.size());
    outLength = int(signature.size());
    return true;
}

bool createEddsaSign(const adt::LongString& keyText, const uint8_t* data, int length, adt::MemoryBuffer& signature,
                     adt::LongString& errorText)
{
    signature.SetSize(size_t(length) + 1024);
    int signatureLength = -1;
    if (putty_sign(keyText.c_str(), data, length, signature.Data(), signature.SizeI(), signatureLength)) {
        signature.SetSize(size_t(signatureLength));
        return true;
    }
    const char* message = reinterpret_cast<const char*>(signature.Data());
    errorText.Assign(message, int(strnlen(message, signature.Size())));
    signature.SetSize(0);
    return false;
}

bool putty_verify(const uint8_t* data, int dataLength, const char* publicKeyText, const uint8_t* signature,
                  int signatureLength, char* errorText, int errorSize)
{
    std::string algorithm, comment, error;
    ppk::Bytes blob;
    if (!ppk::loadPublicKey(publicKeyText ? publicKeyText : "", algorithm, blob, comment, error)) {
        writeMessage(errorText, errorSize, "Invalid public key: " + error);
        return false;
    }
    uint8_t publicKey[32];
    if (algorithm != "ssh-ed25519" || !ppk::ed25519FromBlob(blob, publicKey, error)) {
        std::fprintf(stderr, "putty_verify: cannot make a %s key from the public key blob\n", algorithm.c_str());
        return false;
    }
    if (!ppk::verifyEd25519(publicKey, data, dataLength > 0 ? size_t(dataLength) : 0, signature,
                            signatureLength > 0 ? size_t(signatureLength) : 0)) {
        writeMessage(errorText, errorSize, "Invalid signature");
        return false;
    }
    return true;
}

bool verifyEddsaSign(const adt::MemoryBuffer& data, const adt::MemoryBuffer& signature, adt::LongString& errorText)
{
    char message[MESSAGE_LIMIT] = {};
    if (eddsaPublicKeySetting.Length() == 0) {
        std::snprintf(message, sizeof message, "verifyEddsaSign: the public key is not set (setting eddsaPublicKey)");
    } else if (putty_verify(data.Data(), data.SizeI(), eddsaPublicKeySetting.c_str(), signature.Data(),
                            signature.SizeI(), message, sizeof message)) {
        return true;
    }
    if (errorText.Length() == 0)
        errorText.Assign(message);
    return false;
}

void encryptAES(const uint8_t* key, adt::MemoryBuffer& buffer)
{
    const size_t size = buffer.Size();
    const size_t padded = (size + AES_CONTENT_UNIT - 1) / AES_CONTENT_UNIT * AES_CONTENT_UNIT;
    if (padded != size) {
        buffer.SetSize(padded);
        std::memset(buffer.Data() + size, 0, padded - size);
    }
    runAES("encryptAES", true, key, buffer);
}

void decryptAES(const uint8_t* key, adt::MemoryBuffer& buffer)
{
    if (buffer.Size() % AES_CONTENT_UNIT != 0)
        adt::WriteLog(adt::LogError, "decryptAES: the content isn't a multiple of 256.");
    // A partial cipher block would leave its bytes as they are and hand
    // them back as if they were decrypted.
    if (buffer.Size() % AES_BLOCK != 0)
        throw adt::Exception("decryptAES: the content is not a whole number of AES blocks");
    runAES("decryptAES", false, key, buffer);
}

void out_of_memory()
{
    throw adt::Exception("eddsa: out of memory");
}

void nonfatal(const char* format, ...)
{
    char text[MESSAGE_LIMIT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    adt::WriteLog(adt::LogError, text);
}

const char* x_get_default(const char*)
{
    return nullptr;
}

void old_keyfile_warning() {}
