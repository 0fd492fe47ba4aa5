#include "thinclient/core/interval_format.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_writer.h"
#include "fake_row.h"

using core::IntervalFormat;

namespace {

constexpr double hms(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

std::string shown(int id, double value, bool grouped = false)
{
    IntervalFormat f(id);
    f.groupDigits = grouped;
    return f.toString(value).c_str();
}

std::string errorOf(int id, const char* text)
{
    IntervalFormat f(id);
    bool empty = true;
    try {
        f.strToInterval(adt::LongString(text), empty);
    } catch (const adt::Exception& e) {
        return e.what();
    }
    return "no throw";
}

double readDays(int id, const char* text)
{
    IntervalFormat f(id);
    bool empty = true;
    const double days = f.strToInterval(adt::LongString(text), empty);
    EXPECT_FALSE(empty) << text;
    return days;
}

struct StepResult {
    bool stepped;
    std::string text;
};

StepResult step(int id, const char* text, size_t caret, bool up)
{
    IntervalFormat f(id);
    adt::LongString t(text);
    const bool stepped = f.modifyItervalPart(t, caret, up);
    return {stepped, t.c_str()};
}

} // namespace

TEST(IntervalFormat, ShowsThePatternOfEachIdentifier)
{
    const double x = 1 + hms(2, 3, 4);
    const struct {
        int id;
        double value;
        bool grouped;
        const char* expected;
    } cases[] = {
        {501, 1.5, false, "36:00:00"},
        {501, -1.5, false, "-36:00:00"},
        {501, x, false, "26:03:04"},
        {502, x, false, "1563:04"},
        {503, x, false, "93784"},
        {503, 15, true, "1 296 000"},
        {503, 15, false, "1296000"},
        {503, hms(0, 1, 40), true, "100"},
        {504, x, false, "26:03"},
        {505, x, false, "1563"},
        {505, 1000, true, "1 440 000"},
        {506, x, false, "26"},
        {506, 2000, true, "48 000"},
        {507, 400, false, "1:035:00:00:00"},
        {507, 730 + x, false, "2:001:02:03:04"},
        {508, -2, false, "-2:00:00:00"},
        {508, x, false, "1:02:03:04"},
        {509, x, false, "1:02:03"},
        {510, x, false, "1:02"},
        {500, x, false, ""},
        // The sign goes only with a part that is shown.
        {506, -hms(0, 30, 0), false, "0"},
        {504, -hms(0, 0, 30), false, "0:00"},
        {503, -hms(0, 0, 30), false, "-30"},
        {510, -hms(0, 59, 0), false, "0:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(shown(c.id, c.value, c.grouped), c.expected);
    }
}

TEST(IntervalFormat, TitlesAndSettings)
{
    const struct {
        int id;
        const char* title;
    } cases[] = {
        {501, "ЧЧЧ:ММ:СС"}, {502, "МММ:СС"},       {503, "ССС"},  {504, "ЧЧЧ:ММ"},
        {505, "МММ"},       {506, "ЧЧЧ"},          {507, "ГГГГ:ДДД:ЧЧ:MM:СС"},
        {508, "ДДД:ЧЧ:MM:СС"}, {509, "ДДД:ЧЧ:MM"}, {510, "ДДД:ЧЧ"},
    };
    for (const auto& c : cases) {
        IntervalFormat f(c.id);
        EXPECT_STREQ(f.title().c_str(), c.title);
        EXPECT_EQ(f.alignment(), 2);
        EXPECT_FALSE(f.isReadonly());
        EXPECT_EQ(f.getMask().Length(), 0);
        EXPECT_EQ(f.getDataType(), 5);
    }

    adt::MemoryTaggedWriter writer;
    writer.PutInt32(73, 42);
    writer.PutFlag(51);
    writer.PutUtf8(9, adt::LongString("skipped"));
    adt::MemoryBuffer settings;
    writer.AssignTo(settings);
    IntervalFormat f(503, settings);
    EXPECT_TRUE(f.groupDigits);
    EXPECT_EQ(f.editorSetting, 42);
    EXPECT_FALSE(IntervalFormat(503).groupDigits);
}

TEST(IntervalFormat, ReadsIntervals)
{
    const struct {
        int id;
        const char* text;
        double expected;
    } cases[] = {
        {501, "49", 2 + hms(1, 0, 0)},
        {501, "25:30:15", 1 + hms(1, 30, 15)},
        {501, "1;2,3", hms(1, 2, 3)},
        {501, "-1:30", hms(1, 30, 0)},
        {502, "90:15", hms(1, 30, 15)},
        {502, "1500", 1 + hms(1, 0, 0)},
        {503, "90061", 1 + hms(1, 1, 1)},
        {504, "1:2", hms(1, 2, 0)},
        {505, "1:30", hms(2, 10, 0)},
        {505, "1500", 1 + hms(1, 0, 0)},
        {506, "50", 2 + hms(2, 0, 0)},
        {507, "1:35:2:3:4", 400 + hms(2, 3, 4)},
        {507, "9999:365", 9999 * 365 + 365},
        {508, "2.3.4.5", 2 + hms(3, 4, 5)},
        {509, "2:3:4", 2 + hms(3, 4, 0)},
        {510, "2:3", 2 + hms(3, 0, 0)},
        {501, "1:2:3:4:5:6", hms(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(readDays(c.id, c.text), c.expected, 1e-9);
    }
}

TEST(IntervalFormat, RefusesWhatIsNoInterval)
{
    EXPECT_EQ(errorOf(501, "25:61"), core::INVALID_MINUTES);
    EXPECT_EQ(errorOf(501, "1:2:60"), core::INVALID_SECONDS);
    EXPECT_EQ(errorOf(508, "1:24"), core::INVALID_HOURS);
    EXPECT_EQ(errorOf(504, "1:2:3"), core::SECONDS_NOT_ALLOWED);
    EXPECT_EQ(errorOf(504, "1:2:0"), "no throw");
    EXPECT_EQ(errorOf(502, "1:2:3"), core::HOURS_NOT_ALLOWED);
    EXPECT_EQ(errorOf(507, "10000"), core::INVALID_YEARS);
    EXPECT_EQ(errorOf(507, "1:366"), core::INVALID_DAYS);
    EXPECT_EQ(errorOf(503, "99999999999999999999999"), "no throw");
}

TEST(IntervalFormat, ReadsIntoValuesAndRows)
{
    IntervalFormat f(501);
    for (const char* text : {"", "<...>", "abc", "::"}) {
        dm::DefaultValue value;
        f.fromString(adt::LongString(text), value);
        EXPECT_EQ(value.kind, dm::DefaultValue::Null) << text;
    }
    dm::DefaultValue value;
    f.fromString(adt::LongString("0"), value);
    EXPECT_EQ(value.kind, dm::DefaultValue::Number);
    EXPECT_EQ(value.number, 0);

    auto row = vuro_test::makeRow();
    f.fromString(adt::LongString("36"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "double");
    EXPECT_DOUBLE_EQ(row->fields[0].number, 1.5);
    f.fromString(adt::LongString(""), 1, row);
    EXPECT_EQ(row->fields[1].lastSet, "null");
    row->put(2, 3.0);
    EXPECT_THROW(f.fromString(adt::LongString("1:99"), 2, row), adt::Exception);
    EXPECT_EQ(row->fields[2].lastSet, "");
    EXPECT_EQ(row->fields[2].number, 3.0);
}

TEST(IntervalFormat, FormatStringRewritesWhatItCanRead)
{
    IntervalFormat f(501);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"49", "49:00:00"}, {"", "0:00:00"}, {"<...>", "0:00:00"}, {"1:99", "1:99"}, {"1:2:3", "1:02:03"}};
    for (const auto& c : cases) {
        adt::LongString text(c.text);
        f.formatString(text);
        EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    }
}

TEST(IntervalFormat, SeparatorsOnlyInFormatsWithSeveralParts)
{
    for (int id : {501, 502, 504, 507, 508, 509, 510}) {
        IntervalFormat f(id);
        for (char c : {':', '.', ';', ','})
            EXPECT_TRUE(f.isIntervalValidChar(c)) << id << c;
        EXPECT_FALSE(f.isIntervalValidChar('-'));
        EXPECT_FALSE(f.isIntervalValidChar('5'));
    }
    for (int id : {503, 505, 506})
        for (char c : {':', '.', ';', ','})
            EXPECT_FALSE(IntervalFormat(id).isIntervalValidChar(c)) << id << c;
}

TEST(IntervalFormat, SplitsNumbersAndFindsTheCaretPart)
{
    IntervalFormat f(508);
    int parts[6];
    size_t caretPart = 9;
    EXPECT_EQ(f.strToIntervaNumbers(adt::LongString("12:34:56"), parts, 6, 0, caretPart), 3u);
    EXPECT_EQ(parts[0], 12);
    EXPECT_EQ(parts[1], 34);
    EXPECT_EQ(parts[2], 56);
    EXPECT_EQ(caretPart, 0u);
    const struct {
        size_t caret;
        size_t part;
    } carets[] = {{2, 0}, {3, 1}, {5, 1}, {6, 2}, {100, 2}};
    for (const auto& c : carets) {
        f.strToIntervaNumbers(adt::LongString("12:34:56"), parts, 6, c.caret, caretPart);
        EXPECT_EQ(caretPart, c.part) << c.caret;
    }
    EXPECT_EQ(f.strToIntervaNumbers(adt::LongString("1:2:3"), parts, 2, 100, caretPart), 2u);
    EXPECT_EQ(parts[1], 2);
    EXPECT_EQ(caretPart, 1u);

    IntervalFormat single(505);
    EXPECT_EQ(single.strToIntervaNumbers(adt::LongString("1:30"), parts, 6, 3, caretPart), 1u);
    EXPECT_EQ(parts[0], 130);
    EXPECT_EQ(caretPart, 0u);
}

TEST(IntervalFormat, StepsThePartUnderTheCaret)
{
    const struct {
        int id;
        const char* text;
        size_t caret;
        bool up;
        bool stepped;
        const char* expected;
    } cases[] = {
        {501, "10:58:00", 4, true, true, "10:59:00"},
        // Minutes and seconds never reach 60.
        {501, "10:59:00", 4, true, false, "10:59:00"},
        {501, "10:00:59", 7, true, false, "10:00:59"},
        {501, "10:59:00", 1, true, true, "11:59:00"},
        {501, "10:59:00", 7, false, false, "10:59:00"},
        {501, "10:59:01", 7, false, true, "10:59:00"},
        {501, "7", 0, true, true, "8:00:00"},
        {501, "1:2:3:4", 7, true, false, "1:2:3:4"},
        {502, "5:7", 2, true, true, "5:08"},
        {503, "1299", 2, true, true, "1300"},
        {505, "0", 0, false, false, "0"},
        {506, "12", 0, false, true, "11"},
        {504, "3:15", 0, false, true, "2:15"},
        {507, "1:364:23:59:59", 3, true, true, "1:365:23:59:59"},
        {507, "1:365:00:00:00", 3, true, false, "1:365:00:00:00"},
        // Hours of a day stop at 23, where reading would refuse the text.
        {507, "1:005:23:00:00", 7, true, false, "1:005:23:00:00"},
        {507, "1:005:22:59:59", 12, true, false, "1:005:22:59:59"},
        {507, "1:5:2", 5, true, true, "1:005:03:00:00"},
        {508, "2:23:00:00", 2, true, false, "2:23:00:00"},
        {508, "2:22:00:00", 2, true, true, "2:23:00:00"},
        {509, "2:03:58", 5, true, true, "2:03:59"},
        {510, "2:22", 3, true, true, "2:23"},
        {510, "2:23", 3, true, false, "2:23"},
        {510, "0:05", 0, false, false, "0:05"},
        // Steps never lose digits: a long part steps down whole, the step
        // up at the limit is refused, and a part beyond 32 bits is left.
        {503, "1234567890", 3, false, true, "1234567889"},
        {503, "1234567890", 3, true, false, "1234567890"},
        {503, "99999999999", 3, false, false, "99999999999"},
        {501, "1:99999999999:00", 0, false, false, "1:99999999999:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        const StepResult r = step(c.id, c.text, c.caret, c.up);
        EXPECT_EQ(r.stepped, c.stepped);
        EXPECT_EQ(r.text, c.expected);
    }
}
