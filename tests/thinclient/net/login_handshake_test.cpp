#include "thinclient/net/login_handshake.h"

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "support/fake_clock.h"
#include "thinclient/net/connection_info.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

// A short item: tag, size, payload.
std::string item(int tag, const std::string& payload)
{
    return bytes({tag, static_cast<int>(payload.size())}) + payload;
}

std::string contents(adt::MemoryTaggedWriter& writer)
{
    writer.Flush();
    adt::MemoryBuffer buffer;
    writer.AssignTo(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

const std::string signature = bytes({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00});

// The client's product descriptor as item 128.
const std::string product = bytes({0x80, 0x22}) + item(1, "vuro-client") + item(2, "linux") + item(3, "x64")
    + item(4, "r") + bytes({0x05, 0x04, 0x01, 0x00, 0x00, 0x00});

// client_version 5.3.100, channel number 1, as item 71.
const std::string version = bytes({0x47, 0x10, 0x05, 0, 0, 0, 0x03, 0, 0, 0, 0x64, 0, 0, 0, 0x01, 0, 0, 0});

class LoginItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_version[0] = 5;
        client_version[1] = 3;
        client_version[2] = 100;
        client_version[3] = 1;
        clientComputerUserName = "os-user";
        clientComputerName = "pc1";
        clientComputerDomainName = "corp";
        info.host = "srv";
        info.user = "ivan";
        info.currentDatabase = "demo";
        // 3 hours east of Greenwich.
        clock.setTimeZoneDelta(-10800);
    }

    vuro_test::FakeClock clock;
    ConnectionInfo info;
};

TEST_F(LoginItems, PreludeOfAPlainPasswordLogin)
{
    info.serverAcceptsCompression = true;
    adt::MemoryTaggedWriter writer;
    writeClientPrelude(writer, info, 0, 0.0, false);
    const std::string expected = signature
        + bytes({0x07, 0x04, 0x0A, 0x00, 0x00, 0x00})                   // 7: protocol 10
        + bytes({0x1E, 0x04, 0x00, 0x00, 0x00, 0x00})                   // 30: no login yet
        + bytes({0x4E, 0x04, 0x06, 0x00, 0x00, 0x00})                   // 78: 6
        + bytes({0x61, 0x08, 0, 0, 0, 0, 0, 0, 0, 0})                   // 97: session 0
        + item(0x2C, "srv") + item(0x14, "ivan") + item(0x1A, "os-user") // 44, 20, 26
        + item(0x1B, "pc1") + item(0x29, "corp")                        // 27, 41
        + bytes({0x86, 0x04, 0x02, 0x00, 0x00, 0x00})                   // 134: 2, no web token
        + product + version
        + bytes({0x83, 0x04, 0x04, 0x00, 0x00, 0x00})                   // 131: 4
        + bytes({0x8A, 0x04, 0x30, 0x2A, 0x00, 0x00})                   // 138: 10800 s east
        + item(0x0E, "demo") + bytes({0x09, 0x00});                     // 14, 9
    EXPECT_EQ(contents(writer), expected);
    EXPECT_STREQ(clientTimeZone.c_str(), "+03:00");
    EXPECT_FALSE(info.serverAcceptsCompression);
}

