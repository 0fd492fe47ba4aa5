#include "common/eddsa.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "common/ppk_key_file.h"
#include "support/hex_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using vuro_test::hexBytes;

// The key of RFC 8032's first Ed25519 test, written out as PuTTY key files
// (MACs computed independently with Python's hmac module).
const char V3_KEY[] = "PuTTY-User-Key-File-3: ssh-ed25519\n"
                      "Encryption: none\n"
                      "Comment: rfc8032 test 1\n"
                      "Public-Lines: 2\n"
                      "AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3\n"
                      "B1Ea\n"
                      "Private-Lines: 1\n"
                      "AAAAIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\n"
                      "Private-MAC: 577a836f6368287847a04a56e709fda31119be1c8f523fc6bc2773afd1d825e5\n";
const char V2_KEY[] = "PuTTY-User-Key-File-2: ssh-ed25519\r\n"
                      "Encryption: none\r\n"
                      "Comment: rfc8032 test 1\r\n"
                      "Public-Lines: 2\r\n"
                      "AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3\r\n"
                      "B1Ea\r\n"
                      "Private-Lines: 1\r\n"
                      "AAAAIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\r\n"
                      "Private-MAC: 861eb7805e1319385ed3c0b107709bbbcafdc3df\r\n";
const char PUBLIC_RFC4716[] = "---- BEGIN SSH2 PUBLIC KEY ----\n"
                              "Comment: \"rfc8032 test 1\"\n"
                              "AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3\n"
                              "B1Ea\n"
                              "---- END SSH2 PUBLIC KEY ----\n";
const char PUBLIC_ONE_LINE[] = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3B1Ea x";

// The SSH encoding of RFC 8032 test 1's signature of the empty message.
std::vector<uint8_t> rfcSignature()
{
    return hexBytes("0000000b 7373682d65643235353139 00000040"
                    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25"
                    "bf5f0595bbe24655141438e7a100b");
}

std::vector<uint8_t> bytesOf(const adt::MemoryBuffer& b)
{
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Size());
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(EddsaSign, SignsWithBothFileVersionsAsRfc8032Says)
{
    for (const char* key : {V3_KEY, V2_KEY}) {
        adt::MemoryBuffer signature;
        adt::LongString error;
        ASSERT_TRUE(createEddsaSign(key, nullptr, 0, signature, error)) << error.c_str();
        EXPECT_EQ(bytesOf(signature), rfcSignature());
        EXPECT_EQ(error.Length(), 0);
    }
    // Over an 8-byte challenge: checked with Python's cryptography package.
    const std::vector<uint8_t> challenge = hexBytes("0102030405060708");
    adt::MemoryBuffer signature;
    adt::LongString error;
    ASSERT_TRUE(createEddsaSign(V3_KEY, challenge.data(), 8, signature, error));
    EXPECT_EQ(bytesOf(signature),
              hexBytes("0000000b 7373682d65643235353139 00000040"
                       "ac9e0a22ed1675e6e88e3b1346a7b18ebeb03b015571bb887a1a6cefdb110ccca0c34d5692322fffbb32df194e1cf6"
                       "37d8239e7c6e871eed35f4e172abf0870d"));
}

TEST(EddsaSign, RefusesBrokenAndForeignKeyFiles)
{
    const std::string v3 = V3_KEY;
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"not a key file", "hello\n", "Invalid private key: not a PuTTY SSH-2 private key"},
        {"version 1", replaced(v3, "File-3", "File-1"), "Invalid private key: unsupported key file version"},
        {"changed comment", replaced(v3, "rfc8032 test 1", "rfc8032 test 2"), "Invalid private key: MAC failed"},
        {"changed MAC", replaced(v3, "Private-MAC: 577a", "Private-MAC: 577b"), "Invalid private key: MAC failed"},
        {"no MAC", v3.substr(0, v3.find("Private-MAC")), "Invalid private key: file format error"},
        {"bad Base64", replaced(v3, "B1Ea", "B1E*"), "Invalid private key: file format error"},
        {"missing lines", replaced(v3, "Public-Lines: 2", "Public-Lines: 9"), "Invalid private key: file format error"},
        {"encrypted", replaced(v3, "Encryption: none", "Encryption: aes256-cbc"), "The private key is encrypted"},
        {"other algorithm", replaced(v3, "ssh-ed25519", "ssh-rsa"), "Invalid private key: MAC failed"},
    };
    for (const Case& c : cases) {
        adt::MemoryBuffer signature;
        adt::LongString error;
        EXPECT_FALSE(createEddsaSign(c.text.c_str(), nullptr, 0, signature, error)) << c.what;
        EXPECT_STREQ(error.c_str(), c.error) << c.what;
        EXPECT_EQ(signature.Size(), 0u) << c.what;
    }
}

