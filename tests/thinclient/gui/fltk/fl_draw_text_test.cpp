// Multi-line text layout without a window: fonts measure a fixed width per
// byte (face 0: 6 pixels, face 1: 8), face 0 at size 14 has the line height
// 16 and the descent 3.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "measuring_font_services.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Image.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

struct Placed {
    std::string text;
    int x, y;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "{\"" << p.text << "\", " << p.x << ", " << p.y << "}";
}

std::vector<Placed> placed;

void record(const char* s, int n, int x, int y)
{
    placed.push_back(Placed{std::string(s, size_t(n)), x, y});
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        placed.clear();
        fl_draw_shortcut = 0;
        fl_font(0, 14);
    }
    void TearDown() override { fl_draw_shortcut = 0; }

    static std::vector<Placed> layout(const char* str, int x, int y, int w, int h, Fl_Align align)
    {
        placed.clear();
        fl_draw(str, x, y, w, h, align, record);
        return placed;
    }
    static std::vector<Placed> layoutWithSymbols(const char* str, int x, int y, int w, int h, Fl_Align align)
    {
        placed.clear();
        fl_draw_with_special_symbols(str, x, y, w, h, align, record);
        return placed;
    }

    // Expands str into a buffer of the caller's.
    static std::string expand(const char* str, int* n = nullptr, double* width = nullptr,
                              const char** next = nullptr)
    {
        char buf[100];
        int count = -1;
        double wide = -1;
        const char* e = fl_expand_text(str, buf, sizeof buf, 0, count, wide, 0);
        if (n)
            *n = count;
        if (width)
            *width = wide;
        if (next)
            *next = e;
        return std::string(buf, size_t(count));
    }

    fltk_test::MeasuringFonts fonts;
};

TEST_F(TextLayoutTest, ExpansionOfTabsControlCharactersAndMarks)
{
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"a\tb", "a       b"},
        {"12345678\tb", "12345678        b"},
        // Characters, not bytes, count towards the tab stop.
        {"\xC3\xA9\xD0\x96\tb", "\xC3\xA9\xD0\x96      b"},
        {"ab\t\tc", "ab              c"},
        {"A\x01", "A^A"},
        {"\x7F", "^?"},
        {"\x1B[", "^[["},
        {"A\rB", "AB"},
        {"x@y", "x@y"},
        {"@@", "@@"},
        {"@->", "@->"},
        {"&File", "&File"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.in), c.out) << c.in;

    int n = 0;
    double width = 0;
    const char* next = nullptr;
    const char* text = "ab\ncd";
    EXPECT_EQ(expand(text, &n, &width, &next), "ab");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(next, text + 3);
    // CR LF ends a line like LF.
    text = "ab\r\ncd";
    EXPECT_EQ(expand(text, &n, &width, &next), "ab");
    EXPECT_EQ(next, text + 4);
    text = "abc";
    expand(text, &n, &width, &next);
    EXPECT_EQ(next, text + 3);
    EXPECT_EQ(width, 18);
}

TEST_F(TextLayoutTest, ShortcutMarks)
{
    const struct {
        char mode;
        const char* in;
        std::vector<Placed> out;
    } cases[] = {
        {1, "&File", {{"File", 0, 13}, {"_", 0, 13}}},
        {1, "Fi&le", {{"File", 0, 13}, {"_", 12, 13}}},
        {1, "a&&b", {{"a&b", 0, 13}}},
        {1, "ab&", {{"ab&", 0, 13}}},
        {2, "&File", {{"File", 0, 13}}},
        {2, "a&&b", {{"a&b", 0, 13}}},
        {0, "&File", {{"&File", 0, 13}}},
        {0, "a&&b", {{"a&&b", 0, 13}}},
    };
    for (const auto& c : cases) {
        fl_draw_shortcut = c.mode;
        EXPECT_EQ(layout(c.in, 0, 0, 100, 16, FL_ALIGN_LEFT), c.out) << int(c.mode) << " " << c.in;
    }
    // The mark sits under its own line only.
    fl_draw_shortcut = 1;
    EXPECT_EQ(layout("ab\nc&d", 0, 0, 100, 32, FL_ALIGN_LEFT),
              (std::vector<Placed>{{"ab", 0, 13}, {"cd", 0, 29}, {"_", 6, 29}}));
    EXPECT_EQ(layout("a&\nb", 0, 0, 100, 32, FL_ALIGN_LEFT), (std::vector<Placed>{{"a", 0, 13}, {"b", 0, 29}}));
}