TEST_F(LoginItems, PreludeWithEveryOptionalItem)
{
    info.loginFlag25 = true;
    info.user = "Иван";
    info.keyName = "ключ✓";
    info.loginIsOsUser = true;
    info.clientWantsCompression = true;
    info.currentDatabase = "Склад";
    JWT = "eyJ";
    currentEffectiveUserID = 17;
    useTimeZone = false;
    clientTimeZone = "kept";
    adt::MemoryTaggedWriter writer;
    writeClientPrelude(writer, info, 7, 2.5, true);
    const std::string ivan = bytes({0xC8, 0xE2, 0xE0, 0xED});
    const std::string expected = signature
        + bytes({0x07, 0x04, 0x0A, 0x00, 0x00, 0x00})
        + bytes({0x1E, 0x04, 0x07, 0x00, 0x00, 0x00})                   // 30: the last login's number
        + bytes({0x4E, 0x04, 0x06, 0x00, 0x00, 0x00})
        + bytes({0x61, 0x08, 0, 0, 0, 0, 0, 0, 0x04, 0x40})             // 97: 2.5
        + item(0x2C, "srv")
        + bytes({0x19, 0x00})                                           // 25
        + item(0x14, ivan)                                              // 20 in Windows-1251
        // 135: "ключ✓" has no Windows-1251 form: the marker, then UTF-8.
        + item(0x87, bytes({0x07, 0x0B, 0xD0, 0xBA, 0xD0, 0xBB, 0xD1, 0x8E, 0xD1, 0x87, 0xE2, 0x9C, 0x93}))
        + item(0x1A, ivan)                                              // 26: the entered name
        + item(0x8E, "eyJ")                                             // 142: the token's bytes
        + item(0x1B, "pc1") + item(0x29, "corp")
        + bytes({0x81, 0x08, 0, 0, 0, 0, 0, 0, 0x31, 0x40})             // 129: 17.0
        + bytes({0x2A, 0x00})                                           // 42
        + bytes({0x1F, 0x04, 0x01, 0x00, 0x00, 0x00})                   // 31: compression
        + bytes({0x7D, 0x04, 0x01, 0x00, 0x00, 0x00})                   // 125: heavy connection
        + bytes({0x86, 0x04, 0x03, 0x00, 0x00, 0x00})                   // 134: 3 with a web token
        + product + version
        + bytes({0x83, 0x04, 0x04, 0x00, 0x00, 0x00})
        + item(0x0E, bytes({0xD1, 0xEA, 0xEB, 0xE0, 0xE4}))             // 14: "Склад"
        + bytes({0x09, 0x00});
    EXPECT_EQ(contents(writer), expected);
    // Without time zones nothing is said about them.
    EXPECT_STREQ(clientTimeZone.c_str(), "kept");
}

TEST_F(LoginItems, OsLoginFlagAndTheOsUserName)
{
    struct Case {
        bool osUserLogin, loginIsOsUser;
        std::string osUser;
        bool flag42;
    };
    const Case cases[] = {
        {false, false, "os-user", false},
        {true, false, "os-user", true},
        {false, true, "ivan", true},
        {true, true, "ivan", true},
    };
    for (const Case& c : cases) {
        info.osUserLogin = c.osUserLogin;
        info.loginIsOsUser = c.loginIsOsUser;
        adt::MemoryTaggedWriter writer;
        writeClientPrelude(writer, info, 0, 0.0, false);
        const std::string out = contents(writer);
        const std::string middle = item(0x14, "ivan") + item(0x1A, c.osUser) + item(0x1B, "pc1") + item(0x29, "corp")
            + (c.flag42 ? bytes({0x2A, 0x00}) : "") + bytes({0x86, 0x04, 0x02, 0x00, 0x00, 0x00});
        EXPECT_NE(out.find(middle), std::string::npos) << c.osUserLogin << c.loginIsOsUser;
    }
}

TEST_F(LoginItems, TimeZoneOfThePrelude)
{
    struct Case {
        long secondsWest;
        std::string payload;
        const char* text;
    };
    const Case cases[] = {
        {-10800, bytes({0x30, 0x2A, 0x00, 0x00}), "+03:00"},
        {-19800, bytes({0x58, 0x4D, 0x00, 0x00}), "+05:30"},
        {10800, bytes({0xD0, 0xD5, 0xFF, 0xFF}), "-03:00"},
        {0, bytes({0x00, 0x00, 0x00, 0x00}), "+00:00"},
    };
    for (const Case& c : cases) {
        clock.setTimeZoneDelta(c.secondsWest);
        adt::MemoryTaggedWriter writer;
        writeClientPrelude(writer, info, 0, 0.0, false);
        const std::string tail = bytes({0x83, 0x04, 0x04, 0x00, 0x00, 0x00}) + item(0x8A, c.payload)
            + item(0x0E, "demo") + bytes({0x09, 0x00});
        const std::string out = contents(writer);
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.secondsWest;
        EXPECT_STREQ(clientTimeZone.c_str(), c.text);
    }
}

TEST(AgentPrelude, ProtocolVersion)
{
    const std::string ten = signature + bytes({0x07, 0x04, 0x0A, 0x00, 0x00, 0x00});
    adt::TaggedBufferReader reader(ten.data(), ten.size());
    EXPECT_EQ(readAgentPrelude(reader), 10u);

    const std::string nine = signature + bytes({0x07, 0x04, 0x09, 0x00, 0x00, 0x00});
    adt::TaggedBufferReader other(nine.data(), nine.size());
    EXPECT_EQ(readAgentPrelude(other), 9u);

    adt::LongString text;
    protocolMismatchText(9, text);
    EXPECT_STREQ(text.c_str(), "Несовпадение версий протокола взаимодействия клиента(10) и сервера(9)");
    protocolMismatchText(4294967295u, text);
    EXPECT_STREQ(text.c_str(), "Несовпадение версий протокола взаимодействия клиента(10) и сервера(4294967295)");
}

