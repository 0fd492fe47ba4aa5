#include "common/ppk_key_file.h"

#include <cstring>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace ppk {
namespace {

const char ED25519[] = "ssh-ed25519";
// More lines than any key of the supported kinds needs; a file claiming more
// is not one of ours.
const int MAX_BLOB_LINES = 1024;

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Strict Base64: whole quads, padding only at the very end.
bool decodeBase64(std::string_view text, Bytes& out)
{
    if (text.size() % 4 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad != 0)
                return false;
            v[k] = base64Value(c);
            if (v[k] < 0)
                return false;
        }
        const uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out.push_back(uint8_t(n >> 16));
        if (pad < 2)
            out.push_back(uint8_t(n >> 8));
        if (pad < 1)
            out.push_back(uint8_t(n));
    }
    return true;
}

class Lines {
public:
    explicit Lines(std::string_view text) : _text(text) {}
    bool next(std::string_view& line)
    {
        if (_pos >= _text.size())
            return false;
        size_t end = _text.find('\n', _pos);
        if (end == std::string_view::npos)
            end = _text.size();
        line = _text.substr(_pos, end - _pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        _pos = end + 1;
        return true;
    }

private:
    std::string_view _text;
    size_t _pos = 0;
};

bool header(std::string_view line, std::string_view& key, std::string_view& value)
{
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos)
        return false;
    key = line.substr(0, colon);
    value = line.substr(colon + 2);
    return true;
}

bool readCount(std::string_view value, int& count)
{
    if (value.empty() || value.size() > 4)
        return false;
    count = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        count = count * 10 + (c - '0');
    }
    return count <= MAX_BLOB_LINES;
}

bool readBlob(Lines& lines, int count, Bytes& blob)
{
    std::string joined;
    std::string_view line;
    for (int i = 0; i < count; ++i) {
        if (!lines.next(line))
            return false;
        joined.append(line);
    }
    return decodeBase64(joined, blob);
}

void putString(Bytes& out, const void* data, size_t size)
{
    const uint32_t n = uint32_t(size);
    const uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), len, len + 4);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Reads one SSH string at pos; false when the bytes end first.
bool getString(const uint8_t* bytes, size_t length, size_t& pos, const uint8_t*& data, size_t& size)
{
    if (pos > length || length - pos < 4)
        return false;
    size = size_t(bytes[pos]) << 24 | size_t(bytes[pos + 1]) << 16 | size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    pos += 4;
    if (size > length - pos)
        return false;
    data = bytes + pos;
    pos += size;
    return true;
}

bool getString(const Bytes& blob, size_t& pos, const uint8_t*& data, size_t& size)
{
    return getString(blob.data(), blob.size(), pos, data, size);
}

std::string hex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

bool macMatches(const KeyFile& file)
{
    Bytes data;
    putString(data, file.algorithm.data(), file.algorithm.size());
    putString(data, file.encryption.data(), file.encryption.size());
    putString(data, file.comment.data(), file.comment.size());
    putString(data, file.publicBlob.data(), file.publicBlob.size());
    putString(data, file.privateBlob.data(), file.privateBlob.size());
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned macSize = 0;
    if (file.version == 2) {
        // Version 2 keys the MAC with SHA-1 of a fixed text and the passphrase
        // (empty for an unencrypted file); version 3 with the empty key.
        static const char keyText[] = "putty-private-key-file-mac-key";
        uint8_t key[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const uint8_t*>(keyText), sizeof keyText - 1, key);
        HMAC(EVP_sha1(), key, sizeof key, data.data(), data.size(), mac, &macSize);
    } else {
        static const uint8_t none = 0;
        HMAC(EVP_sha256(), &none, 0, data.data(), data.size(), mac, &macSize);
    }
    const std::string expected = hex(mac, macSize);
    return expected.size() == file.mac.size()
           && CRYPTO_memcmp(expected.data(), file.mac.data(), expected.size()) == 0;
}

bool derivePublicKey(const uint8_t (&seed)[32], uint8_t (&publicKey)[32])
{
    Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, 32));
    size_t size = 32;
    return pkey && EVP_PKEY_get_raw_public_key(pkey.get(), publicKey, &size) == 1 && size == 32;
}

} // namespace