TEST_F(TextLayoutTest, PlacementByAlignment)
{
    // "abc" is 18 wide in a box at (10, 20) of 100 x 40; baselines are the
    // line bottom minus the descent 3.
    const struct {
        Fl_Align align;
        int x, y;
    } cases[] = {
        {FL_ALIGN_CENTER, 51, 45},
        {FL_ALIGN_LEFT, 10, 45},
        {FL_ALIGN_RIGHT, 92, 45},
        {FL_ALIGN_TOP, 51, 33},
        {FL_ALIGN_BOTTOM, 51, 57},
        {FL_ALIGN_TOP_LEFT, 10, 33},
        {FL_ALIGN_BOTTOM_RIGHT, 92, 57},
        // Bottom wins over top, left over right; other bits change nothing.
        {FL_ALIGN_TOP | FL_ALIGN_BOTTOM, 51, 57},
        {FL_ALIGN_LEFT | FL_ALIGN_RIGHT, 10, 45},
        {FL_ALIGN_INSIDE | FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE, 51, 45},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout("abc", 10, 20, 100, 40, c.align), (std::vector<Placed>{{"abc", c.x, c.y}})) << c.align;

    EXPECT_EQ(layout("ab\ncde", 10, 20, 100, 40, FL_ALIGN_CENTER),
              (std::vector<Placed>{{"ab", 54, 37}, {"cde", 51, 53}}));
    EXPECT_EQ(layout("ab\ncde", 10, 20, 100, 40, FL_ALIGN_BOTTOM_RIGHT),
              (std::vector<Placed>{{"ab", 98, 41}, {"cde", 92, 57}}));
    // Text taller than its box: (9 - 32) / 2 truncates toward zero to -11.
    EXPECT_EQ(layout("a\nb", 0, 0, 7, 9, FL_ALIGN_CENTER), (std::vector<Placed>{{"a", 0, 2}, {"b", 0, 18}}));
    // A newline at the end adds no empty line.
    EXPECT_EQ(layout("a\n", 0, 0, 20, 32, FL_ALIGN_TOP_LEFT), (std::vector<Placed>{{"a", 0, 13}}));
}

TEST_F(TextLayoutTest, WrappingAtWordEnds)
{
    // One word wider than the box is never broken.
    EXPECT_EQ(layout("abcdefghijklmn", 0, 0, 50, 16, FL_ALIGN_LEFT | FL_ALIGN_WRAP),
              (std::vector<Placed>{{"abcdefghijklmn", 0, 13}}));
    // The second line loses the space before its word.
    EXPECT_EQ(layout("abcde fghij", 0, 0, 50, 32, FL_ALIGN_LEFT | FL_ALIGN_WRAP),
              (std::vector<Placed>{{"abcde", 0, 13}, {"fghij", 0, 29}}));
    EXPECT_EQ(layout("ab cd ef", 0, 0, 36, 32, FL_ALIGN_LEFT | FL_ALIGN_WRAP),
              (std::vector<Placed>{{"ab cd", 0, 13}, {"ef", 0, 29}}));
    // Without the wrap bit the line runs on.
    EXPECT_EQ(layout("abcde fghij", 0, 0, 50, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"abcde fghij", 0, 13}}));

    int w = 50, h = -1;
    fl_measure("abcde fghij", w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 32);
    w = 0;
    fl_measure("abcde fghij", w, h);
    EXPECT_EQ(w, 66);
    EXPECT_EQ(h, 16);
    w = 50;
    fl_measure("abcdefghijklmn", w, h);
    EXPECT_EQ(w, 84);
    EXPECT_EQ(h, 16);
    w = 0;
    fl_measure("ab\n\tx", w, h);
    EXPECT_EQ(w, 54);
    EXPECT_EQ(h, 32);
}

