// Icons by id (563) at the test server: each id with a file comes back as
// item 1 (the id) and items 2 (ICO) and/or 3 (SVG) byte for byte, ids
// without a file are left out, and a malformed body fails.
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

class TestServerIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(demoFixtures(), dir.file("fx"), std::filesystem::copy_options::recursive);
        dir.write("fx/icons/img7.ico", hex("00 00 01 00 FF"));
        dir.write("fx/icons/img7.svg", "<svg/>");
        dir.write("fx/icons/img300.svg", "<svg width=\"1\"/>");
        dir.write("fx/icons/note.txt", "not an icon");
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--fixtures", dir.file("fx")});
        client = std::make_unique<WireClient>(server->port());
        loginOk(*client);
    }

    Reply ask(uint32_t id, const std::string& body)
    {
        client->send(requestFrame(id, 563, 0, body));
        Reply r = readReply(*client);
        EXPECT_EQ(r.code, 563u);
        return r;
    }

    vuro_test::TempDir dir;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> client;
};

TEST_F(TestServerIcons, KnownIdsComeBackInOrderAndUnknownOnesAreLeftOut)
{
    const Reply r = ask(1, item(1, hex("2C 01 00 00")) + item(1, hex("08 00 00 00")) + item(1, hex("07 00 00 00")));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, item(1, hex("2C 01 00 00")) + item(3, "<svg width=\"1\"/>") + item(1, hex("07 00 00 00")) +
                          item(2, hex("00 00 01 00 FF")) + item(3, "<svg/>"));

    const Reply none = ask(2, item(1, hex("09 00 00 00")));
    ASSERT_FALSE(none.failed);
    EXPECT_EQ(none.data, "");
}

TEST_F(TestServerIcons, MalformedBodiesFail)
{
    const std::string bodies[] = {std::string(), item(1, hex("07 00")), item(2, hex("07 00 00 00")),
                                  item(1, hex("FB FF FF FF"))};
    uint32_t id = 1;
    for (const std::string& body : bodies) {
        const Reply r = ask(id++, body);
        EXPECT_TRUE(r.failed);
    }
    EXPECT_FALSE(ask(id, item(1, hex("07 00 00 00"))).failed);
}

} // namespace
} // namespace testserver_test