bool parseKeyFile(std::string_view text, KeyFile& file, std::string& error)
{
    file = KeyFile();
    Lines lines(text);
    std::string_view line, key, value;
    if (!lines.next(line) || !header(line, key, value)) {
        error = "not a PuTTY SSH-2 private key";
        return false;
    }
    if (key == "PuTTY-User-Key-File-2")
        file.version = 2;
    else if (key == "PuTTY-User-Key-File-3")
        file.version = 3;
    else if (key.substr(0, 20) == "PuTTY-User-Key-File-") {
        error = "unsupported key file version";
        return false;
    } else {
        error = "not a PuTTY SSH-2 private key";
        return false;
    }
    file.algorithm = value;
    bool gotEncryption = false, gotComment = false, gotPublic = false, gotPrivate = false, gotMac = false;
    while (lines.next(line)) {
        if (line.empty())
            continue;
        if (!header(line, key, value)) {
            error = "file format error";
            return false;
        }
        int count = 0;
        if (key == "Encryption" && !gotEncryption) {
            file.encryption = value;
            gotEncryption = true;
        } else if (key == "Comment" && !gotComment) {
            file.comment = value;
            gotComment = true;
        } else if (key == "Public-Lines" && !gotPublic) {
            if (!readCount(value, count) || !readBlob(lines, count, file.publicBlob)) {
                error = "file format error";
                return false;
            }
            gotPublic = true;
        } else if (key == "Private-Lines" && !gotPrivate && gotPublic) {
            if (!readCount(value, count) || !readBlob(lines, count, file.privateBlob)) {
                error = "file format error";
                return false;
            }
            gotPrivate = true;
        } else if (key == "Private-MAC" && !gotMac && gotPrivate) {
            file.mac = value;
            gotMac = true;
        } else if (file.version == 3 && (key == "Key-Derivation" || key.substr(0, 7) == "Argon2-")) {
            // The passphrase derivation of an encrypted file: not used here.
        } else {
            error = "file format error";
            return false;
        }
    }
    if (!gotEncryption || !gotComment || !gotPublic || !gotPrivate || !gotMac) {
        error = "file format error";
        return false;
    }
    return true;
}

bool isEncrypted(std::string_view text)
{
    KeyFile file;
    std::string error;
    return parseKeyFile(text, file, error) && file.encryption != "none";
}

namespace {

// The private blob is wiped however the load ends.
struct WipedKeyFile : KeyFile {
    ~WipedKeyFile()
    {
        if (!privateBlob.empty())
            OPENSSL_cleanse(privateBlob.data(), privateBlob.size());
    }
};

} // namespace

bool loadPrivateKey(std::string_view text, Ed25519Key& key, std::string& error)
{
    WipedKeyFile file;
    if (!parseKeyFile(text, file, error))
        return false;
    if (file.encryption != "none") {
        error = file.encryption == "aes256-cbc" ? "the key is protected by a passphrase"
                                                : "unknown encryption type " + file.encryption;
        return false;
    }
    if (!macMatches(file)) {
        error = "MAC failed";
        return false;
    }
    if (file.algorithm != ED25519) {
        error = "unsupported key algorithm " + file.algorithm;
        return false;
    }
    uint8_t publicKey[32];
    if (!ed25519FromBlob(file.publicBlob, publicKey, error))
        return false;
    size_t pos = 0;
    const uint8_t* seed = nullptr;
    size_t seedSize = 0;
    if (!getString(file.privateBlob, pos, seed, seedSize) || seedSize != 32 || pos != file.privateBlob.size()) {
        error = "invalid private key blob";
        return false;
    }
    std::memcpy(key.seed, seed, 32);
    if (!derivePublicKey(key.seed, key.publicKey) || CRYPTO_memcmp(key.publicKey, publicKey, 32) != 0) {
        OPENSSL_cleanse(key.seed, sizeof key.seed);
        error = "the private key does not match the public key";
        return false;
    }
    key.comment = file.comment;
    return true;
}

