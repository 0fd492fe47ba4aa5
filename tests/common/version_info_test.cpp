#include "common/version_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

namespace {

struct ParseCase {
    const char* text;
    uint32_t major, minor, build, channelNumber;
    const char* channel;
};

TEST(VersionInfo, ParseReadsNumbersAndChannel)
{
    const ParseCase cases[] = {
        {"6.123", 6, 0, 123, 0, "r"},
        {"5.2.34", 5, 2, 34, 0, "r"},
        {"6.1.20beta3", 6, 1, 20, 3, "beta"},
        {"6.1.20beta", 6, 1, 20, 0, "beta"},
        {"6.1.20.rc2", 6, 1, 20, 2, "rc"},
        {"7", 7, 0, 0, 0, "r"},
        {"7.", 7, 0, 0, 0, "r"},
        {"x6.0.12", 6, 0, 12, 0, "r"},
        {"client 6.1.2.3", 6, 1, 2, 0, "r"},
        {"no digits", 0, 0, 0, 0, "r"},
        {"", 0, 0, 0, 0, "r"},
        {"6.1-beta3", 6, 0, 1, 0, "r"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        core::VersionInfo v;
        v.major = v.minor = v.build = v.channelNumber = 99;
        v.channel.Assign("old");
        v.parse(c.text);
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.build, c.build);
        EXPECT_EQ(v.channelNumber, c.channelNumber);
        EXPECT_STREQ(v.channel.c_str(), c.channel);
    }
}

TEST(VersionInfo, ParseOfNullResetsToDefaults)
{
    core::VersionInfo v;
    v.parse("6.1.20beta3");
    v.parse(nullptr);
    EXPECT_EQ(v.major, 0u);
    EXPECT_EQ(v.minor, 0u);
    EXPECT_EQ(v.build, 0u);
    EXPECT_EQ(v.channelNumber, 0u);
    EXPECT_STREQ(v.channel.c_str(), core::DEFAULT_CHANNEL);
}

TEST(VersionInfo, ParseOfAHugeNumberDoesNotOverflowIntoUndefinedBehaviour)
{
    core::VersionInfo v;
    v.parse("99999999999999999999.1.2");
    EXPECT_EQ(v.minor, 1u);
    EXPECT_EQ(v.build, 2u);
}

struct SplitCase {
    const char* text;
    bool result;
    const char* prefix;
    const char* number;
    const char* suffix;
};

TEST(VersionInfo, SplitCutsRoundTheNumber)
{
    const SplitCase cases[] = {
        {"client-6.1.20.zip", true, "client-", "6.1.20", ".zip"},
        {"6.1.20", false, "", "6.1.20", ""},
        {"pkg_5.4.tar.gz", true, "pkg_", "5.4", ".tar.gz"},
        {"a7b", true, "a", "7", "b"},
        {"v1.2.3.4.bin", true, "v", "1.2.3", ".4.bin"},
        {"x6.zip", true, "x", "6", ".zip"},
        {"u6._7z", true, "u", "6._7", "z"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        adt::LongString prefix, number, suffix;
        EXPECT_EQ(core::VersionInfo::split(c.text, prefix, number, suffix), c.result);
        EXPECT_STREQ(prefix.c_str(), c.prefix);
        EXPECT_STREQ(number.c_str(), c.number);
        EXPECT_STREQ(suffix.c_str(), c.suffix);
    }
}

TEST(VersionInfo, SplitWithoutDigitsLeavesTheOutputsAlone)
{
    for (const char* text : {static_cast<const char*>(nullptr), "", "letters.zip"}) {
        adt::LongString prefix("p"), number("n"), suffix("s");
        EXPECT_FALSE(core::VersionInfo::split(text, prefix, number, suffix));
        EXPECT_STREQ(prefix.c_str(), "p");
        EXPECT_STREQ(number.c_str(), "n");
        EXPECT_STREQ(suffix.c_str(), "s");
    }
}

TEST(VersionInfo, CommitTextsHaveTheirFixedForms)
{
    const std::string commit = core::VersionInfo::commit_string();
    EXPECT_TRUE(std::regex_match(commit, std::regex("[0-9a-f]{40}"))) << commit;
    const std::string date = core::VersionInfo::commit_date();
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4})"))) << date;
}

} // namespace
