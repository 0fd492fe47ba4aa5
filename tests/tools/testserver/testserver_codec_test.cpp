// The test server's own pieces, in process: its tag codec against bytes
// written out by hand, its Windows-1251 table against the C library's
// converter, its password hashes, and the fixture loader.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"
#include "testserver/fixtures.h"
#include "testserver/password_hash.h"
#include "testserver/tag_codec.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>
#include <limits>

namespace testserver_test {
namespace {

using namespace testserver;

// Each byte of `bytes` decoded on its own by the C library's converter, the
// bytes it leaves undefined as U+FFFD.
std::string iconvCp1251ToUtf8(const std::string& bytes)
{
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no CP1251 to UTF-8 converter";
        return {};
    }
    std::string out;
    for (char byte : bytes) {
        char* in = &byte;
        size_t inLeft = 1;
        char text[8];
        char* to = text;
        size_t toLeft = sizeof text;
        if (iconv(converter, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1))
            out += "\xEF\xBF\xBD";
        else
            out.append(text, sizeof text - toLeft);
    }
    iconv_close(converter);
    return out;
}

// ---------------------------------------------------------------- writer

TEST(TestServerCodec, WriterItemsAsWrittenByHand)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    auto build = [](auto&& fill) {
        TagWriter w;
        fill(w);
        return w.take();
    };
    const Case cases[] = {
        {"u32", build([](TagWriter& w) { w.putU32(5, 1); }), hex("05 04 01 00 00 00")},
        {"i32", build([](TagWriter& w) { w.putI32(138, -10800); }), hex("8A 04 D0 D5 FF FF")},
        {"u16", build([](TagWriter& w) { w.putU16(49, 8080); }), hex("31 02 90 1F")},
        {"u64", build([](TagWriter& w) { w.putU64(1, 0x0102030405060708ull); }), hex("01 08 08 07 06 05 04 03 02 01")},
        {"f64", build([](TagWriter& w) { w.putF64(29, 1001); }), hex("1D 08 00 00 00 00 00 48 8F 40")},
        {"empty", build([](TagWriter& w) { w.putEmpty(9); }), hex("09 00")},
        {"signature", build([](TagWriter& w) { w.putSignature(); }), hex("C9 06 74 69 6F 00 01 00")},
        {"nested", build([](TagWriter& w) {
             TagWriter inner;
             inner.putU32(1, 2);
             inner.putEmpty(3);
             w.putNested(92, inner);
         }),
         hex("5C 08 01 04 02 00 00 00 03 00")},
        {"240 bytes", build([](TagWriter& w) { w.put(7, std::string(240, 'a')); }),
         hex("07 F0") + std::string(240, 'a')},
        {"241 bytes", build([](TagWriter& w) { w.put(7, std::string(241, 'a')); }),
         hex("FF 07 F1 00 00 00") + std::string(241, 'a')},
        {"70000 bytes", build([](TagWriter& w) { w.put(3, std::string(70000, 'z')); }),
         hex("FF 03 70 11 01 00") + std::string(70000, 'z')},
        {"wire text 1251", build([](TagWriter& w) { w.putWireText(4, "Привет"); }), hex("04 06 CF F0 E8 E2 E5 F2")},
        {"wire text euro", build([](TagWriter& w) { w.putWireText(4, "€5"); }), hex("04 02 88 35")},
        {"wire text utf-8", build([](TagWriter& w) { w.putWireText(4, "日本"); }), hex("04 08 07 0B E6 97 A5 E6 9C AC")},
        {"wire text empty", build([](TagWriter& w) { w.putWireText(4, ""); }), hex("04 00")},
        {"ansi text", build([](TagWriter& w) { w.putAnsiText(20, "Ёж"); }), hex("14 02 A8 E6")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toHex(c.bytes), toHex(c.expected)) << c.what;
}

TEST(TestServerCodec, WriterRefusesWhatTheFormatForbids)
{
    TagWriter w;
    EXPECT_THROW(w.put(255, "x"), std::logic_error);
    EXPECT_THROW(w.put(0, "x"), std::logic_error);
    EXPECT_THROW(w.putAnsiText(20, "日本"), std::invalid_argument);
    w.putEmpty(0);
    EXPECT_EQ(toHex(w.bytes()), "00 00");
}

// ---------------------------------------------------------------- reader

TEST(TestServerCodec, HeaderPeekKnowsBothFormsAndWhenBytesAreMissing)
{
    struct Case {
        std::string bytes;
        bool complete;
        uint8_t tag;
        uint32_t size;
        uint32_t headerSize;
    };
    const Case cases[] = {
        {hex("05 04 01 00 00 00"), true, 5, 4, 2},
        {hex("05 FF"), true, 5, 255, 2},
        {hex("FF 05 02 00 00 00 61 62"), true, 5, 2, 6},
        {hex("FF 05 F0 00 00 00"), true, 5, 240, 6},
        {hex("05"), false, 0, 0, 0},
        {hex(""), false, 0, 0, 0},
        {hex("FF 05 02 00 00"), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ItemHeader h;
        EXPECT_EQ(peekItemHeader(c.bytes, h), c.complete) << toHex(c.bytes);
        if (!c.complete)
            continue;
        EXPECT_EQ(h.tag, c.tag) << toHex(c.bytes);
        EXPECT_EQ(h.size, c.size) << toHex(c.bytes);
        EXPECT_EQ(h.headerSize, c.headerSize) << toHex(c.bytes);
    }
    ItemHeader h;
    try {
        peekItemHeader(hex("FF 03 01 00 00 04"), h);
        ADD_FAILURE() << "accepted an item above the limit";
    } catch (const ProtocolError& e) {
        EXPECT_STREQ(e.what(), "item 3 of 67108865 bytes exceeds the limit of 67108864");
    }
    EXPECT_TRUE(peekItemHeader(hex("FF 03 00 00 00 04"), h));
}

TEST(TestServerCodec, ReaderWalksAStreamAndRejectsATruncatedOne)
{
    const std::string bytes = hex("07 04 0A 00 00 00 09 00 FF 03 03 00 00 00 61 62 63");
    TagReader r(bytes);
    TagItem item;
    ASSERT_TRUE(r.next(item));
    EXPECT_EQ(item.tag, 7);
    EXPECT_EQ(payloadU32(item), 10u);
    ASSERT_TRUE(r.next(item));
    EXPECT_EQ(item.tag, 9);
    EXPECT_TRUE(item.payload.empty());
    ASSERT_TRUE(r.next(item));
    EXPECT_EQ(item.tag, 3);
    EXPECT_EQ(item.payload, "abc");
    EXPECT_FALSE(r.next(item));
    EXPECT_TRUE(r.atEnd());

    for (const std::string& broken : {hex("05"), hex("05 02 61"), hex("FF 05 02 00"), hex("FF 05 02 00 00 00 61")}) {
        TagReader b(broken);
        EXPECT_THROW(b.next(item), ProtocolError) << toHex(broken);
    }
}

TEST(TestServerCodec, PayloadReadersCheckTheWidth)
{
    // Items only view their payload: the bytes live in these strings.
    const std::string u32 = hex("78 56 34 12"), i32 = hex("D0 D5 FF FF"), u16 = hex("90 1F");
    const std::string f64 = hex("00 00 00 00 00 48 8F 40"), u64 = hex("08 07 06 05 04 03 02 01");
    const std::string two = hex("00 00"), one = hex("00"), three = hex("00 00 00");
    EXPECT_EQ(payloadU32(TagItem{30, u32}), 0x12345678u);
    EXPECT_EQ(payloadI32(TagItem{138, i32}), -10800);
    EXPECT_EQ(payloadU16(TagItem{49, u16}), 8080);
    EXPECT_EQ(payloadF64(TagItem{29, f64}), 1001.0);
    EXPECT_EQ(payloadU64(TagItem{1, u64}), 0x0102030405060708ull);
    try {
        payloadU32(TagItem{30, two});
        ADD_FAILURE() << "accepted a 2-byte u32";
    } catch (const ProtocolError& e) {
        EXPECT_STREQ(e.what(), "item 30 must be 4 bytes, got 2");
    }
    EXPECT_THROW(payloadF64(TagItem{29, one}), ProtocolError);
    EXPECT_THROW(payloadU16(TagItem{49, three}), ProtocolError);
}

// ---------------------------------------------------------------- texts

TEST(TestServerCodec, Cp1251TableMatchesTheCLibrary)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string expected = iconvCp1251ToUtf8(all);
    // The reference itself, where it matters: "€", the undefined 0x98, "№", "А".
    ASSERT_EQ(toHex(iconvCp1251ToUtf8("\x88\x98\xB9\xC0")), "e2 82 ac ef bf bd e2 84 96 d0 90");
    EXPECT_EQ(cp1251ToUtf8(all), expected);

    // Every byte but the undefined 0x98 comes back through the other direction.
    std::string defined;
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            defined += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(utf8ToCp1251(cp1251ToUtf8(defined), back));
    EXPECT_EQ(toHex(back), toHex(defined));
}

TEST(TestServerCodec, Utf8WithoutAWindows1251FormIsRefused)
{
    const char* cases[] = {
        "日本",            // no such letters in the code page
        "\xEF\xBF\xBD",    // U+FFFD
        "\xC0\x80",        // overlong zero
        "\xE6\x97",        // cut short
        "\x80",            // lone continuation byte
        "\xED\xA0\x80",    // a surrogate
        "\xF4\x90\x80\x80" // beyond U+10FFFF
    };
    for (const char* text : cases) {
        std::string out;
        EXPECT_FALSE(utf8ToCp1251(text, out)) << toHex(text);
    }
    std::string out;
    EXPECT_TRUE(utf8ToCp1251("", out));
    EXPECT_EQ(out, "");
}

TEST(TestServerCodec, WireTextDecoding)
{
    EXPECT_EQ(decodeWireText(hex("CF F0 E8 E2 E5 F2")), "Привет");
    EXPECT_EQ(decodeWireText(hex("07 0B")), "");
    EXPECT_EQ(decodeWireText(hex("07 0B E6 97 A5")), "日");
    EXPECT_EQ(decodeWireText(hex("07")), "\x07");
    EXPECT_EQ(decodeWireText(hex("0B 07")), "\x0B\x07");
    EXPECT_EQ(decodeWireText(""), "");
}

TEST(TestServerCodec, NumbersAndBytesAsTheLogShowsThem)
{
    EXPECT_EQ(formatNumber(0), "0");
    EXPECT_EQ(formatNumber(1001), "1001");
    EXPECT_EQ(formatNumber(-3), "-3");
    EXPECT_EQ(formatNumber(1.5), "1.5");
    EXPECT_EQ(formatNumber(1e20), "1e+20");
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(hexBytes(hex("00 AB ff")), "00 ab ff");
    EXPECT_EQ(hexBytes(hex("01 02 03"), 2), "01 02 ...");
    EXPECT_EQ(hexBytes(""), "");
}

// ---------------------------------------------------------------- hashes

TEST(TestServerHash, ChallengeAnswersMatchHashlib)
{
    std::string challenge8, challenge16;
    for (int i = 1; i <= 8; ++i)
        challenge8 += static_cast<char>(i);
    for (int i = 16; i < 32; ++i)
        challenge16 += static_cast<char>(i);

    const std::string md5H1 = computeH1(HashKind::Md5, "operator", "operator", "A1B2C3D4");
    EXPECT_EQ(toHex(md5H1), toHex(hex("9df728465cd0da3217805d33ba7ac537")));
    EXPECT_EQ(toHex(computeH2(HashKind::Md5, md5H1, challenge8)), toHex(hex("61bcdbd754d2941ed9776b976f143324")));

    const std::string shaH1 = computeH1(HashKind::Sha256, "admin", "admin", "0123456789ABCDEF");
    EXPECT_EQ(toHex(shaH1), toHex(hex("7b0d93c7306f756128e21ffb4cbf4ce4ddcb227093a06f2b99820be28efa1cb1")));
    EXPECT_EQ(toHex(computeH2(HashKind::Sha256, shaH1, challenge16)),
              toHex(hex("18bc212a980783c5893f28dce3a9d6c66fe5c8cd5d94edbb339ff60e0d69a75e")));

    EXPECT_EQ(toHex(computeH1(HashKind::Md5, "guest", "", "00000000")), toHex(hex("f1a6a949ac5d2afd1f54c8332c62c07a")));
    EXPECT_EQ(toHex(computeH1(HashKind::Sha256, cp1251("Иванов"), cp1251("пароль"), "FEDCBA9876543210")),
              toHex(hex("0ced52504de55d0e740aae08f541731879972a7b219225b3c328e2a63617c88e")));
}

TEST(TestServerHash, SaltsAndChallengesAreFreshRandomOfTheirSize)
{
    for (HashKind kind : {HashKind::Md5, HashKind::Sha256}) {
        const size_t size = kind == HashKind::Md5 ? 8 : 16;
        const std::string a = randomSalt(kind), b = randomSalt(kind);
        EXPECT_EQ(a.size(), size);
        EXPECT_NE(a, b);
        for (char c : a)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a;
        EXPECT_EQ(randomChallenge(kind).size(), size);
        EXPECT_NE(randomChallenge(kind), randomChallenge(kind));
        EXPECT_EQ(digestSize(kind), size * 2);
    }
    EXPECT_TRUE(sameDigest("abc", "abc"));
    EXPECT_FALSE(sameDigest("abc", "abd"));
    EXPECT_FALSE(sameDigest("abc", "abcd"));
}

// ---------------------------------------------------------------- fixtures

TEST(TestServerFixtures, DemoFolderLoads)
{
    const Fixtures f = Fixtures::load(demoFixtures());
    EXPECT_EQ(f.settings().database, "demo");
    EXPECT_EQ(f.settings().version[2], 3034u);
    EXPECT_EQ(f.settings().timeZone, 10800);
    ASSERT_EQ(f.messages().size(), 2u) << "the welcome and the news";

    const FixtureUser* admin = f.findUser("ADMIN");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->login, "admin");
    EXPECT_EQ(admin->id, 1001);
    EXPECT_EQ(admin->hash, HashKind::Sha256);
    EXPECT_EQ(toHex(admin->h1), toHex(hex("7b0d93c7306f756128e21ffb4cbf4ce4ddcb227093a06f2b99820be28efa1cb1")));
    const FixtureUser* ivanov = f.findUser(cp1251("иванов"));
    ASSERT_TRUE(ivanov);
    EXPECT_EQ(ivanov->loginAnsi, cp1251("Иванов"));
    EXPECT_EQ(ivanov->salt.size(), 16u) << "drawn at load";
    EXPECT_FALSE(f.findUser("nobody"));
    EXPECT_EQ(f.findUserById(1004)->login, "guest");
    EXPECT_FALSE(f.findUserById(101));

