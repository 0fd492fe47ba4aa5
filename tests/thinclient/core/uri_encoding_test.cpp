#include "thinclient/core/uri_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_string.h"
#include "core_test_util.h"

namespace {

using core_test::str;

std::string encode(const std::string& s) { return str(core::uriEncode(s.data(), int(s.size()))); }
std::string decode(const std::string& s) { return str(core::uriDecode(s.data(), int(s.size()))); }

TEST(UriEncode, KeepsUnreservedBytesAndEscapesTheRest)
{
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {" ", "%20"},
        {"az-AZ_09.~/", "az-AZ_09.~/"},
        {"a+b=c&d?e#f%", "a%2Bb%3Dc%26d%3Fe%23f%25"},
        {"привет", "%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encoded, encode(c.text)) << c.text;
    EXPECT_EQ("ab", str(core::uriEncode("abc", 2)));
    EXPECT_EQ("", str(core::uriEncode(nullptr, 3)));
    EXPECT_EQ("", str(core::uriEncode("abc", -1)));
}

TEST(UriDecode, TurnsEscapesAndPlusSignsBackIntoBytes)
{
    struct Case {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"%20", " "},
        {"a+b", "a b"},
        {"%D0%BF%d1%80", "пр"},
        {"%4a%4A", "JJ"},
        {"%G1", "\x01"},                   // a non-hex digit counts as 0
        {"%zz", std::string("\0", 1)},
        {"100%25", "100%"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decoded, decode(c.text)) << c.text;
}

TEST(UriDecode, CutEscapeThrows)
{
    for (const std::string text : {"abc%4", "abc%", "%"}) {
        EXPECT_EQ("uriDecode: unexpected end of stream", vuro_test::thrownText([&] { decode(text); })) << text;
    }
    // The length given, not the terminator, ends the text.
    EXPECT_EQ("uriDecode: unexpected end of stream", vuro_test::thrownText([] { core::uriDecode("%41", 2); }));
}

TEST(UrlEncode, EncodesHostLabelsPathAndQuery)
{
    struct Case {
        std::string url;
        std::string encoded;
    } cases[] = {
        {"https://пример.рф/путь?q=да нет&x=1+2",
         "https://xn--e1afmkfd.xn--p1ai/%D0%BF%D1%83%D1%82%D1%8C?q=%D0%B4%D0%B0+%D0%BD%D0%B5%D1%82&x=1+2"},
        {"http://www.пример.com/a b", "http://www.xn--e1afmkfd.com/a%20b"},
        {"http://example.com", "http://example.com"},
        {"ftp://files.example.com/pub/файл.txt", "ftp://files.example.com/pub/%D1%84%D0%B0%D0%B9%D0%BB.txt"},
        {"http://a..b/", "http://a.b/"},
        {"http://host:8080/x", "http://host:8080/x"},
        {"https://host?a=b", "https://host?a=b"},
        {"https://host/?", "https://host/?"},
    };
    for (const Case& c : cases) {
        adt::LongString url(c.url.c_str());
        core::urlEncode(url);
        EXPECT_EQ(c.encoded, str(url)) << c.url;
    }
}

TEST(UrlEncode, LeavesOtherUrlsAsTheyAre)
{
    for (const char* text : {"", "HTTP://пример.рф/", "mailto:кто@пример.рф", "file:///tmp/a b", "http://",
                             "http://../x", "https:/пример"}) {
        adt::LongString url(text);
        const char* before = url.c_str();
        core::urlEncode(url);
        EXPECT_EQ(text, str(url));
        EXPECT_EQ(before, url.c_str()) << text;
    }
}

} // namespace
