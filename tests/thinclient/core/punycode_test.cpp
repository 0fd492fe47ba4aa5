#include "thinclient/core/punycode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adt/adt_string.h"
#include "adt/adt_unicode_string.h"
#include "core_test_util.h"
#include "support/temp_dir.h"

namespace {

using core_test::str;

std::string encodeUtf8(const char* utf8)
{
    adt::UnicodeString wide;
    wide.AssignUtf8(utf8);
    return str(core::punycodeEncode(wide));
}

// Expected values from RFC 3492 section 7.1 and Python's punycode codec
// (which, unlike this encoder, appends the delimiter to all-ASCII text).
TEST(Punycode, EncodesUtf16Text)
{
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"пример", "e1afmkfd"},
        {"рф", "p1ai"},
        {"испытание", "80akhbyknj4f"},
        {"ПРИМЕР", "h0afmkfd"},
        {"Ёлка", "wza8g3ad"},
        {"bücher", "bcher-kva"},
        {"München", "Mnchen-3ya"},
        {"3年B組金八先生", "3B-ww4c5e180e575a65lsy2b"},
        {"abc", "abc"},
        {"a-b", "a-b"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encoded, encodeUtf8(c.text)) << c.text;
}

TEST(Punycode, RfcSampleOfCodePoints)
{
    // RFC 3492 7.1 (A), Arabic (Egyptian).
    const uint32_t input[] = {0x0644, 0x064A, 0x0647, 0x0645, 0x0627, 0x0628, 0x062A, 0x0643, 0x0644,
                              0x0645, 0x0648, 0x0634, 0x0639, 0x0631, 0x0628, 0x064A, 0x061F};
    char output[64];
    uint32_t length = sizeof output;
    ASSERT_EQ(punycode_success, punycode_encode(17, input, &length, output));
    EXPECT_EQ("egbpdaj6bu4bxfgehfvwxn", std::string(output, length));
}

TEST(Punycode, ReportsOutputThatDoesNotFit)
{
    const uint32_t input[] = {0x043F, 0x0440, 0x0438, 0x043C, 0x0435, 0x0440};   // пример
    char output[8];
    uint32_t length = 4;
    EXPECT_EQ(punycode_big_output, punycode_encode(6, input, &length, output));
    length = 8;
    EXPECT_EQ(punycode_success, punycode_encode(6, input, &length, output));
    EXPECT_EQ("e1afmkfd", std::string(output, length));

    const uint32_t ascii[] = {'a', 'b', 'c'};
    length = 3;
    EXPECT_EQ(punycode_big_output, punycode_encode(3, ascii, &length, output));
}

TEST(Punycode, TextLongerThanTheOutputLimitGivesEmpty)
{
    std::wstring text(1100, L'я');
    EXPECT_EQ("", str(core::punycodeEncode(adt::UnicodeString(text.c_str()))));
    std::wstring ascii(1023, L'a');
    EXPECT_EQ(std::string(1023, 'a'), str(core::punycodeEncode(adt::UnicodeString(ascii.c_str()))));
}

class PunycodeFailure : public vuro_test::TempHomeTest {};

TEST_F(PunycodeFailure, ArithmeticOverflowFailsTheAssertion)
{
    const uint32_t input[] = {0x100, 0xFFFFFFFF};
    char output[64];
    uint32_t length = sizeof output;
    const std::string message = vuro_test::thrownText([&] { punycode_encode(2, input, &length, output); });
    EXPECT_TRUE(core_test::startsWith(message, "ASSERT: m - n <= (maxint - delta) / (h + 1)")) << message;
}

} // namespace