TEST_F(TextLayoutTest, LongLinesAreNeverCut)
{
    const std::string longLine(700, 'x');
    std::vector<Placed> lines = layout(longLine.c_str(), 0, 0, 10, 16, FL_ALIGN_LEFT);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, longLine);

    // A tab close to the end of the buffer still gets all its spaces.
    for (int before : {494, 495, 496, 497, 499, 503}) {
        const std::string text = std::string(size_t(before), 'x') + "\ty";
        lines = layout(text.c_str(), 0, 0, 10, 16, FL_ALIGN_LEFT);
        ASSERT_EQ(lines.size(), 1u);
        const size_t spaces = size_t(8 - before % 8);
        EXPECT_EQ(lines[0].text, std::string(size_t(before), 'x') + std::string(spaces, ' ') + "y") << before;
    }
    std::string tabs(300, '\t');
    lines = layout(tabs.c_str(), 0, 0, 10, 16, FL_ALIGN_LEFT);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, std::string(2400, ' '));
}

TEST_F(TextLayoutTest, CallersBufferStopsFourBytesShortOfItsEnd)
{
    char buf[10];
    int n = 0;
    double width = 0;
    const char* text = "abcdefghijkl";
    const char* next = fl_expand_text(text, buf, sizeof buf, 0, n, width, 0);
    EXPECT_EQ(std::string(buf), "abcdefg");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(width, 42);
    EXPECT_EQ(next, text + 7);

    // A tab writes no space into the last 4 bytes.
    text = "ab\tc";
    next = fl_expand_text(text, buf, sizeof buf, 0, n, width, 0);
    EXPECT_EQ(std::string(buf), "ab    c");
    EXPECT_EQ(next, text + 4);

    // Control characters take two bytes and still fit.
    text = "abcdef\x01g";
    next = fl_expand_text(text, buf, sizeof buf, 0, n, width, 0);
    EXPECT_EQ(std::string(buf), "abcdef^A");
    EXPECT_EQ(next, text + 7);

    // Without a size the caller's buffer is left alone: the line goes to the
    // toolkit's own buffer, whole.
    char untouched[4] = {'x', 'x', 'x', 0};
    text = "abcdef";
    next = fl_expand_text(text, untouched, -1, 0, n, width, 0);
    EXPECT_STREQ(untouched, "xxx");
    EXPECT_EQ(n, 6);
    EXPECT_EQ(next, text + 6);

    // Wrapping with a caller's buffer.
    text = "ab cd ef";
    next = fl_expand_text(text, buf, sizeof buf, 20, n, width, 1);
    EXPECT_EQ(std::string(buf), "ab");
    EXPECT_EQ(width, 12);
    EXPECT_EQ(next, text + 3);
}

TEST_F(TextLayoutTest, EmptyAndNullTexts)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    fl_draw(nullptr, 0, 0, 50, 20, FL_ALIGN_CENTER);
    fl_draw("", 0, 0, 50, 20, FL_ALIGN_CENTER);
    fl_draw_with_special_symbols("", 0, 0, 50, 20, FL_ALIGN_CENTER);
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_TRUE(layout(nullptr, 0, 0, 50, 20, FL_ALIGN_CENTER).empty());

    // With an image (one without pixels: nothing of it is drawn) an empty
    // text is one empty line.
    Fl_Image image(0, 0, 0);
    fl_draw("", 0, 0, 50, 20, FL_ALIGN_CENTER, &image);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text  25 15"});

    int w = 40, h = 40;
    fl_measure("", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    w = h = 40;
    fl_measure(nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    w = h = 40;
    fl_measure_with_special_symbols("", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(TextLayoutTest, ClippingAndBoxesClippedAway)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    fl_draw("ab", 10, 20, 30, 16, FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"clip 10 20 30 16", "text ab 10 33", "unclip"}));

    painter.calls.clear();
    fl_push_clip(0, 0, 5, 5);
    painter.calls.clear();
    // An inside label whose box cannot show is skipped; others are drawn.
    fl_draw("ab", 100, 100, 30, 16, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    EXPECT_TRUE(painter.calls.empty());
    fl_draw("ab", 100, 100, 30, 16, FL_ALIGN_LEFT);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"text ab 100 113"});
    fl_pop_clip();
}

