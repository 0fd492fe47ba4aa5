#include "thinclient/core/date_time_format.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_writer.h"
#include "fake_row.h"
#include "support/assert_text.h"
#include "support/fake_clock.h"

using core::DateTimeFormat;

namespace {

// Day numbers since 1899-12-30, worked out apart from the code under test.
constexpr double kJan5th2024 = 45296;
constexpr double kNov20th2024 = 45616;
constexpr double kMar5th2026 = 46086;
constexpr double kFeb1st2024 = 45323;
constexpr double kJan1st2076 = 64285;
constexpr double kJan1st1977 = 28126;
constexpr double kJan1st2026 = 46023;
constexpr double kJul25th2024 = 45498;
constexpr double kYear1 = -693593;

constexpr double hms(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

adt::MemoryBuffer settings(std::initializer_list<int> flags)
{
    adt::MemoryTaggedWriter writer;
    for (int tag : flags)
        writer.PutFlag(adt::Tag(tag));
    writer.PutInt32(200, 5);
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    return out;
}

std::string shown(int id, double value, std::initializer_list<int> flags = {})
{
    DateTimeFormat f(id, settings(flags));
    return f.toString(value).c_str();
}

std::string errorOf(int id, const char* text)
{
    DateTimeFormat f(id);
    dm::DefaultValue value;
    try {
        f.fromString(adt::LongString(text), value);
    } catch (const adt::Exception& e) {
        return e.what();
    }
    return "no throw";
}

dm::DefaultValue readValue(int id, const char* text, double base = 0)
{
    DateTimeFormat f(id);
    dm::DefaultValue value;
    value.number = base;
    f.fromString(adt::LongString(text), value);
    return value;
}

class DateTimeFormatReading : public ::testing::Test {
protected:
    DateTimeFormatReading() { clock.setLocal(2026, 3, 15, 10, 30); }
    vuro_test::FakeClock clock;
};

} // namespace

TEST(DateTimeFormat, ShowsThePatternOfEachIdentifier)
{
    const double t = kNov20th2024 + hms(7, 5, 9);
    const struct {
        int id;
        double value;
        const char* expected;
    } cases[] = {
        {401, t, "20.11.2024"},
        {402, t, "11.2024"},
        {403, t, "2024"},
        {404, t, "07:05"},
        {405, t, "07:05:09"},
        {406, t, "20.11.2024 07:05"},
        {407, t, "07"},
        {408, t, "20"},
        {409, t, "20.11"},
        {410, t, "20.11.2024 07:05:09"},
        {411, t, "IV кв. 2024"},
        {412, t, "2024.11.20"},
        {413, kJan5th2024, "01"},
        {451, kJan5th2024, "5 января 2024 г."},
        {452, kJan5th2024, "январь 2024"},
        {453, kJan5th2024, "5 января"},
        {454, kNov20th2024, "ноябрь"},
        {455, kNov20th2024, "II декада: ноябрь"},
        {455, kJan5th2024, "I декада: январь"},
        {455, kJul25th2024, "III декада: июль"},
        {456, kNov20th2024, "II полугодие: 2024"},
        {456, kJan5th2024, "I полугодие: 2024"},
        {457, kJul25th2024, "III декада"},
        {458, kJul25th2024, "III кв."},
        {459, kJul25th2024, "II полугодие"},
        {420, t, ""},
        {401, 0, ""},
        {401, 0.99, ""},
        {413, -0.5, ""},
        {406, 0, "30.12.1899 00:00"},
        {404, 0, "00:00"},
        {401, kYear1, "01.01.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(shown(c.id, c.value), c.expected);
    }
}

TEST(DateTimeFormat, SettingsChangeMonthCaseAndSuffixes)
{
    EXPECT_EQ(shown(452, kJan5th2024, {65}), "январе 2024");
    EXPECT_EQ(shown(452, kJan5th2024, {52}), "января 2024");
    EXPECT_EQ(shown(454, kFeb1st2024, {65}), "феврале");
    EXPECT_EQ(shown(455, kFeb1st2024, {52}), "I декада: февраля");
    // The other formats keep the genitive whatever the setting.
    EXPECT_EQ(shown(453, kJan5th2024, {65}), "5 января");
    EXPECT_EQ(shown(451, kJan5th2024, {66}), "5 января 2024");
    EXPECT_EQ(shown(413, kJan5th2024, {67}), "1");

    DateTimeFormat f(452);
    f.monthCase = 3;
    EXPECT_STREQ(f.toString(kJan5th2024).c_str(), " 2024");
    EXPECT_STREQ(f.getMonthName(13).c_str(), "декабря");
}

TEST(DateTimeFormat, WordTables)
{
    const char* quarters[] = {"I кв.", "I кв.", "I кв.", "II кв.", "II кв.", "II кв.",
                              "III кв.", "III кв.", "III кв.", "IV кв.", "IV кв.", "IV кв."};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_STREQ(DateTimeFormat::getQuarterString(month).c_str(), quarters[month - 1]);
        EXPECT_STREQ(DateTimeFormat::getHalhYearString(month).c_str(), month <= 6 ? "I полугодие" : "II полугодие");
    }
    EXPECT_STREQ(DateTimeFormat::getTenDayString(10).c_str(), "I декада");
    EXPECT_STREQ(DateTimeFormat::getTenDayString(11).c_str(), "II декада");
    EXPECT_STREQ(DateTimeFormat::getTenDayString(20).c_str(), "II декада");
    EXPECT_STREQ(DateTimeFormat::getTenDayString(21).c_str(), "III декада");
    const char* genitive[] = {"января", "февраля", "марта", "апреля", "мая", "июня",
                              "июля", "августа", "сентября", "октября", "ноября", "декабря"};
    const char* nominative[] = {"январь", "февраль", "март", "апрель", "май", "июнь",
                                "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"};
    const char* prepositional[] = {"январе", "феврале", "марте", "апреле", "мае", "июне",
                                   "июле", "августе", "сентябре", "октябре", "ноябре", "декабре"};
    DateTimeFormat g(451), n(454), p(454);
    p.monthCase = 2;
    for (int month = 1; month <= 12; ++month) {
        EXPECT_STREQ(g.getMonthName(month).c_str(), genitive[month - 1]);
        EXPECT_STREQ(n.getMonthName(month).c_str(), nominative[month - 1]);
        EXPECT_STREQ(p.getMonthName(month).c_str(), prepositional[month - 1]);
    }
}

TEST(DateTimeFormat, TitlesMasksAndKinds)
{
    const struct {
        int id;
        const char* title;
        const char* mask;
        const char* zeroMask;
        int uiType;
        bool readonly;
    } cases[] = {
        {401, "ДД.ММ.ГГГГ", "__.__.____", "00.00.0000", 2, false},
        {403, "ГГГГ", "____", "0000", 3, false},
        {405, "ЧЧ:ММ:СС", "__:__:__", "00:00:00", 3, false},
        {410, "ДД.ММ.ГГГГ ЧЧ:ММ:CC", "__.__.____ __:__:__", "00.00.0000 00:00:00", 2, false},
        {411, "КВАРТАЛ.ГГГГ", "", "", 2, true},
        {413, "ММ", "", "", 2, false},
        {451, "ДД МЕСЯЦ ГГГГ", "", "", 2, true},
        {459, "ПОЛУГОДИЕ", "", "", 2, true},
        {430, "", "", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        DateTimeFormat f(c.id);
        EXPECT_STREQ(f.title().c_str(), c.title);
        EXPECT_STREQ(f.getMask().c_str(), c.mask);
        EXPECT_STREQ(f.getZeroMask().c_str(), c.zeroMask);
        EXPECT_EQ(f.getUiType(), c.uiType);
        EXPECT_EQ(f.isReadonly(), c.readonly);
        EXPECT_EQ(f.alignment(), 1);
        EXPECT_EQ(f.getDataType(), 4);
    }
    // The Latin letters of the title of 410 are what callers match by.
    EXPECT_EQ(std::string(DateTimeFormat(410).title().c_str()).substr(std::string("ДД.ММ.ГГГГ ЧЧ:ММ:").size()),
              "CC");
}

TEST_F(DateTimeFormatReading, ReadsDates)
{
    const struct {
        int id;
        const char* text;
        double expected;
    } cases[] = {
        {401, "5", kMar5th2026},
        {401, "05.03.2026", kMar5th2026},
        {401, "5.3", kMar5th2026},
        {401, "1.1.76", kJan1st2076},
        {401, "1.1.77", kJan1st1977},
        {401, "1.1.0", kJan1st2026},
        {401, "20/11/2024", 0},
        {401, "  20.11.2024", kNov20th2024},
        {401, "20.11.2024 junk", kNov20th2024},
        {401, ".11.2024", kNov20th2024 - 5},
        {402, "11.2024", kNov20th2024 - 19},
        {403, "2024", kJan5th2024 - 4},
        {412, "2024.11.20", kNov20th2024},
        {413, "1", kJan1st2026},
        {409, "20.11", kNov20th2024 + 730},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected == 0) {
            // Slashes are not separators: the digits run into one day number.
            EXPECT_EQ(errorOf(c.id, c.text), core::INVALID_DAYS);
            continue;
        }
        const dm::DefaultValue v = readValue(c.id, c.text);
        EXPECT_EQ(v.kind, dm::DefaultValue::DateTime);
        EXPECT_DOUBLE_EQ(v.number, c.expected);
    }
    EXPECT_DOUBLE_EQ(readValue(401, "1.1.0076").number, adt::DateTime(adt::TimeInfo{0, 0, 0, 0, 1, 1, 76}));
}

TEST_F(DateTimeFormatReading, RefusesWhatIsNoDate)
{
    EXPECT_EQ(errorOf(401, "5.13"), core::INVALID_MONTHS);
    EXPECT_EQ(errorOf(401, "31.04.2026"), core::INVALID_DAYS);
    EXPECT_EQ(errorOf(401, "29.02.2026"), core::INVALID_DAYS);
    EXPECT_EQ(errorOf(404, "24"), core::INVALID_HOURS);
    EXPECT_EQ(errorOf(405, "1:60"), core::INVALID_MINUTES);
    EXPECT_EQ(errorOf(405, "1:2:60"), core::INVALID_SECONDS);
    EXPECT_EQ(errorOf(411, "1.2024"), core::FORMAT_IS_READONLY);
    EXPECT_EQ(errorOf(451, ""), core::FORMAT_IS_READONLY);
    DateTimeFormat f(453);
    bool empty = false;
    EXPECT_THROW(f.strToDateTimeByFormat(adt::LongString("5"), empty, 0), adt::Exception);
    EXPECT_THROW(f.strToDateByExFormat2(adt::LongString("5")), adt::Exception);
}

TEST_F(DateTimeFormatReading, ReadsTimesAndDateTimes)
{
    const struct {
        int id;
        const char* text;
        double base;
        double expected;
    } cases[] = {
        {404, "7", 0, hms(7, 0, 0)},
        {404, "7:5", 0, hms(7, 5, 0)},
        {405, "07:05:09", 0, hms(7, 5, 9)},
        {405, "7:5:9:99", 0, hms(7, 5, 9)},
        {407, "13", 0, hms(13, 0, 0)},
        {404, "7:30", kNov20th2024 + hms(1, 2, 3), kNov20th2024 + hms(7, 30, 0)},
        {401, "5.1.2024", kNov20th2024 + hms(1, 2, 3), kJan5th2024 + hms(1, 2, 3)},
        {410, "01.02.2024 13:45", 0, kFeb1st2024 + hms(13, 45, 0)},
        {410, "01.02.2024", 0, kFeb1st2024},
        {410, "01.02.2024 13:45:10", kNov20th2024, kFeb1st2024 + hms(13, 45, 10)},
        {406, "01.02.2024 13:45", 0, kFeb1st2024 + hms(13, 45, 0)},
        {406, "1.2.2024.13:45", 0, kFeb1st2024 + hms(13, 45, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const dm::DefaultValue v = readValue(c.id, c.text, c.base);
        EXPECT_EQ(v.kind, dm::DefaultValue::DateTime);
        EXPECT_NEAR(v.number, c.expected, 1e-9);
    }
    for (const char* text : {"", "<...>", "abc", "::"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readValue(404, text).kind, dm::DefaultValue::Null);
        EXPECT_EQ(readValue(401, text).kind, dm::DefaultValue::Null);
    }
    EXPECT_EQ(readValue(410, " ").kind, dm::DefaultValue::Null);
}

TEST_F(DateTimeFormatReading, SplitsTheRestOfADate)
{
    DateTimeFormat f(401);
    bool empty = true;
    adt::LongString rest("stale");
    f.strToDate(adt::LongString("1.2.2024 10:11"), empty, rest, true);
    EXPECT_FALSE(empty);
    EXPECT_STREQ(rest.c_str(), "10:11");
    f.strToDate(adt::LongString("1.2.2024.x y"), empty, rest, true);
    EXPECT_STREQ(rest.c_str(), "x y");
    f.strToDate(adt::LongString("1.2.2024"), empty, rest, true);
    EXPECT_STREQ(rest.c_str(), "");
    const adt::TimeInfo ti = f.strToDate(adt::LongString(" x"), empty, rest, false);
    EXPECT_TRUE(empty);
    EXPECT_EQ(ti.day, 1);
    EXPECT_EQ(ti.month, 1);
    EXPECT_EQ(ti.year, 0);
}

TEST_F(DateTimeFormatReading, StoresInARowOnlyAfterAWholeReading)
{
    auto row = vuro_test::makeRow();
    row->put(0, kNov20th2024 + hms(8, 0, 0));
    DateTimeFormat date(401);
    date.fromString(adt::LongString("5.1.2024"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "double");
    EXPECT_NEAR(row->fields[0].number, kJan5th2024 + hms(8, 0, 0), 1e-9);

    row->put(1, kNov20th2024 + hms(8, 0, 0));
    DateTimeFormat full(406);
    full.fromString(adt::LongString("5.1.2024"), 1, row);
    EXPECT_DOUBLE_EQ(row->fields[1].number, kJan5th2024);

    row->put(2, 5.0);
    EXPECT_THROW(date.fromString(adt::LongString("31.02.2024"), 2, row), adt::Exception);
    EXPECT_EQ(row->fields[2].lastSet, "");
    EXPECT_EQ(row->fields[2].number, 5.0);

    date.fromString(adt::LongString("<...>"), 3, row);
    EXPECT_EQ(row->fields[3].lastSet, "null");
    date.fromString(adt::LongString("x"), 4, row);
    EXPECT_EQ(row->fields[4].lastSet, "null");
    EXPECT_THROW(DateTimeFormat(458).fromString(adt::LongString("1"), 5, row), adt::Exception);
}

TEST_F(DateTimeFormatReading, FormatStringRewritesWhatItCanRead)
{
    DateTimeFormat f(401);
    adt::LongString text("5.1.24");
    f.formatString(text);
    EXPECT_STREQ(text.c_str(), "05.01.2024");
    text = "";
    f.formatString(text);
    EXPECT_STREQ(text.c_str(), "");
    text = "31.02.2024";
    f.formatString(text);
    EXPECT_STREQ(text.c_str(), "31.02.2024");

    DateTimeFormat time(404);
    text = "";
    time.formatString(text);
    EXPECT_STREQ(text.c_str(), "00:00");
    text = "9";
    time.formatString(text);
    EXPECT_STREQ(text.c_str(), "09:00");

    DateTimeFormat readonly(411);
    text = "anything";
    readonly.formatString(text);
    EXPECT_STREQ(text.c_str(), "anything");
}

TEST(DateTimeFormat, StepsOnePartWithoutCarrying)
{
    const double day = kNov20th2024;
    const struct {
        int id;
        double value;
        int caret;
        bool up;
        double expected;
    } cases[] = {
        {404, day + hms(23, 59, 30), 1, true, day + hms(0, 59, 0)},
        {404, day + hms(0, 59, 30), 4, true, day + hms(0, 0, 0)},
        {404, day + hms(0, 0, 0), 2, false, day + hms(23, 0, 0)},
        {405, day + hms(10, 0, 59), 7, true, day + hms(10, 0, 0)},
        {405, day + hms(10, 0, 0), 5, false, day + hms(10, 59, 0)},
        {405, day + hms(10, 0, 0), 0, true, day + hms(11, 0, 0)},
        {407, day + hms(10, 20, 30), 0, false, day + hms(9, 0, 0)},
        {403, kYear1, 0, false, kYear1},
        {403, kJan5th2024, 0, true, kJan5th2024 + 366},
        {403, kJan5th2024, 0, false, kJan5th2024 - 365},
        {401, day + hms(1, 2, 3) + 0.4 / 86400, 0, true, day + hms(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        DateTimeFormat f(c.id);
        const double result = c.up ? f.doUpClick(c.value, c.caret) : f.doDownClick(c.value, c.caret);
        EXPECT_NEAR(result, c.expected, 1e-9);
    }
    // Year 9999 stays; the next step up would leave the calendar.
    DateTimeFormat year(403);
    const double y9999 = adt::DateTime(adt::TimeInfo{0, 0, 0, 0, 1, 1, 9999});
    EXPECT_DOUBLE_EQ(year.doUpClick(y9999, 0), y9999);
}

TEST(CorrectShortYear, PicksTheNearerCentury)
{
    EXPECT_EQ(core::correctShortYear(76, 2026), 2076);
    EXPECT_EQ(core::correctShortYear(77, 2026), 1977);
    EXPECT_EQ(core::correctShortYear(5, 2026), 2005);
    EXPECT_EQ(core::correctShortYear(99, 2000), 1999);
    EXPECT_EQ(vuro_test::assertText([] { core::correctShortYear(100, 2026); }), "ASSERT: year < 100");
}