TEST(AgentPrelude, MalformedPreludesAreRefused)
{
    const std::string cases[] = {
        // no signature
        bytes({0x07, 0x04, 0x0A, 0x00, 0x00, 0x00}),
        // a wrong signature
        bytes({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x02, 0x00, 0x07, 0x04, 0x0A, 0x00, 0x00, 0x00}),
        // another item in place of the version
        signature + bytes({0x08, 0x04, 0x0A, 0x00, 0x00, 0x00}),
        // a version of the wrong size
        signature + bytes({0x07, 0x02, 0x0A, 0x00}),
        // cut short
        signature + bytes({0x07, 0x04, 0x0A}),
        signature,
        "",
    };
    for (const std::string& c : cases) {
        adt::TaggedBufferReader reader(c.data(), c.size());
        EXPECT_THROW(readAgentPrelude(reader), adt::TaggedReaderException) << c.size();
    }
}

// Expected answers were computed with python3's hashlib from the bytes in
// each case: H2 = hash(hash(name:salt:password):challenge).
TEST(SaltChallenge, Md5AndSha256Answers)
{
    struct Case {
        std::string name, password, salt, challenge, answer;
    };
    const Case cases[] = {
        {"ivan", "secret", "1A2B3C4D", bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}),
         bytes({0x22, 0x1a, 0xe2, 0x23, 0xb7, 0x50, 0xeb, 0x7b, 0x4f, 0xe5, 0x22, 0x50, 0x10, 0x4b, 0xd4, 0xbb})},
        {bytes({0xC8, 0xE2, 0xE0, 0xED}), bytes({0xEF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC}), "00112233AABBCCDD",
         bytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}),
         bytes({0xdd, 0x93, 0xce, 0xcd, 0x76, 0x9a, 0x51, 0x89, 0x71, 0x23, 0x3b, 0x26, 0x19, 0xda, 0xc9, 0x2d,
                0xba, 0x7a, 0x5d, 0xbc, 0x9a, 0x69, 0xf6, 0x2f, 0x99, 0xf0, 0xc3, 0xee, 0x95, 0xe9, 0x14, 0xfd})},
        {bytes({0xC8, 0xE2, 0xE0, 0xED, 0x40, 0x44}), "pw", "DEADBEEF", std::string(8, '\0'),
         bytes({0xee, 0x6e, 0x0c, 0x86, 0x59, 0x29, 0x35, 0x3f, 0x2c, 0x08, 0x82, 0xe3, 0x8c, 0x6f, 0xa2, 0xa7})},
    };
    for (const Case& c : cases) {
        const std::string in = item(0x16, c.salt) + item(0x18, c.challenge) + bytes({0x05, 0x00});
        adt::TaggedBufferReader reader(in.data(), in.size());
        ASSERT_EQ(reader.NextTag(), 22);
        adt::MemoryTaggedWriter writer;
        answerSaltChallenge(reader, writer, c.name.c_str(), c.password.c_str());
        // 21 with H2 (16 bytes for MD5, 32 for SHA-256), then an empty 9.
        EXPECT_EQ(contents(writer), item(0x15, c.answer) + bytes({0x09, 0x00})) << c.salt;
        EXPECT_EQ(reader.NextTag(), 5);
    }
}

TEST(SaltChallenge, MalformedChallengesAreRefusedWithoutAnAnswer)
{
    const std::string eight(8, 'a'), sixteen(16, 'b');
    const std::string cases[] = {
        item(0x16, eight) + item(0x19, eight),              // challenge under another tag
        item(0x16, eight) + item(0x18, sixteen),            // challenge longer than the salt
        item(0x16, sixteen) + item(0x18, eight),            // challenge shorter than the salt
        item(0x16, std::string(12, 'c')) + item(0x18, eight), // neither size of salt
        item(0x16, eight),                                  // no challenge
        item(0x16, eight) + bytes({0x18, 0x08, 0x01}),      // challenge cut short
    };
    for (const std::string& c : cases) {
        adt::TaggedBufferReader reader(c.data(), c.size());
        ASSERT_EQ(reader.NextTag(), 22);
        adt::MemoryTaggedWriter writer;
        EXPECT_THROW(answerSaltChallenge(reader, writer, "u", "p"), adt::TaggedReaderException);
        EXPECT_EQ(contents(writer), "");
    }
}

