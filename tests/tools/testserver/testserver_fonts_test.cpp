// Font files by name (557) at the test server: a known name comes back as
// item 3 byte for byte, an unknown one as item 1 with the error text, an
// empty file as an empty reply, and a body without a name fails.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace testserver_test {
namespace {

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}

class TestServerFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(demoFixtures(), dir.file("fx"), std::filesystem::copy_options::recursive);
        // A zero byte and a high byte: the bytes go back raw, not as text.
        dir.write("fx/fonts/face.ttf", hex("00 01 00 00 FF 0A 0D"));
        dir.write("fx/fonts/empty.fon", "");
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--fixtures", dir.file("fx")});
        client = std::make_unique<WireClient>(server->port());
        loginOk(*client);
    }

    Reply ask(uint32_t id, const std::string& body)
    {
        client->send(requestFrame(id, 557, 0, body));
        Reply r = readReply(*client);
        EXPECT_EQ(r.code, 557u);
        return r;
    }

    vuro_test::TempDir dir;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> client;
};

TEST_F(TestServerFonts, KnownNamesReturnTheirBytes)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"fonts.ini", vuro_test::TempDir::read(demoFixtures() + "/fonts/fonts.ini")},
        {"face.ttf", hex("00 01 00 00 FF 0A 0D")},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.expected.empty());
        const Reply r = ask(id++, item(2, c.name));
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.data, item(3, c.expected));
    }
}

TEST_F(TestServerFonts, UnknownNameAnswersWithTheErrorTextInItemOne)
{
    // "Файл не найден" in Windows-1251.
    const std::string text = hex("D4 E0 E9 EB 20 ED E5 20 ED E0 E9 E4 E5 ED");
    for (const std::string name : {"missing.ttf", "FONTS.INI", "../server.txt", "fonts/fonts.ini"}) {
        SCOPED_TRACE(name);
        const Reply r = ask(1, item(2, name));
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.data, item(1, text));
    }
}

TEST_F(TestServerFonts, EmptyFileGivesAnEmptyReply)
{
    const Reply r = ask(1, item(2, "empty.fon"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
}

TEST_F(TestServerFonts, BodyWithoutAFileNameFails)
{
    for (const std::string& body : {std::string(), item(2, ""), item(5, "fonts.ini")}) {
        const Reply r = ask(1, body);
        EXPECT_TRUE(r.failed);
    }
    // The connection stays usable after a failed request.
    EXPECT_FALSE(ask(2, item(2, "face.ttf")).failed);
}

} // namespace
} // namespace testserver_test
