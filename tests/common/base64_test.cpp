#include "common/base64.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "support/assert_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

// Expected texts and bytes come from python3's base64 module.

namespace {

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), s.Length());
}

std::string contents(const adt::MemoryBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

std::string encode(const std::string& bytes)
{
    adt::MemoryBuffer in;
    in.Assign(bytes.data(), bytes.size());
    adt::LongString out;
    EncodeBase64(in, out);
    return str(out);
}

std::string decode(const std::string& text)
{
    adt::MemoryBuffer out;
    DecodeBase64(text.data(), static_cast<int>(text.size()), out);
    return contents(out);
}

// The bytes (11 + 37 * i) mod 256, i = 0, 1, ...
std::string pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>((11 + 37 * i) & 255);
    return s;
}

MATCHER_P(IsAssertOf, text, "")
{
    return arg.rfind(std::string("ASSERT: ") + text + " ", 0) == 0;
}

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const std::string pattern100Text =
    "CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+02f4j"
    "SG2St9wBJktwlbrfBClOc5i94gcsUXabwOUKL1R5nsPoDTJXfKHG6xA1Wg==";

TEST(Base64, Encode)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"abcde", "YWJjZGU="},
        {"abcdef", "YWJjZGVm"},
        {std::string("\x00", 1), "AA=="},
        {std::string("\x00\x00", 2), "AAA="},
        {"\xff\xfe\xfd", "//79"},
        {"\xfb\xff", "+/8="},
        {"\xfb\xef\xbe", "++++"},
        {std::string("\x00\x10\x83\x10Q\x87 \x92\x8b" "0\xd3\x8f" "A\x14\x93QU\x97" "a\x96\x9bq\xd7\x9f\x82\x18\xa3"
                     "\x92Y\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3]\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                     48),
         alphabet},
        {pattern(20), "CzBVep/E6Q4zWH2ix+wRNluApco="},
        {pattern(21), "CzBVep/E6Q4zWH2ix+wRNluApcrv"},
        {pattern(22), "CzBVep/E6Q4zWH2ix+wRNluApcrvFA=="},
        {pattern(100), pattern100Text},
        {"Man is distinguished, not only by his reason, but by this singular passion",
         "TWFuIGlzIGRpc3Rpbmd1aXNoZWQsIG5vdCBvbmx5IGJ5IGhpcyByZWFzb24sIGJ1dCBieSB0aGlzIHNpbmd1bGFyIHBhc3Npb24="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, encode(c.bytes)) << "input of " << c.bytes.size() << " bytes";
}

TEST(Base64, EncodeReplacesTheText)
{
    adt::MemoryBuffer in;
    in.Assign("abc", 3);
    adt::LongString out("previous text");
    EncodeBase64(in, out);
    EXPECT_EQ("YWJj", str(out));

    adt::MemoryBuffer empty;
    EncodeBase64(empty, out);
    EXPECT_EQ(0, out.Length());
}

TEST(Base64, EncodeRejectsInputTooBigForTheText)
{
    // Caller memory claiming a huge capacity gives a huge size without
    // allocating; the check comes before any byte is read.
    uint8_t byte = 0;
    adt::ExternalBuffer in(&byte, uint64_t(1) << 33);
    for (uint64_t size : {uint64_t(1610612734), uint64_t(4294967295u), uint64_t(4294967296u)}) {
        in.SetSize(size);
        adt::LongString out("kept");
        EXPECT_EQ("EncodeBase64: too big input buffer", vuro_test::thrownText([&] { EncodeBase64(in, out); })) << size;
        EXPECT_EQ("kept", str(out));
    }
    in.SetSize(0);
}

