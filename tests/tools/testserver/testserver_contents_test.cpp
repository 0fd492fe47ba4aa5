// The content requests of newer servers: the per-frame batch of content and
// record questions answered one chunk per question, the runtime and DSL
// content requests, content stamps in the result information, the version
// a test announces, and requests made to fail on purpose.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"
#include "testserver/scenarios.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace testserver_test {
namespace {

constexpr uint64_t Stamp105 = 20261217093000ull;

std::string fixtureFile(const std::string& name)
{
    return vuro_test::TempDir::read(demoFixtures() + "/nodes/" + name);
}

uint32_t adler(const std::string& bytes)
{
    return static_cast<uint32_t>(
        adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string u64le(uint64_t v)
{
    return u32le(static_cast<uint32_t>(v)) + u32le(static_cast<uint32_t>(v >> 32));
}

std::string item(uint8_t tag, const std::string& payload)
{
    if (payload.size() <= 240)
        return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
    return hex("FF") + static_cast<char>(tag) + u32le(static_cast<uint32_t>(payload.size())) + payload;
}

// The questions as the client writes them: items 1, [2], [4, 3], 5.
std::string contentQuestion(double id, bool translated)
{
    return hex("01 04 01 00 00 00") + (translated ? hex("02 00") : "") + hex("05 08") + f64le(id);
}
std::string ifModifiedQuestion(double id, bool translated, uint32_t size, uint32_t crc)
{
    return hex("01 04 02 00 00 00") + (translated ? hex("02 00") : "") + hex("04 04") + u32le(size) +
           hex("03 04") + u32le(crc) + hex("05 08") + f64le(id);
}
std::string recordQuestion(double id)
{
    return hex("01 04 04 00 00 00 05 08") + f64le(id);
}

class TestServerContents : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& scenarios = {})
    {
        std::vector<std::string> args = {"--fixtures", demoFixtures()};
        for (const std::string& s : scenarios) {
            args.push_back("--scenario");
            args.push_back(s);
        }
        client.reset();
        server = std::make_unique<ServerProcess>(args);
        client = std::make_unique<WireClient>(server->port());
        loginResult = login(*client, "admin", "admin");
    }

    Reply ask(uint32_t code, double node, const std::string& body = {})
    {
        ++lastId;
        client->send(requestFrame(lastId, code, node, body));
        Reply r = readReply(*client);
        EXPECT_EQ(r.id, lastId);
        EXPECT_EQ(r.code, code);
        return r;
    }

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> client;
    LoginResult loginResult;
    uint32_t lastId = 0;
};

TEST_F(TestServerContents, BatchAnswersEveryQuestionInAChunkOfItsOwn)
{
    start();
    const std::string content105 = fixtureFile("105.content");
    const std::string body = contentQuestion(101, false) + contentQuestion(101, true) +
                             ifModifiedQuestion(105, false, uint32_t(content105.size()), adler(content105)) +
                             ifModifiedQuestion(103, false, 0, 1) + recordQuestion(101) + contentQuestion(999, true) +
                             recordQuestion(999) + ifModifiedQuestion(105, false, 1, 1) + contentQuestion(102, false);
    const Reply r = ask(554, 0, body);
    ASSERT_FALSE(r.failed);
    const std::vector<std::string> expected = {
        item(1, f64le(101)) + item(3, fixtureFile("101.content")),
        item(9, f64le(101)) + item(3, fixtureFile("101.translated")),
        item(1, f64le(105)) + item(4, u64le(Stamp105)) + item(2, ""),
        item(1, f64le(103)) + item(3, fixtureFile("103.content")),
        item(5, f64le(101)) + item(6, fixtureFile("101.info")),
        // The request's own texts: "Узел не найден", no detailing.
        item(9, f64le(999)) + item(7, cp1251("Узел не найден")) + item(8, ""),
        // The unknown node's record is left out.
        item(1, f64le(105)) + item(4, u64le(Stamp105)) + item(3, content105),
        // Without a stamp there is no item 4.
        item(1, f64le(102)) + item(3, fixtureFile("102.content")),
    };
    ASSERT_EQ(r.pieces.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.pieces[i].tag, 3) << "piece " << i;
        EXPECT_EQ(toHex(r.pieces[i].payload), toHex(expected[i])) << "piece " << i;
        EXPECT_EQ(r.flags[i], 0u) << "piece " << i;
    }
    EXPECT_EQ(r.info, "");