TEST_F(TextLayoutTest, PlainFamilyTakesAtSignsLiterally)
{
    EXPECT_EQ(layout("x@y", 0, 0, 100, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"x@y", 0, 13}}));
    EXPECT_EQ(layout("@@", 0, 0, 100, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"@@", 0, 13}}));
    EXPECT_EQ(layout("@-> Next", 0, 0, 100, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"@-> Next", 0, 13}}));
    EXPECT_EQ(layout("a\n@b", 0, 0, 100, 32, FL_ALIGN_LEFT),
              (std::vector<Placed>{{"a", 0, 13}, {"@b", 0, 29}}));
    int w = 0, h = 0;
    fl_measure("@-> Next", w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 16);
}

TEST_F(TextLayoutTest, SymbolFamilyLeavesRoomForSymbols)
{
    // The symbols are squares one line high: 16 pixels.
    EXPECT_EQ(layoutWithSymbols("@-> Next", 0, 0, 200, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"Next", 16, 13}}));
    EXPECT_EQ(layoutWithSymbols("Back @<-", 0, 0, 200, 16, FL_ALIGN_RIGHT),
              (std::vector<Placed>{{"Back ", 154, 13}}));
    EXPECT_EQ(layoutWithSymbols("Back @<-", 0, 0, 200, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"Back ", 0, 13}}));
    // Centred: (200 - 24 - 16) / 2 after the leading symbol.
    EXPECT_EQ(layoutWithSymbols("@-> Next", 0, 0, 200, 16, FL_ALIGN_CENTER),
              (std::vector<Placed>{{"Next", 96, 13}}));
    EXPECT_EQ(layoutWithSymbols("@< mid @>", 0, 0, 200, 16, FL_ALIGN_CENTER),
              (std::vector<Placed>{{"mid ", 88, 13}}));
    // Two lines make the symbols two lines high.
    EXPECT_EQ(layoutWithSymbols("@-> a\nb", 0, 0, 200, 32, FL_ALIGN_LEFT),
              (std::vector<Placed>{{"a", 32, 13}, {"b", 32, 29}}));
    EXPECT_EQ(layoutWithSymbols("a@@b", 0, 0, 200, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"a@b", 0, 13}}));
    EXPECT_EQ(layoutWithSymbols("@@x", 0, 0, 200, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"@x", 0, 13}}));
    // An @ right at the start of the remaining text is no trailing symbol.
    EXPECT_EQ(layoutWithSymbols("x@y", 0, 0, 200, 16, FL_ALIGN_LEFT), (std::vector<Placed>{{"x", 0, 13}}));
    // The text stops at the trailing symbol's @.
    EXPECT_EQ(layoutWithSymbols("ab\ncd @> ef", 0, 0, 200, 32, FL_ALIGN_LEFT),
              (std::vector<Placed>{{"ab", 0, 13}, {"cd ", 0, 29}}));
}

TEST_F(TextLayoutTest, SymbolFamilyMeasuresTheSymbols)
{
    const struct {
        const char* text;
        int w, h;
    } cases[] = {
        {"@-> Next", 24 + 16, 16},
        {"Back @<-", 30 + 16, 16},
        {"@< mid @>", 24 + 32, 16},
        {"@-> a\nb", 6 + 32, 32},
        {"@@abc", 24, 16},
        {"a@@b", 18, 16},
        {"@->", 16, 16},
        {"@", 16, 16},
        {"plain", 30, 16},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        fl_measure_with_special_symbols(c.text, w, h);
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST_F(TextLayoutTest, HeightOfAnotherFontKeepsTheCurrentOne)
{
    EXPECT_EQ(fl_height(0, 14), 16);
    EXPECT_EQ(fl_height(1, 20), 22);
    EXPECT_EQ(fl_font(), 0);
    EXPECT_EQ(fl_size(), 14);
    EXPECT_EQ(fl_height(), 16);
    EXPECT_EQ(fl_width("ab", 2), 12);
}

} // namespace