TEST(Base64, Decode)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"YWJj", "abc"},
        {"YW Jj", "abc"},
        {"YWJj\n", "abc"},
        {"YWJj\r\n", "abc"},
        {"YW*Jj", "abc"},
        {"\tYWJj ", "abc"},
        {"YQ==", "a"},
        {"YQ", "a"},
        {"YWI=", "ab"},
        {"YWJ", "ab"},
        {"Y", ""},
        {"====", ""},
        {"YWJjZ", "abc"},   // six bits left over are dropped
        {"YWJjZA", "abcd"},
        {"=YWJj", "abc"},
        {"YQ==YWJj", std::string("a\x06\x16&", 4)}, // padding inside does not realign the bits
        {std::string("YW\0Jj", 5), "abc"},
        {"-_YW_Jj-", "abc"}, // the URL-safe alphabet is not this one
        {"\xc0YW\x80Jj\xff", "abc"},
        {"//79", "\xff\xfe\xfd"},
        {"+/8", "\xfb\xff"},
        {alphabet,
         std::string("\x00\x10\x83\x10Q\x87 \x92\x8b" "0\xd3\x8f" "A\x14\x93QU\x97" "a\x96\x9bq\xd7\x9f\x82\x18\xa3"
                     "\x92Y\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3]\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                     48)},
        {"TWFuIGlz*IGRpc3Rpbmd1aXNoZWQs IG5vdCBvbmx5", "Man is distinguished, not only"},
        {pattern100Text, pattern(100)},
        // python's base64.encodebytes: lines of 76 characters
        {"CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+02f4j\n"
         "SG2St9wBJktwlbrfBClOc5i94gcsUXabwOUKL1R5nsPoDTJXfKHG6xA1Wg==\n",
         pattern(100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, decode(c.text)) << "text \"" << c.text << "\"";
}

TEST(Base64, DecodeReadsExactlyLenCharacters)
{
    adt::MemoryBuffer out;
    DecodeBase64("YWJjZGVm", 4, out);
    EXPECT_EQ("abc", contents(out));
    DecodeBase64("YWJj", 0, out);
    EXPECT_EQ("", contents(out));
    DecodeBase64("YWJj", -5, out);
    EXPECT_EQ("", contents(out));
    DecodeBase64(nullptr, 0, out);
    EXPECT_EQ("", contents(out));
}

TEST(Base64, DecodeReplacesContentsAndReservesRoom)
{
    adt::MemoryBuffer out;
    out.Assign("previous contents", 17);
    DecodeBase64("YWJj", 4, out);
    EXPECT_EQ("abc", contents(out));

    adt::MemoryBuffer fresh;
    DecodeBase64("Y W J j Z A", 11, fresh);
    EXPECT_EQ("abcd", contents(fresh));
    EXPECT_EQ(9u, fresh.AllocSize()); // (11 + 3) / 4 * 3

    // Short output stays in the inline bytes of a temporary buffer.
    adt::TempBuffer temp;
    DecodeBase64(pattern100Text.data(), static_cast<int>(pattern100Text.size()), temp);
    EXPECT_FALSE(temp.IsOwned());
    EXPECT_EQ(pattern(100), contents(temp));
}

TEST(Base64, RoundTripOfEveryLengthUpTo1000)
{
    std::mt19937 random(20240613);
    for (size_t n = 0; n <= 1000; ++n) {
        std::string bytes;
        for (size_t i = 0; i < n; ++i)
            bytes += static_cast<char>(random());
        std::string text = encode(bytes);
        ASSERT_EQ(4 * ((n + 2) / 3), text.size()) << n;
        ASSERT_EQ(bytes, decode(text)) << n;
    }
}

TEST(Base64, StrayCharactersAnywhereInALongTextAreSkipped)
{
    const std::string bytes = pattern(300);
    const std::string text = encode(bytes);
    for (size_t at = 0; at <= text.size(); ++at) {
        for (char stray : {'\n', '=', '\0'}) {
            std::string noisy = text;
            noisy.insert(at, 1, stray);
            ASSERT_EQ(bytes, decode(noisy)) << "at " << at << " stray " << int(stray);
        }
    }
}

TEST(Base64, Tables)
{
    for (unsigned i = 0; i < 64; ++i) {
        EXPECT_EQ(alphabet[i], Base64Map(i));
        EXPECT_EQ(i, Base64RevMap(static_cast<unsigned char>(alphabet[i])));
    }
    int outside = 0;
    for (unsigned c = 0; c < 256; ++c)
        outside += Base64RevMap(c) == 255;
    EXPECT_EQ(192, outside);
    EXPECT_EQ(255, Base64RevMap('='));
    EXPECT_EQ(255, Base64RevMap(0));

    EXPECT_THAT(vuro_test::thrownText([] { Base64Map(64); }), IsAssertOf("index<sizeof(base64Map)"));
    EXPECT_THAT(vuro_test::thrownText([] { Base64RevMap(256); }), IsAssertOf("index<sizeof(base64RevMap)"));

    // Where failed checks only log, out-of-range indexes still read nothing outside the tables.
    ::testing::internal::CaptureStderr();
    {
        adt::NoThrowScope quiet;
        EXPECT_EQ('=', Base64Map(1000000));
        EXPECT_EQ(255, Base64RevMap(1000000));
    }
    ::testing::internal::GetCapturedStderr();
}

} // namespace
