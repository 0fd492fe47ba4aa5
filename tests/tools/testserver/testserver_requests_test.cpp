// Request and reply frames of the test server after the login: node info
// and node content answered from the demo fixtures, error replies, and the
// checks a real peer makes on the frames it receives.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace testserver_test {
namespace {

std::string fixtureFile(const std::string& name)
{
    return vuro_test::TempDir::read(demoFixtures() + "/nodes/" + name);
}

uint32_t adler(const std::string& bytes)
{
    return static_cast<uint32_t>(
        adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string item(uint8_t tag, const std::string& payload)
{
    if (payload.size() <= 240)
        return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
    return hex("FF") + static_cast<char>(tag) + u32le(static_cast<uint32_t>(payload.size())) + payload;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class TestServerRequests : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"--fixtures", demoFixtures()};
        args.insert(args.end(), extra.begin(), extra.end());
        client.reset();
        server = std::make_unique<ServerProcess>(args);
        client = std::make_unique<WireClient>(server->port());
        loginOk(*client);
    }

    Reply ask(uint32_t id, uint32_t code, double node, const std::string& body = {})
    {
        client->send(requestFrame(id, code, node, body));
        Reply r = readReply(*client);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.code, code);
        return r;
    }

    // The connection was closed by the server for a broken frame.
    void expectClosedFor(const std::string& reason)
    {
        EXPECT_TRUE(client->atEof());
        const auto log = server->logLinesOf(1);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "event protocol-error " + reason);
    }

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> client;
};

TEST_F(TestServerRequests, NodeInfoIsTheNodesRecord)
{
    const Reply r = ask(7, 1, 101);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.flags, std::vector<uint32_t>{0});
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].tag, 3);
    EXPECT_EQ(toHex(r.data), toHex(fixtureFile("101.info")));
}

TEST_F(TestServerRequests, NodeInfoOptionsAddPathAndAncestors)
{
    const std::string path = cp1251("Демо/Справочники/Клиенты");
    const std::string pathItem = item(14, path);
    const std::string idsItem = hex("0F 10") + f64le(0) + f64le(100);
    ASSERT_EQ(toHex(pathItem.substr(0, 2)), "0e 18");
    struct Case {
        uint32_t options;
        std::string extra;
    };
    const Case cases[] = {
        {1, pathItem},
        {2, idsItem},
        {3, pathItem + idsItem},
        {0x300, ""},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        const Reply r = ask(++id, 1, 101, hex("16 04") + u32le(c.options));
        EXPECT_EQ(toHex(r.data), toHex(fixtureFile("101.info") + c.extra)) << "options " << c.options;
    }
    // The root has no ancestors: its path is its own name and its id list is empty.
    const Reply root = ask(++id, 1, 0, hex("16 04 03 00 00 00"));
    EXPECT_EQ(toHex(root.data), toHex(fixtureFile("0.info") + item(14, cp1251("Демо")) + hex("0F 00")));
}

TEST_F(TestServerRequests, ContentRequestsAnswerFromTheNodeFiles)
{
    struct Case {
        uint32_t code;
        double node;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {10, 101, "", fixtureFile("101.content")},
        {10, 103, "", fixtureFile("103.content")},
        {10, 102, "", fixtureFile("102.content")},
        {10, 101, hex("06 00"), fixtureFile("101.content")},       // the user's own configuration content
        {13, 101, "", fixtureFile("101.translated")},
        {13, 102, "", fixtureFile("102.content")},                 // nothing translated: the content itself
        {115, 1001, "", fixtureFile("1001.metadata")},
        {115, 1002, "", fixtureFile("1002.metadata")},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        const Reply r = ask(++id, c.code, c.node, c.body);
        EXPECT_FALSE(r.failed) << "code " << c.code << " node " << c.node;
        EXPECT_EQ(r.data, c.expected) << "code " << c.code << " node " << c.node;
        EXPECT_EQ(r.flags, std::vector<uint32_t>{0});
    }
}