    const Reply none = ask(554, 0);
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(none.pieces.empty());
}

TEST_F(TestServerContents, BatchChunksStayWholeWhenRepliesAreChunked)
{
    start({"chunked=7"});
    const Reply r = ask(554, 0, contentQuestion(102, false));
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].payload, item(1, f64le(102)) + item(3, fixtureFile("102.content")));
}

TEST_F(TestServerContents, BrokenBatchFailsAsAWhole)
{
    start();
    const std::string badParameters = cp1251("Неверные параметры запроса");
    const struct {
        std::string body;
        const char* detail;
    } cases[] = {
        {hex("01 04 03 00 00 00 05 08") + f64le(101), "неизвестный вид вопроса 3"},
        {hex("05 08") + f64le(101), "вопрос начинается с элемента 5"},
        {hex("01 04 02 00 00 00 05 08") + f64le(101), "вопросу 2 нужны элементы 4 и 3"},
        {hex("01 04 02 00 00 00 03 04 01 00 00 00 04 04 00 00 00 00 05 08") + f64le(101),
         "элемент 3 не на своем месте"},
        {hex("01 04 01 00 00 00 04 04 00 00 00 00 05 08") + f64le(101), "элемент 4 не на своем месте"},
        {hex("01 04 04 00 00 00 02 00 05 08") + f64le(101), "элемент 2 не на своем месте"},
        {contentQuestion(101, false) + hex("01 04 01 00 00 00"), "вопрос без элемента 5"},
        {hex("01 04 01 00 00 00 09 00 05 08") + f64le(101), "неизвестный элемент 9"},
    };
    for (const auto& c : cases) {
        const Reply r = ask(554, 0, c.body);
        ASSERT_TRUE(r.failed) << c.detail;
        ASSERT_EQ(r.errorItems.size(), 3u) << c.detail;
        EXPECT_EQ(r.errorItems[1].payload, cp1251(c.detail));
        EXPECT_EQ(r.errorItems[2].payload, badParameters) << c.detail;
        EXPECT_TRUE(r.pieces.empty()) << "nothing is answered before the failure: " << c.detail;
    }
}

TEST_F(TestServerContents, ContentStampsTravelInTheResultInformation)
{
    start();
    const std::string content = fixtureFile("105.content");
    const std::string info = item(3, u64le(Stamp105));

    const Reply plain = ask(10, 105);
    EXPECT_EQ(plain.data, content);
    EXPECT_EQ(plain.flags, std::vector<uint32_t>{4});
    EXPECT_EQ(toHex(plain.info), toHex(info));

    const Reply unchanged = ask(88, 105, hex("01 04") + u32le(adler(content)) + hex("04 04") +
                                             u32le(uint32_t(content.size())) + hex("07 04 00 00 00 00"));
    EXPECT_EQ(unchanged.data, "");
    EXPECT_EQ(unchanged.flags, std::vector<uint32_t>{1 | 4}) << "a frame without data carries the information";
    EXPECT_EQ(toHex(unchanged.info), toHex(info));

    const Reply runtime = ask(574, 105);
    EXPECT_EQ(runtime.data, content);
    EXPECT_EQ(toHex(runtime.info), toHex(info));

    const Reply without = ask(10, 101);
    EXPECT_EQ(without.flags, std::vector<uint32_t>{0});
    EXPECT_EQ(without.info, "");
}

