// The script object "Text": code pages, Base64 and hexadecimal between script
// strings and binary objects. Expected bytes are written out by hand.
#include <gtest/gtest.h>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/pkg_text.h"

namespace {

class PkgTextTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgText(ctx);
    }
};

struct Case {
    const char* code;
    const char* expected;
};

TEST_F(PkgTextTest, ScriptCases)
{
    const Case cases[] = {
        // Encodings: the bytes as hexadecimal.
        {"Text.binaryToHexString(Text.stringToBinary('Привет', 'cp866'))", "8fe0a8a2a5e2"},
        {"Text.binaryToHexString(Text.stringToBinary('ЁёАяПр', 'CP866'))", "a8b880ef8fe0"},
        {"Text.binaryToHexString(Text.stringToBinary('abc'))", "616263"},
        {"Text.binaryToHexString(Text.stringToBinary('Яa', 'windows-1251'))", "df61"},
        {"Text.binaryToHexString(Text.stringToBinary('я', 'utf-16'))", "4f04"},
        {"Text.binaryToHexString(Text.stringToBinary('aя', 'UTF16'))", "61004f04"},
        {"Text.binaryToHexString(Text.stringToBinary('я', 'utf8'))", "d18f"},
        {"Text.binaryToHexString(Text.stringToBinary(12.5, ''))", "31322e35"},
        // Decodings.
        {"Text.binaryToString(Text.hexStringToBinary('8fe0a8a2a5e2'), 'CP866')", "Привет"},
        {"Text.binaryToString(Text.hexStringToBinary('cff0e8e2e5f2'))", "Привет"},
        {"Text.binaryToString(Text.hexStringToBinary('61004f04'), 'utf-16')", "aя"},
        {"Text.binaryToString(Text.hexStringToBinary('61004f0462'), 'utf-16')", "aя"},
        {"Text.binaryToString(Text.hexStringToBinary('d18f'), 'UTF-8')", "я"},
        // Hexadecimal: other characters skipped, a lone last digit dropped.
        {"Text.binaryToHexString(Text.hexStringToBinary('0A:ff-1'))", "0aff"},
        {"Text.binaryToHexString(Text.hexStringToBinary('abc'))", "ab"},
        {"Text.binaryToHexString(Text.hexStringToBinary('00FF'))", "00ff"},
        {"Text.binaryToHexString(Text.hexStringToBinary(''))", ""},
        // Base64.
        {"Text.binaryToBase64(Text.stringToBinary('abcd'))", "YWJjZA=="},
        {"Text.binaryToString(Text.base64ToBinary('YW\\nJj ZA=='))", "abcd"},
        // Not a binary object: undefined, no error.
        {"typeof Text.binaryToBase64(5)", "undefined"},
        {"typeof Text.binaryToHexString('00')", "undefined"},
        {"typeof Text.binaryToString({}, 'koi8-r')", "undefined"},
        // Unknown names fail even for empty bytes.
        {"Text.binaryToString(Text.hexStringToBinary(''), 'koi8-r')", "error: Unknown code page koi8-r"},
        {"Text.stringToBinary('a', 'KOI8')", "error: Unknown code page KOI8"},
        // New binary objects start at position 0.
        {"Text.stringToBinary('abc').pos", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST(PkgTextNative, CodePageNamesAndNativeDecode)
{
    EXPECT_EQ(getCodePage(""), 1251);
    EXPECT_EQ(getCodePage("Windows-1251"), 1251);
    EXPECT_EQ(getCodePage("cp866"), 866);
    EXPECT_EQ(getCodePage("Utf8"), 65001);
    EXPECT_EQ(getCodePage("utf-16"), 1200);
    EXPECT_EQ(vuro_test::thrownText([] { getCodePage("latin1"); }), "Unknown code page latin1");

    adt::MemoryBuffer bytes;
    const uint8_t raw[] = {0xE0, 0x00, 0xE0};
    bytes.Assign(raw, sizeof raw);
    adt::LongString out;
    // CP866 shifting stops at the first zero byte: the last byte stays a
    // Windows-1251 "а".
    binaryToString(bytes, "cp866", out);
    EXPECT_EQ(std::string(out.c_str(), out.Length()), std::string("\xD1\x80\0\xD0\xB0", 5));
}

TEST_F(PkgTextTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgText(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