TEST_F(TestServerRequests, EmptyRepliesHaveOnlyTheEndItem)
{
    const struct {
        uint32_t code;
        double node;
    } cases[] = {{10, 104}, {13, 104}, {115, 1004}};
    uint32_t id = 1;
    for (const auto& c : cases) {
        client->send(requestFrame(++id, c.code, c.node));
        auto end = client->readItem();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->tag, 4) << "code " << c.code << " node " << c.node;
        EXPECT_EQ(readU32(end->payload, 0), id);
        EXPECT_EQ(readU32(end->payload, 8), 0u);
    }
}

TEST_F(TestServerRequests, LongContentTravelsInTheLongItemForm)
{
    const std::string content = fixtureFile("102.content");
    ASSERT_EQ(content.size(), 5546u);
    client->send(requestFrame(3, 10, 102));
    auto header = client->readItem();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->tag, 2);
    EXPECT_EQ(toHex(header->payload.substr(0, 12)), toHex(hex("03 00 00 00 0A 00 00 00 00 00 00 00")));
    EXPECT_EQ(toHex(client->readBytes(6)), "ff 03 aa 15 00 00");
    EXPECT_EQ(client->readBytes(content.size()), content);
    auto end = client->readItem();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->tag, 4);
}

TEST_F(TestServerRequests, ResultHeadersCarryTheServerTimeTrace)
{
    client->send(requestFrame(5, 1, 101));
    auto header = client->readItem();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->payload.size(), 44u);
    const uint32_t received = readU32(header->payload, 12);
    EXPECT_EQ(readU32(header->payload, 12 + 2 * 4), received) << "started when received";
    EXPECT_GE(readU32(header->payload, 12 + 4 * 4), received) << "finished no earlier";
    for (int word : {1, 3, 5, 6, 7})
        EXPECT_EQ(readU32(header->payload, 12 + word * 4), 0u) << "word " << word;
}

TEST_F(TestServerRequests, FailuresAreErrorRepliesWithTheirTexts)
{
    struct Case {
        uint32_t code;
        double node;
        std::string body;
        std::vector<Item> errorItems;
    };
    const std::string badParameters = cp1251("Неверные параметры запроса");
    const Case cases[] = {
        {10, 999, "", {{3, cp1251("Узел не найден")}}},
        {1, 999, "", {{3, cp1251("Узел не найден")}}},
        {115, 101, "", {{3, cp1251("Узел не найден")}}},
        {999, 0, "", {{19, u32le(1)}, {3, cp1251("Код запроса: 999")}, {3, cp1251("Неизвестный запрос")}}},
        {1, 101, hex("16 02 03 00"), {{19, u32le(1)}, {3, "item 22 must be 4 bytes, got 2"}, {3, badParameters}}},
        {1, 101, hex("03 00"), {{19, u32le(1)}, {3, cp1251("неизвестный элемент 3")}, {3, badParameters}}},
        {1, 101, hex("16 04 00"), {{19, u32le(1)}, {3, "tagged stream ends inside an item"}, {3, badParameters}}},
        {13, 101, hex("06 00"), {{19, u32le(1)}, {3, cp1251("неизвестный элемент 6")}, {3, badParameters}}},
        {115, 1001, hex("01 00"), {{19, u32le(1)}, {3, cp1251("неизвестный элемент 1")}, {3, badParameters}}},
    };
    uint32_t id = 20;
    for (const Case& c : cases) {
        const Reply r = ask(++id, c.code, c.node, c.body);
        EXPECT_TRUE(r.failed);
        ASSERT_EQ(r.errorItems.size(), c.errorItems.size()) << "code " << c.code;
        for (size_t i = 0; i < c.errorItems.size(); ++i) {
            EXPECT_EQ(r.errorItems[i].tag, c.errorItems[i].tag) << "code " << c.code << " item " << i;
            EXPECT_EQ(r.errorItems[i].payload, c.errorItems[i].payload) << "code " << c.code << " item " << i;
        }
    }
}