class PasswordPolicy : public ::testing::Test {
protected:
    void SetUp() override
    {
        info.host = "srv";
    }

    void read(const std::string& record)
    {
        adt::TaggedBufferReader reader(record.data(), record.size());
        readPasswordPolicy(reader, info);
    }

    ConnectionInfo info;
};

TEST_F(PasswordPolicy, ItemsOfTheRecord)
{
    read(bytes({0x20, 0x04, 0x39, 0x30, 0x00, 0x00})        // 32: process 12345
         + item(0x25, "srv.corp.example")                  // 37
         + bytes({0x26, 0x04, 0x08, 0x00, 0x00, 0x00})      // 38: min 8
         + bytes({0x27, 0x00, 0x28, 0x00})                  // 39, 40
         + bytes({0x29, 0x04, 0x0C, 0x00, 0x00, 0x00})      // 41: admin 12
         + bytes({0x63, 0x02, 0x01, 0x02})                  // unknown
         + bytes({0x2A, 0x04, 0x10, 0x00, 0x00, 0x00}));    // 42: service 16
    EXPECT_EQ(serverAgentProcessId, 12345);
    EXPECT_STREQ(serverFQDN.c_str(), "srv.corp.example");
    EXPECT_STREQ(info.httpHost.c_str(), "srv.corp.example");
    EXPECT_EQ(serverAuthPasswordMinLength, 8);
    EXPECT_TRUE(serverAuthPasswordComplex);
    EXPECT_TRUE(serverAuthPasswordDifferent);
    EXPECT_EQ(serverAuthPasswordAdminLength, 12);
    EXPECT_EQ(serverAuthPasswordServiceLength, 16);
}

TEST_F(PasswordPolicy, LengthsAreMadeConsistent)
{
    struct Case {
        int32_t min, admin, service;
        int32_t wantMin, wantAdmin, wantService;
    };
    const Case cases[] = {
        {-5, -7, 3, 0, 0, 3},
        {8, 4, 0, 8, 8, 8},
        {0, 0, 0, 0, 0, 0},
        {6, 10, 6, 6, 10, 6},
    };
    for (const Case& c : cases) {
        std::string record;
        for (auto [tag, value] : {std::pair{0x26, c.min}, std::pair{0x29, c.admin}, std::pair{0x2A, c.service}}) {
            const uint32_t v = static_cast<uint32_t>(value);
            record += bytes({tag, 0x04, int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)});
        }
        read(record);
        EXPECT_EQ(serverAuthPasswordMinLength, c.wantMin);
        EXPECT_EQ(serverAuthPasswordAdminLength, c.wantAdmin);
        EXPECT_EQ(serverAuthPasswordServiceLength, c.wantService);
    }
}

TEST_F(PasswordPolicy, AnEmptyRecordResetsThePolicy)
{
    serverAuthPasswordMinLength = 9;
    serverAuthPasswordAdminLength = 9;
    serverAuthPasswordServiceLength = 9;
    serverAuthPasswordComplex = true;
    serverAuthPasswordDifferent = true;
    info.httpHost = "old";
    read("");
    EXPECT_EQ(serverAuthPasswordMinLength, 0);
    EXPECT_EQ(serverAuthPasswordAdminLength, 0);
    EXPECT_EQ(serverAuthPasswordServiceLength, 0);
    EXPECT_FALSE(serverAuthPasswordComplex);
    EXPECT_FALSE(serverAuthPasswordDifferent);
    // Links go to the host the client addressed.
    EXPECT_STREQ(info.httpHost.c_str(), "srv");
}

TEST_F(PasswordPolicy, WrongItemSizesAreRefused)
{
    EXPECT_THROW(read(bytes({0x26, 0x02, 0x08, 0x00})), adt::TaggedReaderException);
    EXPECT_THROW(read(bytes({0x20, 0x08, 0, 0, 0, 0, 0, 0, 0, 0})), adt::TaggedReaderException);
}

TEST(FirstLoginOfRun, AnsweredOnce)
{
    resetLoginHandshake();
    EXPECT_TRUE(takeFirstLoginOfRun());
    EXPECT_FALSE(takeFirstLoginOfRun());
    EXPECT_FALSE(takeFirstLoginOfRun());
    resetLoginHandshake();
    EXPECT_TRUE(takeFirstLoginOfRun());
}

} // namespace