TEST(EddsaSign, PuttySignReportsASmallBufferAndCutsMessages)
{
    uint8_t out[82];
    int length = 0;
    EXPECT_FALSE(putty_sign(V3_KEY, nullptr, 0, out, sizeof out, length));
    EXPECT_EQ(length, -1);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "Buffer size 82 is too small,  required buffer size is 83");

    uint8_t small[10];
    EXPECT_FALSE(putty_sign("junk", nullptr, 0, small, sizeof small, length));
    EXPECT_STREQ(reinterpret_cast<char*>(small), "Invalid p");
}

TEST(EddsaVerify, ChecksSignaturesAgainstBothPublicKeyForms)
{
    std::vector<uint8_t> signature = rfcSignature();
    char error[64] = {};
    for (const char* key : {PUBLIC_RFC4716, PUBLIC_ONE_LINE}) {
        EXPECT_TRUE(putty_verify(nullptr, 0, key, signature.data(), int(signature.size()), error, sizeof error));
        const uint8_t other = 1;
        EXPECT_FALSE(putty_verify(&other, 1, key, signature.data(), int(signature.size()), error, sizeof error));
        EXPECT_STREQ(error, "Invalid signature");
    }
    signature.back() ^= 1;
    EXPECT_FALSE(putty_verify(nullptr, 0, PUBLIC_ONE_LINE, signature.data(), int(signature.size()), error,
                              sizeof error));
    EXPECT_STREQ(error, "Invalid signature");
    EXPECT_FALSE(putty_verify(nullptr, 0, "nonsense", signature.data(), int(signature.size()), error, sizeof error));
    EXPECT_STREQ(error, "Invalid public key: not a public key");
}

TEST(EddsaVerify, BuiltInPublicKeyIsASettingWithoutDefault)
{
    resetEddsaSettings();
    adt::MemoryBuffer data, signature;
    const std::vector<uint8_t> sig = rfcSignature();
    signature.Assign(sig.data(), sig.size());
    adt::LongString error;
    EXPECT_FALSE(verifyEddsaSign(data, signature, error));
    EXPECT_STREQ(error.c_str(), "verifyEddsaSign: the public key is not set (setting eddsaPublicKey)");

    eddsaPublicKeySetting = PUBLIC_RFC4716;
    error.Clear();
    EXPECT_TRUE(verifyEddsaSign(data, signature, error));
    data.Assign("x", 1);
    adt::LongString kept("earlier");
    EXPECT_FALSE(verifyEddsaSign(data, signature, kept));
    EXPECT_STREQ(kept.c_str(), "earlier");
}

// NIST SP 800-38A, F.2.5: CBC-AES256.Encrypt.
const char NIST_KEY[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char NIST_IV[] = "000102030405060708090a0b0c0d0e0f";
const char NIST_PLAIN[] = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char NIST_CIPHER[] = "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                           "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

TEST(AesContent, PadsToWholeUnitsAndMatchesTheNistVectors)
{
    aesInitVectorSetting = NIST_IV;
    const std::vector<uint8_t> key = hexBytes(NIST_KEY);
    const std::vector<uint8_t> plain = hexBytes(NIST_PLAIN);

    adt::MemoryBuffer buffer;
    buffer.Assign(plain.data(), plain.size());
    encryptAES(key.data(), buffer);
    ASSERT_EQ(buffer.Size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.Data(), buffer.Data() + 64), hexBytes(NIST_CIPHER));
    decryptAES(key.data(), buffer);
    std::vector<uint8_t> expected = plain;
    expected.resize(256, 0);
    EXPECT_EQ(bytesOf(buffer), expected);

    for (const auto& [size, padded] : {std::pair<size_t, size_t>{300, 512}, {512, 512}, {0, 0}, {1, 256}}) {
        adt::MemoryBuffer b;
        const std::vector<uint8_t> content(size, 0x5A);
        b.Assign(content.data(), content.size());
        encryptAES(key.data(), b);
        EXPECT_EQ(b.Size(), padded) << size;
    }
}