TEST_F(TestServerContents, AnnouncedVersionDecidesTheRequestsTheServerKnows)
{
    const struct {
        const char* version;
        uint32_t build;
        bool batch, dsl, runtime;
    } cases[] = {
        {"5.2.546", 546, false, false, false},
        {"5.2.547", 547, true, false, false},
        {"5.2.3000", 3000, true, false, false},
        {"5.2.3001", 3001, true, true, false},
        {"5.2.3033.4", 3033, true, true, false},
        {"5.2.3034", 3034, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        start({std::string("server-version=") + c.version});
        const Item* announced = nullptr;
        for (const Item& i : loginResult.beforeChallenge)
            if (i.tag == 71)
                announced = &i;
        ASSERT_NE(announced, nullptr);
        const uint32_t channel = std::string(c.version) == "5.2.3033.4" ? 4 : 1;
        EXPECT_EQ(toHex(announced->payload), toHex(u32le(5) + u32le(2) + u32le(c.build) + u32le(channel)));
        ASSERT_EQ(loginResult.afterAnswer.empty(), false);

        const struct {
            uint32_t code;
            bool known;
            std::string body;
        } requests[] = {
            {554, c.batch, contentQuestion(103, false)},
            {572, c.dsl, ""},
            {574, c.runtime, ""},
        };
        for (const auto& q : requests) {
            const Reply r = ask(q.code, 103, q.body);
            EXPECT_EQ(r.failed, !q.known) << "code " << q.code;
            if (r.failed) {
                ASSERT_EQ(r.errorItems.size(), 3u);
                EXPECT_EQ(r.errorItems[1].payload, cp1251("Код запроса: " + std::to_string(q.code)));
                EXPECT_EQ(r.errorItems[2].payload, cp1251("Неизвестный запрос"));
            } else if (q.code != 554) {
                EXPECT_EQ(r.data, fixtureFile("103.content")) << "code " << q.code;
            }
        }
    }
}

TEST_F(TestServerContents, NewerContentRequestsTakeNoBody)
{
    start();
    for (uint32_t code : {572u, 574u}) {
        const Reply r = ask(code, 101, hex("06 00"));
        ASSERT_TRUE(r.failed) << code;
        EXPECT_EQ(r.errorItems[1].payload, cp1251("неизвестный элемент 6"));
        const Reply missing = ask(code, 999);
        ASSERT_TRUE(missing.failed) << code;
        EXPECT_EQ(missing.errorItems.back().payload, cp1251("Узел не найден"));
    }
}

TEST_F(TestServerContents, FailScenarioFailsOnlyItsCodes)
{
    start({"fail=554,fail=13"});
    for (uint32_t code : {554u, 13u}) {
        const Reply r = ask(code, code == 13 ? 101 : 0, code == 554 ? contentQuestion(101, false) : "");
        ASSERT_TRUE(r.failed) << code;
        ASSERT_EQ(r.errorItems.size(), 3u);
        EXPECT_EQ(r.errorItems[0].tag, 19);
        EXPECT_EQ(r.errorItems[1].payload, cp1251("Код запроса: " + std::to_string(code)));
        EXPECT_EQ(r.errorItems[2].payload, cp1251("Ошибка выполнения запроса"));
    }
    const Reply other = ask(10, 101);
    EXPECT_FALSE(other.failed);
    EXPECT_EQ(other.data, fixtureFile("101.content"));
}

TEST(TestServerContentScenarios, VersionAndFailSwitchesAreParsed)
{
    testserver::Scenarios s;
    testserver::parseScenarios("server-version=5.2.546,fail=554,fail=10", s);
    ASSERT_TRUE(s.serverVersion);
    EXPECT_EQ(*s.serverVersion, (std::array<uint32_t, 4>{5, 2, 546, 1}));
    EXPECT_EQ(s.failCodes, (std::set<uint32_t>{10, 554}));
    testserver::parseScenarios("server-version=6.1.2.3", s);
    EXPECT_EQ(*s.serverVersion, (std::array<uint32_t, 4>{6, 1, 2, 3}));

    for (const char* bad : {"server-version=5.2", "server-version=5.2.x", "server-version=1.2.3.4.5", "server-version",
                            "fail", "fail=0"}) {
        testserver::Scenarios t;
        EXPECT_THROW(testserver::parseScenarios(bad, t), std::invalid_argument) << bad;
    }
}

} // namespace
} // namespace testserver_test
