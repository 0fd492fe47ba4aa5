#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/assert_text.h"

namespace {

using common::IniFile;
using common::IniOptions;
using common::IniParam;
using common::IniSection;

std::string str(adt::StringView v)
{
    return std::string(v.data() ? v.data() : "", v.size());
}

// Every readNext step written as one line: "S name", "P key=value|raw", "B", "E".
std::string walk(const char* text, IniOptions options = {})
{
    IniFile ini(text, options);
    std::string out;
    for (;;) {
        int r = ini.readNext();
        if (r == IniFile::EndOfText)
            return out + "E";
        if (r == IniFile::BrokenSection)
            out += "B;";
        else if (r == IniFile::Section)
            out += "S " + std::string(ini.section.c_str()) + ";";
        else
            out += "P " + std::string(ini.key.c_str()) + "=" + ini.value.c_str() + "|" + str(ini.rawValue) + ";";
    }
}

TEST(IniFileReader, SectionsPairsAndComments)
{
    const IniOptions slash{'=', true};
    static const struct {
        const char* text;
        bool slashComments;
        const char* steps;
    } rows[] = {
        {"a = 1 # note", false, "P a=1|1 # note;E"},
        {"[server]\nname=main\n", false, "S server;P name=main|main;E"},
        {"[ Server ] tail\n", false, "S Server;E"},
        {"[]\nk=v", false, "S ;P k=v|v;E"},
        {"note = a // b", true, "P note=a|a // b;E"},
        {"note = a // b", false, "P note=a // b|a // b;E"},
        {"# whole line\n  # indented comment\n\n   \nx=1", false, "P x=1|1;E"},
        {"  #abc\n", false, "P #abc=|;E"},
        {"color = #FF8000 # orange", false, "P color=#FF8000|#FF8000 # orange;E"},
        {"#key=1\n", false, "E"},
        {"key", false, "P key=|;E"},
        {" = value", false, "P =value|value;E"},
        {"key=", false, "P key=|;E"},
        {"key= # only a comment", false, "P key=|# only a comment;E"},
        {"a=b=c", false, "P a=b=c|b=c;E"},
        {"[open\nk=v", false, "B;P k=v|v;E"},
        {"[\nk=v", false, "B;P k=v|v;E"},
        {"a=1\rb=2\rc=3", false, "P a=1|1;P b=2|2;P c=3|3;E"},
        {"a=1\r\nb=2\r\n", false, "P a=1|1;P b=2|2;E"},
        {"url = http://host/x", true, "P url=http:|http://host/x;E"},
        {"end=1 #", false, "P end=1|1 #;E"},
        {"", false, "E"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.steps, walk(row.text, row.slashComments ? slash : IniOptions{})) << row.text;
}

TEST(IniFileReader, OtherSeparator)
{
    EXPECT_EQ("P key=a=b|a=b;E", walk("key:a=b", IniOptions{':', false}));
}

TEST(IniFileReader, LoadLineSplitsTextAndCommentAndCountsLineFeeds)
{
    IniFile ini("  x = 1 # c\r\n#all\rlast", {});
    EXPECT_EQ(13u, ini.loadLine());
    EXPECT_EQ("  x = 1 ", str(ini.lineText));
    EXPECT_EQ("# c", str(ini.comment));
    EXPECT_EQ(1u, ini.line);
    EXPECT_EQ(5u, ini.loadLine());
    EXPECT_EQ("", str(ini.lineText));
    EXPECT_EQ("#all", str(ini.comment));
    EXPECT_EQ(1u, ini.line);
    EXPECT_EQ(4u, ini.loadLine());
    EXPECT_EQ("last", str(ini.lineText));
    EXPECT_EQ(0u, ini.loadLine());
}

TEST(IniFileReader, SetValueTrims)
{
    adt::LongString target("old");
    IniFile::setValue(target, "  padded  ");
    EXPECT_STREQ("padded", target.c_str());
    IniFile::setValue(target, adt::StringView());
    EXPECT_STREQ("", target.c_str());
}

struct Settings {
    int32_t size = 10;
    int32_t flag = 7;
    uint32_t color = 0x11223300;
    adt::LongString name = "builtin";
    adt::LongString raw = "builtin";
};

std::vector<IniSection> tablesFor(Settings& s)
{
    return {
        {"Server",
         {
             {"name", common::IniString, nullptr, nullptr, &s.name, "Имя сервера"},
             {"size", common::IniInt, &s.size, nullptr, nullptr, "Размер"},
             {"flag", common::IniBool, &s.flag, nullptr, nullptr, "Признак"},
             {"color", common::IniColor, nullptr, &s.color, nullptr, "Цвет"},
             {"raw", common::IniRawString, nullptr, nullptr, &s.raw, "Строка как есть"},
             {"skipped", common::IniInt, nullptr, nullptr, nullptr, "Без переменной"},
         },
         "Сервер"},
        {"Other", {}, "Прочее"},
    };
}

Settings parsed(const char* text, IniOptions options = {})
{
    Settings s;
    IniFile ini(text, options);
    ini.parse(tablesFor(s));
    return s;
}

TEST(IniFileParse, IntegersTakeLeadingDigits)
{
    static const struct {
        const char* value;
        int32_t stored;
    } rows[] = {
        {"12", 12},       {"12px", 12},     {"-3", -3},       {"+4", 4},
        {"px", 10},       {"", 10},         {"default", 10},  {"DEFAULT", 10},
        {"99999999999", 10}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.stored, parsed(("[server]\nsize=" + std::string(row.value)).c_str()).size) << row.value;
}

TEST(IniFileParse, BooleansAreWordsOrNonNegativeNumbers)
{
    static const struct {
        const char* value;
        int32_t stored;
    } rows[] = {
        {"TRUE", 1}, {"false", 0}, {"2", 2}, {"3x", 3}, {"-1", 7}, {"yes", 7}, {"Default", 7},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.stored, parsed(("[server]\nflag=" + std::string(row.value)).c_str()).flag) << row.value;
}

TEST(IniFileParse, ColorsAreShiftedIntoTheToolkitForm)
{
    static const struct {
        const char* value;
        uint32_t stored;
    } rows[] = {
        {"#FF8000", 0xFF800000},  {"ff8000", 0xFF800000}, {"#0000ff # blue", 0x0000FF00},
        {"default", 0x11223300},  {"#GG0000", 0x11223300}, {"#FF800000", 0x11223300},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.stored, parsed(("[server]\ncolor=" + std::string(row.value)).c_str()).color) << row.value;
}

// The theme reads colours by its own rule; the same rows above stay as they
// are for every other reader.
TEST(IniFileParse, ColorsByTheThemesRuleWhenAsked)
{
    static const struct {
        const char* value;
        uint32_t stored;
    } rows[] = {
        {"#FF8000", 0xFF800000}, {"#0000ff # blue", 0x0000FF00}, {"default", 0x11223300},
        {"#GG0000", 0x00000000}, {"#FF800000", 0x80000000},     {"abc", 0x000ABC00},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.stored,
                  parsed(("[server]\ncolor=" + std::string(row.value)).c_str(), IniOptions{'=', false, true}).color)
            << row.value;
}

TEST(IniFileParse, NamesMatchWithoutCaseAndStringsKeepOrTakeComments)
{
    Settings s = parsed("[SERVER]\nNAME = main # the first\nRaw = a // b # c\n", IniOptions{'=', true});
    EXPECT_STREQ("main", s.name.c_str());
    EXPECT_STREQ("a // b # c", s.raw.c_str());
    Settings kept = parsed("[server]\nname=default\nraw=\n");
    EXPECT_STREQ("builtin", kept.name.c_str());
    EXPECT_STREQ("builtin", kept.raw.c_str());
}

TEST(IniFileParse, UnknownNamesAreLoggedAndSkipped)
{
    vuro_test::LogCapture log;
    Settings s = parsed("orphan=1\n[nowhere]\nsize=5\n[server]\nsize=6\nbogus=1\nskipped=3\n");
    EXPECT_EQ(6, s.size);
    EXPECT_TRUE(log.contains(adt::LogWarning, "int param orphan not found")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "int section nowhere not found")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "int param size not found")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "int param bogus not found")) << log.text();
    EXPECT_FALSE(log.contains("skipped")) << log.text();
}