TEST_F(TestServerRequests, ContentIfModifiedAnswersOnlyWhenTheContentDiffers)
{
    const std::string content = fixtureFile("102.content");
    const std::string translated = fixtureFile("101.translated");
    const std::string content101 = fixtureFile("101.content");
    auto body = [](uint32_t crc, uint32_t length, bool translatedFlag, uint32_t type) {
        return hex("01 04") + u32le(crc) + hex("04 04") + u32le(length)
            + (translatedFlag ? hex("03 00") : std::string()) + hex("07 04") + u32le(type);
    };
    struct Case {
        const char* what;
        double node;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"same content", 102, body(adler(content), 5546, false, 0), ""},
        {"other checksum", 102, body(adler(content) + 1, 5546, false, 0), hex("FF 02 AA 15 00 00") + content},
        {"other length", 102, body(adler(content), 5545, false, 0), hex("FF 02 AA 15 00 00") + content},
        {"nothing held", 104, body(1, 0, false, 0), ""},
        {"same translated", 101, body(adler(translated), translated.size(), true, 1), ""},
        {"translated by type", 101, body(adler(translated), translated.size(), false, 1), ""},
        {"translated wanted", 101, body(adler(content101), content101.size(), true, 1), item(2, translated)},
        {"runtime content", 101, body(adler(translated), translated.size(), false, 3), item(2, content101)},
    };
    uint32_t id = 40;
    for (const Case& c : cases) {
        const Reply r = ask(++id, 88, c.node, c.body);
        EXPECT_FALSE(r.failed) << c.what;
        EXPECT_EQ(toHex(r.data), toHex(c.expected)) << c.what;
    }
    const Reply missing = ask(++id, 88, 102, hex("01 04 00 00 00 00 04 04 00 00 00 00"));
    ASSERT_TRUE(missing.failed);
    ASSERT_EQ(missing.errorItems.size(), 3u);
    EXPECT_EQ(missing.errorItems[1].payload, cp1251("нужны элементы 1, 4 и 7"));
    const Reply unknown = ask(++id, 88, 999, body(1, 0, false, 0));
    ASSERT_TRUE(unknown.failed);
    EXPECT_EQ(unknown.errorItems.back().payload, cp1251("Узел не найден"));
}

TEST_F(TestServerRequests, BatchOfSixteenIsAnsweredInOrder)
{
    std::string batch;
    for (uint32_t id = 1; id <= 16; ++id)
        batch += requestFrame(id, id % 2 ? 1 : 10, 101);
    client->send(batch);
    for (uint32_t id = 1; id <= 16; ++id) {
        const Reply r = readReply(*client);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.data, fixtureFile(id % 2 ? "101.info" : "101.content"));
    }
}

TEST_F(TestServerRequests, CompressedBodyIsInflated)
{
    const std::string plain = hex("16 04 03 00 00 00");
    std::string packed(compressBound(plain.size()), '\0');
    uLongf size = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                       plain.size()),
              Z_OK);
    packed.resize(size);
    client->send(hex("01 14") + u32le(9) + u32le(1) + f64le(101) + u32le(0) + item(86, packed));
    const Reply r = readReply(*client);
    EXPECT_EQ(r.data.substr(0, 62), fixtureFile("101.info"));
    EXPECT_GT(r.data.size(), 62u) << "the options reached the server";
    EXPECT_TRUE(contains(server->logLinesOf(1), "86 zbody " + std::to_string(size) + " raw 6 16 04 03 00 00 00"));
}

TEST_F(TestServerRequests, ExtraBlockPrecedesItsRequest)
{
    const std::string header = u32le(4) + u32le(10) + f64le(101) + u32le(0xFFFFFFFF);
    client->send(item(123, header) + item(122, hex("01 08 2A 00 00 00 00 00 00 00")) + item(1, header) + item(3, ""));
    const Reply r = readReply(*client);
    EXPECT_EQ(r.id, 4u);
    EXPECT_EQ(r.data, fixtureFile("101.content"));
    const auto log = server->logLinesOf(1);
    EXPECT_TRUE(contains(log, "123 extra-header id=4 code=10 node=101 s=-1"));
    EXPECT_TRUE(contains(log, "122 extra 10 01 08 2a 00 00 00 00 00 00 00"));
    EXPECT_TRUE(contains(log, "1 request id=4 code=10 node=101 s=-1"));
}