TEST(AesContent, RefusesWithoutInitVectorAndPartialBlocks)
{
    resetEddsaSettings();
    const std::vector<uint8_t> key = hexBytes(NIST_KEY);
    adt::MemoryBuffer buffer;
    buffer.Assign("abc", 3);
    EXPECT_THROW(
        {
            try {
                encryptAES(key.data(), buffer);
            } catch (const adt::Exception& e) {
                EXPECT_STREQ(e.what(), "encryptAES: the AES initialisation vector is not set (setting aesInitVector)");
                throw;
            }
        },
        adt::Exception);
    aesInitVectorSetting = "0001";
    EXPECT_THROW(decryptAES(key.data(), buffer), adt::Exception);

    aesInitVectorSetting = NIST_IV;
    vuro_test::LogCapture log;
    adt::MemoryBuffer partial;
    const std::vector<uint8_t> cipher = hexBytes(NIST_CIPHER);
    partial.Assign(cipher.data(), 40);
    EXPECT_THROW(decryptAES(key.data(), partial), adt::Exception);
    EXPECT_TRUE(log.contains(adt::LogError, "decryptAES: the content isn't a multiple of 256."));

    // Whole blocks short of a unit are logged and still decrypted.
    log.clear();
    adt::MemoryBuffer blocks;
    blocks.Assign(cipher.data(), cipher.size());
    decryptAES(key.data(), blocks);
    EXPECT_EQ(bytesOf(blocks), hexBytes(NIST_PLAIN));
    EXPECT_TRUE(log.contains(adt::LogError, "decryptAES: the content isn't a multiple of 256."));
}

TEST(EddsaHooks, BehaveAsTheKeyCodeExpects)
{
    EXPECT_THROW(out_of_memory(), adt::Exception);
    try {
        out_of_memory();
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "eddsa: out of memory");
    }
    vuro_test::LogCapture log;
    nonfatal("key %s: %d", "k", 7);
    EXPECT_TRUE(log.contains(adt::LogError, "key k: 7"));
    EXPECT_EQ(x_get_default("anything"), nullptr);
    old_keyfile_warning();
}

// Key files made by the PuTTY tools themselves, at test time.
class PuttygenKeys : public vuro_test::TempDirTest {
protected:
    std::string run(const std::string& args)
    {
        const std::string command = "puttygen " + args + " 2>&1";
        const int rc = std::system(command.c_str());
        EXPECT_EQ(rc, 0) << command;
        return command;
    }
    std::string read(const std::string& name) { return vuro_test::TempDir::read(file(name)); }
};

TEST_F(PuttygenKeys, SignaturesOfGeneratedKeysVerifyWithTheirPublicKeys)
{
    _dir.write("empty", "");
    _dir.write("pass", "secret\n");
    for (const char* version : {"2", "3"}) {
        const std::string key = std::string("k") + version + ".ppk";
        run("-t ed25519 --ppk-param version=" + std::string(version) + " -C 'made by puttygen' -o " + file(key)
            + " --new-passphrase " + file("empty"));
        run(file(key) + " -O public -o " + file(key + ".pub"));
        const std::string text = read(key);
        const uint8_t challenge[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        adt::MemoryBuffer signature;
        adt::LongString error;
        ASSERT_TRUE(createEddsaSign(text.c_str(), challenge, 8, signature, error)) << error.c_str();
        char message[128] = {};
        EXPECT_TRUE(putty_verify(challenge, 8, read(key + ".pub").c_str(), signature.Data(), signature.SizeI(),
                                 message, sizeof message))
            << message;
    }
    run("-t ed25519 -o " + file("enc.ppk") + " --new-passphrase " + file("pass"));
    EXPECT_TRUE(ppk::isEncrypted(read("enc.ppk")));
    adt::MemoryBuffer signature;
    adt::LongString error;
    EXPECT_FALSE(createEddsaSign(read("enc.ppk").c_str(), nullptr, 0, signature, error));
    EXPECT_STREQ(error.c_str(), "The private key is encrypted");
}

} // namespace