TEST(IniFileParse, BrokenSectionHeaderEndsTheParse)
{
    Settings s = parsed("[server]\nsize=1\n[broken\nsize=2\n[server]\nsize=3\n");
    EXPECT_EQ(1, s.size);
}

class IniFileLoad : public vuro_test::TempDirTest {};

TEST_F(IniFileLoad, ReadsAWholeFileWithCrLineEnds)
{
    std::string text = "[server]\rname=from file\rsize=42px\r";
    for (int i = 0; i < 5000; ++i)
        text += "# filler line to go past one read\r";
    text += "flag=true\r";
    std::string path = _dir.write("system.ini", text);
    Settings s;
    IniFile ini;
    EXPECT_TRUE(ini.isEmpty());
    ini.loadFromFile(path.c_str());
    EXPECT_FALSE(ini.isEmpty());
    ini.parse(tablesFor(s));
    EXPECT_STREQ("from file", s.name.c_str());
    EXPECT_EQ(42, s.size);
    EXPECT_EQ(1, s.flag);
    EXPECT_EQ(0u, ini.line);
}

TEST_F(IniFileLoad, MissingFileThrowsWithThePath)
{
    IniFile ini;
    std::string path = file("absent.ini");
    const std::string text = vuro_test::thrownText<adt::LastError>([&] { ini.loadFromFile(path.c_str()); });
    EXPECT_NE(std::string::npos, text.find(path)) << text;
    EXPECT_TRUE(ini.isEmpty());
}

} // namespace
