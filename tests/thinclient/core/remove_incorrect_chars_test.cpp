#include "thinclient/core/remove_incorrect_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cleaned(const std::string& input)
{
    adt::LongString text(input.data(), int(input.size()));
    core::removeIncorrectChars(text);
    EXPECT_EQ(text.c_str()[text.Length()], '\0');
    return std::string(text.c_str(), size_t(text.Length()));
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(RemoveIncorrectChars, LineBreaksBecomeSingleLineFeeds)
{
    const Case cases[] = {
        {"empty", "", ""},
        {"crlf, letter, two lone cr", "\r\na\r\r", "\na\n\n"},
        {"lone cr between letters", "a\rb", "a\nb"},
        {"lone cr only", "\r", "\n"},
        {"line feed stays", "a\nb\n", "a\nb\n"},
        {"lf cr is two breaks", "\n\r", "\n\n"},
        {"cr cr lf", "\r\r\n", "\n\n"},
        {"crlf pairs", "\r\n\r\n", "\n\n"},
        {"no breaks", "plain text", "plain text"},
        {"two-byte letters", "\xD0\xB9\r\n\xD1\x8F\r", "\xD0\xB9\n\xD1\x8F\n"},
        {"four-byte character", "\xF0\x9F\x98\x80\r\n", "\xF0\x9F\x98\x80\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleaned(c.input), c.expected);
    }
}

// The walk goes by the length a lead byte announces, not by what follows it.
TEST(RemoveIncorrectChars, WalksByTheAnnouncedSequenceLength)
{
    const Case cases[] = {
        {"cr swallowed by a three-byte lead", "\xE2\r\n\r", "\xE2\r\n\n"},
        {"two-byte lead takes the cr", "\xC3\r\r", "\xC3\r\n"},
        {"five-byte lead", std::string("\xF8\r\r\r\r\r", 6), std::string("\xF8\r\r\r\r\n", 6)},
        {"six-byte lead", std::string("\xFC\r\r\r\r\r\r", 7), std::string("\xFC\r\r\r\r\r\n", 7)},
        {"sequence cut at the end", "a\xF0\r", "a\xF0\r"},
        {"continuation byte counts alone", "\x80\r\xBF\r", "\x80\n\xBF\n"},
        {"fe and ff count alone", "\xFE\r\xFF\r\n", "\xFE\n\xFF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleaned(c.input), c.expected);
    }
}

TEST(RemoveIncorrectChars, ZeroByteEndsTheWalk)
{
    EXPECT_EQ(cleaned(std::string("a\r\n\0b\r\n", 7)), std::string("a\n\0b\r\n", 6));
    EXPECT_EQ(cleaned(std::string("\0\r", 2)), std::string("\0\r", 2));
    // Inside an announced sequence a zero byte is part of the character.
    EXPECT_EQ(cleaned(std::string("\xC3\0\r", 3)), std::string("\xC3\0\n", 3));
}

TEST(RemoveIncorrectChars, SharedTextIsCopiedFirst)
{
    adt::LongString original("a\r\nb");
    adt::LongString copy = original;
    core::removeIncorrectChars(copy);
    EXPECT_STREQ(copy.c_str(), "a\nb");
    EXPECT_STREQ(original.c_str(), "a\r\nb");
}

} // namespace