    const FixtureNode* form = f.findNode(101);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "Клиенты");
    EXPECT_EQ(form->parentId, 100.0);
    EXPECT_TRUE(form->content && form->translated);
    EXPECT_FALSE(form->metadata);
    const auto chain = f.ancestors(*form);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0]->id, 0);
    EXPECT_EQ(chain[1]->id, 100);
    EXPECT_TRUE(f.ancestors(*f.findNode(0)).empty());
    EXPECT_FALSE(f.findNode(5));
}

TEST(TestServerFixtures, LoginsCompareWithoutLetterCase)
{
    EXPECT_TRUE(sameLogin("Admin", "aDMIN"));
    EXPECT_TRUE(sameLogin(cp1251("ЁЖИК"), cp1251("ёжик")));
    EXPECT_FALSE(sameLogin("admin", "admin1"));
    EXPECT_FALSE(sameLogin(cp1251("Е"), cp1251("Ё")));
    EXPECT_FALSE(sameLogin("a_b", "a-b"));
}

TEST(TestServerFixtures, MistakesAreReportedWithTheirFile)
{
    const std::string record5 = hex("01 08") + f64le(5) + hex("04 01 61");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;
    };
    const Case cases[] = {
        {"key before section", {{"users.txt", "id = 1\n"}}, "a key before the first [login] section"},
        {"no password", {{"users.txt", "[a]\nid = 1\nhash = md5\n"}}, "needs id, hash and password"},
        {"bad hash", {{"users.txt", "[a]\nid = 1\nhash = sha1\npassword = x\n"}}, "hash must be md5 or sha256"},
        {"bad salt", {{"users.txt", "[a]\nid = 1\nhash = md5\npassword = x\nsalt = abcdef12\n"}},
         "must be 8 upper-case hex digits"},
        {"same login", {{"users.txt", "[Admin]\nid = 1\nhash = md5\npassword = x\n[admin]\nid = 2\nhash = md5\npassword = y\n"}},
         "repeats a login or an id"},
        {"same id", {{"users.txt", "[a]\nid = 1\nhash = md5\npassword = x\n[b]\nid = 1\nhash = md5\npassword = y\n"}},
         "repeats a login or an id"},
        {"unknown key", {{"users.txt", "[a]\nrole = admin\n"}}, "unknown key role"},
        {"login outside 1251", {{"users.txt", "[日本]\nid = 1\nhash = md5\npassword = x\n"}},
         "the login has no Windows-1251 form"},
        {"bad id", {{"users.txt", "[a]\nid = one\nhash = md5\npassword = x\n"}}, "not an integer id: one"},
        {"bad section", {{"users.txt", "[a\n"}}, "bad section line"},
        {"no equals", {{"users.txt", "[a]\nid 1\n"}}, "expected key = value"},
        {"other id", {{"nodes/6.info", record5}}, "the record must open with item 1 holding the node id"},
        {"truncated", {{"nodes/5.info", record5.substr(0, record5.size() - 1)}}, "tagged stream ends inside an item"},
        {"two records", {{"nodes/5.info", record5 + record5}}, "holds more than one record"},
        {"content only", {{"nodes/5.content", "x"}}, "node without an .info file"},
        {"unknown kind", {{"nodes/5.txt", "x"}}, "unknown node file kind txt"},
        {"no kind", {{"nodes/5", "x"}}, "node files are named ID.KIND"},
        {"bad node id", {{"nodes/abc.info", record5}}, "not an integer id: abc"},
        {"broken metadata", {{"nodes/5.info", record5}, {"nodes/5.metadata", hex("26 04 00")}},
         "tagged stream ends inside an item"},
        {"parent loop",
         {{"nodes/5.info", hex("01 08") + f64le(5) + hex("03 08") + f64le(6)},
          {"nodes/6.info", hex("01 08") + f64le(6) + hex("03 08") + f64le(5)}},
         "its parents form a loop"},
        {"bad version", {{"server.txt", "version = 5.2\n"}}, "version must be major.minor.build.channel"},
        {"server section", {{"server.txt", "[x]\n"}}, "server.txt has no sections"},
        {"server key", {{"server.txt", "port = 1\n"}}, "unknown key port"},
    };
    for (const Case& c : cases) {
        vuro_test::TempDir dir;
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        try {
            Fixtures::load(dir.path());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const FixtureError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(Fixtures::load("/nonexistent/fixtures"), FixtureError);
}

TEST(TestServerFixtures, EmptyFolderServesNothing)
{
    vuro_test::TempDir dir;
    const Fixtures f = Fixtures::load(dir.path());
    EXPECT_FALSE(f.findUser("admin"));
    EXPECT_FALSE(f.findNode(0));
    EXPECT_TRUE(f.messages().empty());
    EXPECT_EQ(f.settings().database, "demo");
}

} // namespace
} // namespace testserver_test