TEST_F(TestServerRequests, LogShowsRequestFrames)
{
    ask(11, 1, 101, hex("16 04 02 00 00 00"));
    ask(12, 10, 1.5);
    client.reset();
    const auto log = server->logLinesOf(1);
    const auto from = std::find(log.begin(), log.end(), "event login-ok user=\"admin\" id=1001");
    ASSERT_NE(from, log.end());
    const std::vector<std::string> expected = {
        "event login-ok user=\"admin\" id=1001",
        "1 request id=11 code=1 node=101 s=0",
        "3 body 6 16 04 02 00 00 00",
        "1 request id=12 code=10 node=1.5 s=0",
        "3 body 0",
        "event eof",
    };
    EXPECT_EQ(std::vector<std::string>(from, log.end()), expected);
}

TEST_F(TestServerRequests, PingIsAnsweredWithPong)
{
    client->send(hex("06 00"));
    auto pong = client->readItem();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->tag, 103);
    EXPECT_EQ(pong->payload, "");
    EXPECT_TRUE(contains(server->logLinesOf(1), "6 ping empty"));
}

TEST_F(TestServerRequests, UnknownItemsAndCancelsOfUnknownIdsAreSkipped)
{
    client->send(hex("C8 02 AA BB 0F 04 05 00 00 00 06 00"));
    auto pong = client->readItem();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->tag, 103);
    const auto log = server->logLinesOf(1);
    EXPECT_TRUE(contains(log, "200 hex 2 aa bb"));
    EXPECT_TRUE(contains(log, "15 cancel id=5"));
    EXPECT_TRUE(contains(log, "event cancel-unknown id=5"));
}

// Frames a real server cannot make sense of end the connection.
TEST_F(TestServerRequests, HeaderOfNineteenBytesClosesTheConnection)
{
    client->send(hex("01 13") + std::string(19, '\0') + hex("03 00"));
    expectClosedFor("request header must be 20 bytes, got 19");
}

TEST_F(TestServerRequests, RequestWithoutBodyClosesTheConnection)
{
    const std::string header = u32le(1) + u32le(1) + f64le(101) + u32le(0);
    client->send(item(1, header) + item(1, header));
    expectClosedFor("item 1 out of order");
}

TEST_F(TestServerRequests, BodyWithoutRequestClosesTheConnection)
{
    client->send(hex("03 00"));
    expectClosedFor("item 3 out of order");
}

TEST_F(TestServerRequests, RequestIdZeroClosesTheConnection)
{
    client->send(requestFrame(0, 1, 101));
    expectClosedFor("request id 0");
}

TEST_F(TestServerRequests, ExtraBlockOfAnotherRequestClosesTheConnection)
{
    const std::string header = u32le(4) + u32le(10) + f64le(101) + u32le(0);
    const std::string other = u32le(5) + u32le(10) + f64le(101) + u32le(0);
    client->send(item(123, header) + item(122, "x") + item(1, other) + item(3, ""));
    expectClosedFor("the request header differs from its extra block's header");
}

TEST_F(TestServerRequests, BrokenCompressedBodyClosesTheConnection)
{
    client->send(hex("01 14") + u32le(9) + u32le(1) + f64le(101) + u32le(0) + item(86, "not zlib"));
    expectClosedFor("item 86 is not a zlib stream");
}

TEST_F(TestServerRequests, OversizedItemClosesTheConnection)
{
    client->send(hex("FF 03 00 00 40 06"));
    expectClosedFor("item 3 of 104857600 bytes exceeds the limit of 67108864");
}

TEST_F(TestServerRequests, ChunkFramesWithoutAnUploadAreIgnored)
{
    client->send(hex("58 04 07 00 00 00 03 03 61 62 63 58 04 07 00 00 00 59 00 06 00"));
    auto pong = client->readItem();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->tag, 103);
    const auto log = server->logLinesOf(1);
    EXPECT_TRUE(contains(log, "88 chunk-for id=7"));
    EXPECT_TRUE(contains(log, "3 chunk 3"));
    EXPECT_TRUE(contains(log, "89 chunk-end empty"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "event chunk-ignored id=7"), 2);
}

} // namespace
} // namespace testserver_test