bool signEd25519(const Ed25519Key& key, const uint8_t* data, size_t length, Bytes& signature, std::string& error)
{
    Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.seed, 32));
    MdCtx ctx(EVP_MD_CTX_new());
    uint8_t raw[64];
    size_t rawSize = sizeof raw;
    static const uint8_t nothing = 0;
    if (!pkey || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1
        || EVP_DigestSign(ctx.get(), raw, &rawSize, length != 0 ? data : &nothing, length) != 1 || rawSize != 64) {
        error = "signing failed";
        return false;
    }
    signature.clear();
    putString(signature, ED25519, sizeof ED25519 - 1);
    putString(signature, raw, rawSize);
    return true;
}

bool loadPublicKey(std::string_view text, std::string& algorithm, Bytes& blob, std::string& comment,
                   std::string& error)
{
    Lines lines(text);
    std::string_view line;
    while (lines.next(line) && line.empty()) {
    }
    std::string body;
    comment.clear();
    if (line == "---- BEGIN SSH2 PUBLIC KEY ----") {
        bool ended = false;
        bool continued = false;
        while (lines.next(line)) {
            if (line == "---- END SSH2 PUBLIC KEY ----") {
                ended = true;
                break;
            }
            std::string_view key, value;
            if (continued) {
                // A header line ending in a backslash goes on in the next line.
                continued = !line.empty() && line.back() == '\\';
                continue;
            }
            const size_t colon = line.find(':');
            if (body.empty() && colon != std::string_view::npos) {
                key = line.substr(0, colon);
                value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                continued = !value.empty() && value.back() == '\\';
                if (key == "Comment" && !continued) {
                    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                        value = value.substr(1, value.size() - 2);
                    comment = value;
                }
                continue;
            }
            body.append(line);
        }
        if (!ended) {
            error = "the public key text has no end line";
            return false;
        }
    } else {
        // The one-line form: algorithm, Base64 blob, optional comment.
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) {
            error = "not a public key";
            return false;
        }
        std::string_view rest = line.substr(space + 1);
        const size_t end = rest.find(' ');
        body = rest.substr(0, end);
        if (end != std::string_view::npos)
            comment = rest.substr(end + 1);
    }
    if (!decodeBase64(body, blob)) {
        error = "the public key is not valid Base64";
        return false;
    }
    size_t pos = 0;
    const uint8_t* name = nullptr;
    size_t nameSize = 0;
    if (!getString(blob, pos, name, nameSize)) {
        error = "the public key blob is truncated";
        return false;
    }
    algorithm.assign(reinterpret_cast<const char*>(name), nameSize);
    return true;
}

bool ed25519FromBlob(const Bytes& blob, uint8_t (&publicKey)[32], std::string& error)
{
    size_t pos = 0;
    const uint8_t* name = nullptr;
    const uint8_t* point = nullptr;
    size_t nameSize = 0, pointSize = 0;
    if (!getString(blob, pos, name, nameSize) || nameSize != sizeof ED25519 - 1
        || std::memcmp(name, ED25519, nameSize) != 0 || !getString(blob, pos, point, pointSize) || pointSize != 32
        || pos != blob.size()) {
        error = "invalid ssh-ed25519 public key blob";
        return false;
    }
    std::memcpy(publicKey, point, 32);
    return true;
}

bool verifyEd25519(const uint8_t (&publicKey)[32], const uint8_t* data, size_t length, const uint8_t* signature,
                   size_t signatureLength)
{
    size_t pos = 0;
    const uint8_t* name = nullptr;
    const uint8_t* raw = nullptr;
    size_t nameSize = 0, rawSize = 0;
    if (!signature || !getString(signature, signatureLength, pos, name, nameSize) || nameSize != sizeof ED25519 - 1
        || std::memcmp(name, ED25519, nameSize) != 0 || !getString(signature, signatureLength, pos, raw, rawSize)
        || rawSize != 64 || pos != signatureLength)
        return false;
    Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey, 32));
    MdCtx ctx(EVP_MD_CTX_new());
    static const uint8_t nothing = 0;
    return pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1
           && EVP_DigestVerify(ctx.get(), raw, rawSize, length != 0 ? data : &nothing, length) == 1;
}

} // namespace ppk
