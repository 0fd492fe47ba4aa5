// The HTML subset of labels and cells: which texts count as HTML, the runs
// a text is cut into (tags, font attributes, colours, images, breaks), texts
// that are not well-formed, the layout in rows for a box and what drawing
// asks of the toolkit's driver. Widths come from a driver of the test's own
// with fixed advances, so that every figure can be written out here.
#include "thinclient/gui/gui_simple_html.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "font_registry_support.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_surface.h"

namespace {

using gui::HTMLRenderItem;
using gui::SimpleHTMLRender;

constexpr unsigned clNone = 0xFFFFFF1Fu;

int utf8Chars(const char* s, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return count;
}

// Every character is 10 pixels wide, 12 in a bold font; a line is the
// font's size plus 4 high. Drawing is recorded.
class FixedDriver : public Fl_Graphics_Driver {
public:
    struct Text {
        std::string text;
        int x, y;
        Fl_Color color;
        int font;
        int size;
    };
    struct Fill {
        int x, y, w, h;
        Fl_Color color;
    };

    double width(const char* str, int n) override
    {
        ++widthCalls;
        const bool bold = gui::get_font_style(font()) & 1;
        return utf8Chars(str, n) * (bold ? 12.0 : 10.0);
    }
    int height() override { return size() + 4; }
    int descent() override { return 3; }
    void draw(const char* str, int n, int x, int y) override
    {
        texts.push_back({std::string(str, static_cast<size_t>(n)), x, y, color(), font(), size()});
    }
    void rectf(int x, int y, int w, int h) override { fills.push_back({x, y, w, h, color()}); }

    int widthCalls = 0;
    std::vector<Text> texts;
    std::vector<Fill> fills;
};

// The icons the icon list paints, with where they went.
class ImagePainter : public fltk_test::RecordingPainter {
public:
    struct Drawn {
        adt::SharedPtr<gui::SdlSurface> surface;
        int x, y, w, h;
    };
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int) override
    {
        drawn.push_back({img, x, y, img->surface()->w, img->surface()->h});
    }
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h) override
    {
        drawn.push_back({img, x, y, w, h});
    }
    std::vector<Drawn> drawn;
};


// The font table started as the toolkit starts it, and the fixed driver
// made current.
class SimpleHtmlTest : public gui_test::FontRegistryFixture {
protected:
    void SetUp() override
    {
        FontRegistryFixture::SetUp();
        _previousFonts = paint::installToolkitFontServices(nullptr);
        _previousPaint = paint::installToolkitPaintServices(nullptr);
        gui::installFontServices();
        _program = std::make_unique<gui_test::ProgramFolder>();
        paint::toolkitPaintServices().loadFontFiles(_program->path().c_str());
        _savedDriver = fl_graphics_driver;
        fl_graphics_driver = &driver;
        _savedPixelWidth = fl_pixel_width;
        fl_pixel_width = 1;
    }
    void TearDown() override
    {
        fl_pixel_width = _savedPixelWidth;
        fl_graphics_driver = _savedDriver;
        FontRegistryFixture::TearDown();
        paint::installToolkitFontServices(_previousFonts);
        paint::installToolkitPaintServices(_previousPaint);
    }

    // Parsed and laid out in a box wide enough for everything.
    void show(const char* text, int w = 1000, int h = 100, unsigned align = 0x15)
    {
        html.clear();
        html.source = adt::LongString(text, static_cast<int>(std::strlen(text)));
        html.parse(false);
        html.measure(w, h, align);
    }

    std::string shown() const
    {
        std::string all;
        for (HTMLRenderItem* item : html.items)
            all.append(item->text.c_str(), static_cast<size_t>(item->drawLength));
        return all;
    }

    FixedDriver driver;
    SimpleHTMLRender html;

private:
    const paint::ToolkitFontServices* _previousFonts = nullptr;
    const paint::ToolkitPaintServices* _previousPaint = nullptr;
    Fl_Graphics_Driver* _savedDriver = nullptr;
    int _savedPixelWidth = 1;
};

TEST(SimpleHtml, EnsureHtmlWantsAnOpeningBeforeAClosingBracket)
{
    struct Case {
        const char* text;
        bool html;
    };
    const Case cases[] = {
        {nullptr, false}, {"", false},   {"a > b < c", false}, {"<b", false},
        {"x<y>", true},   {"<>", true},  {"a<b>c", true},      {"> <", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(gui::ensureHtml(c.text), c.html);
    }
}

TEST(SimpleHtml, ColoursByNameAndByHexadecimalDigits)
{
    struct Case {
        const char* text;
        unsigned color;
    };
    const Case names[] = {
        {"clred", 0xFF000000u},    {"RED", 0xFF000000u},      {"black", 0u},             {"clBlue", 0x0000FF00u},
        {"green", 0x00800000u},    {"aqua", 0x7FFFD400u},     {"yellow", 0xFFFF0000u},   {"white", 0xFFFFFF00u},
        {"lime", 0x32CD3200u},     {"silver", 0xC0C0C000u},   {"gray", 0x80808000u},     {"olive", 0x80800000u},
        {"navy", 0x00008000u},     {"clpurple", 0x9370D800u}, {"teal", 0x00808000u},     {"maroon", 0x80000000u},
        {"redx", 0u},              {"cl", 0u},                {"", 0u},                  {"grey", 0u},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SimpleHTMLRender::text2Color(c.text), c.color);
    }
    EXPECT_EQ(SimpleHTMLRender::text2Color(nullptr), 0u);

    const Case hex[] = {
        {"00ff00", 0x00FF0000u}, {"123456", 0x12345600u}, {"abcdef7", 0xABCDEF00u},
        {"12345", 0u},           {"", 0u},
        // Not a digit: its code minus '0', the pair taken modulo 256.
        {"zz0000", 0xEA000000u}, {"  0000", 0xF0000000u},
    };
    for (const Case& c : hex) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SimpleHTMLRender::hex2Color(c.text), c.color);
    }
    EXPECT_EQ(SimpleHTMLRender::hex2Color(nullptr), 0u);
    char pair[] = "7f";
    char shortText[] = "7";
    EXPECT_EQ(SimpleHTMLRender::hexVal(pair), 0x7F);
    EXPECT_EQ(SimpleHTMLRender::hexVal(shortText), 0);
    EXPECT_EQ(SimpleHTMLRender::hexVal(nullptr), 0);
}

TEST(SimpleHtml, TagTests)
{
    EXPECT_TRUE(SimpleHTMLRender::isOpenedTag("<b>"));
    EXPECT_TRUE(SimpleHTMLRender::isOpenedTag("<font"));
    EXPECT_FALSE(SimpleHTMLRender::isOpenedTag("<p>"));
    EXPECT_FALSE(SimpleHTMLRender::isOpenedTag("</b>"));
    EXPECT_TRUE(SimpleHTMLRender::isOpenedTag("<b>", "b"));
    EXPECT_FALSE(SimpleHTMLRender::isOpenedTag("<br>", "b"));
    EXPECT_TRUE(SimpleHTMLRender::isOpenedTag("<br>", "br"));
    EXPECT_TRUE(SimpleHTMLRender::isClosedTag("</u>"));
    EXPECT_FALSE(SimpleHTMLRender::isClosedTag("</p>"));
    EXPECT_TRUE(SimpleHTMLRender::isClosedTag("</font>", "font"));
    EXPECT_FALSE(SimpleHTMLRender::isClosedTag("</b>", "font"));
    EXPECT_FALSE(SimpleHTMLRender::isClosedTag("<", "b"));
}

struct ExpectedRun {
    std::string text;
    uint32_t flags;
    unsigned color = 0;
    unsigned background = clNone;
    int size = 14;
    std::string face = "system";
    int image = 0;
    int row = 0;
};

void expectRuns(const SimpleHTMLRender& html, const std::vector<ExpectedRun>& expected)
{
    ASSERT_EQ(html.items.count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const HTMLRenderItem* item = html.items[i];
        const ExpectedRun& run = expected[i];
        EXPECT_EQ(std::string(item->text.c_str()), run.text);
        EXPECT_EQ(item->flags, run.flags);
        EXPECT_EQ(item->textColor, run.color);
        EXPECT_EQ(item->background, run.background);
        EXPECT_EQ(item->font.size, run.size);
        EXPECT_STREQ(item->font.name, run.face.c_str());
        EXPECT_EQ(item->imageId, run.image);
        EXPECT_EQ(item->row, run.row);
        unsigned style = 0;
        style |= (run.flags & HTMLRenderItem::Bold) ? 1 : 0;
        style |= (run.flags & HTMLRenderItem::Italic) ? 2 : 0;
        style |= (run.flags & HTMLRenderItem::Underline) ? 4 : 0;
        style |= (run.flags & HTMLRenderItem::Su) ? 0x10 : 0;
        EXPECT_EQ(item->font.style, style);
    }
}

TEST_F(SimpleHtmlTest, TextsCutIntoRunsOfOneStyle)
{
    constexpr uint32_t B = HTMLRenderItem::Bold, I = HTMLRenderItem::Italic, U = HTMLRenderItem::Underline,
                       BR = HTMLRenderItem::LineBreak, SZ = HTMLRenderItem::SizeGiven,
                       FACE = HTMLRenderItem::FaceGiven, COL = HTMLRenderItem::ColorGiven,
                       BG = HTMLRenderItem::BackgroundGiven, IMG = HTMLRenderItem::Image, SU = HTMLRenderItem::Su;
    struct Case {
        const char* text;
        std::vector<ExpectedRun> runs;
        bool multiLine = false;
    };
    const Case cases[] = {
        {"<b>bold</b> plain", {{"bold", B}, {" plain", 0}}},
        {"<B>bold</B>", {{"bold", B}}},
        {"<b><b>x</b>y</b>z", {{"xy", B}, {"z", 0}}},
        {"<i><u>iu</u></i><sub>s</sub><sup>p</sup>", {{"iu", I | U}, {"sp", SU}}},
        {"<font color='red'>x</font>", {{"x", COL, 0xFF000000u}}},
        // Unquoted, the name runs on past '>' and is no colour.
        {"<font color=red>x</font>", {{"x", COL, 0}}},
        {"<font color=#00ff00>x</font>", {{"x", COL, 0x00FF0000u}}},
        {"<font color=\"#00FF00\">x</font>", {{"x", COL, 0x00FF0000u}}},
        {"<font size=3><font color='blue'>x</font></font>", {{"x", SZ | COL, 0x0000FF00u, clNone, 12}}},
        {"<font size=1>a</font><font size='5'>b</font><font size=\"20\">c</font>",
         {{"a", SZ, 0, clNone, 8}, {"b", SZ, 0, clNone, 16}, {"c", SZ, 0, clNone, 20}}},
        // The inner tag's attribute wins over the outer one's.
        {"<font color='red' size=2><font color='blue'>x</font>y</font>",
         {{"x", SZ | COL, 0x0000FF00u, clNone, 10}, {"y", SZ | COL, 0xFF000000u, clNone, 10}}},
        {"<font face='Lato' bgcolor='#102030'>x</font>",
         {{"x", FACE | BG, 0, 0x10203000u, 14, "lato"}}},
        {"<font bgcolor='yellow'>x</font>", {{"x", BG, 0, 0xFFFF0000u}}},
        {"a<br>bcd", {{"a", 0}, {"bcd", BR, 0, clNone, 14, "system", 0, 1}}, true},
        {"a\nbcd", {{"a ", 0}, {"bcd", BR, 0, clNone, 14, "system", 0, 1}}, true},
        {"<img src='icon42'>", {{"", IMG, 0, clNone, 14, "system", 42}}},
        {"<img src=42>", {{"", IMG, 0, clNone, 14, "system", 42}}},
        {"<img src='i123'>", {{"", IMG, 0, clNone, 14, "system", 0}}},
        {"a<img src=\"7\">b", {{"a", 0}, {"", IMG, 0, clNone, 14, "system", 7}, {"b", 0}}},
        {"<b>x<img src=7>y</b>", {{"x", B}, {"", IMG | B, 0, clNone, 14, "system", 7}, {"y", B}}},
        // Any '>' ends the tag, the last characters' too.
        {"x<b>y", {{"x", 0}, {"y", B}}},
        {"x</b>y", {{"xy", 0}}},
        {"x<b>yz", {{"x", 0}, {"yz", B}}},
        {"<p>x</p>", {{"<p>x</p>", 0}}},
        {"a&amp;b", {{"a&amp;b", 0}}},
        {"a  \t  b", {{"a b", 0}}},
        {"<h1>head</h1> <strong>s</strong>", {{"head s", 0}}},
        {"\xD0\x9F\xD1\x80\xC2\xA0<b>\xD0\xB8</b>", {{"\xD0\x9F\xD1\x80\xC2\xA0", 0}, {"\xD0\xB8", B}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        show(c.text);
        expectRuns(html, c.runs);
        EXPECT_EQ(html.multiLine, c.multiLine);
        EXPECT_EQ(html.rowCount, c.multiLine ? 2 : 1);
    }
}

TEST_F(SimpleHtmlTest, MalformedTextsStayInsideTheText)
{
    struct Case {
        std::string text;
        std::string shown;
        int size = 14;
        unsigned color = 0;
        int images = 0;
    };
    const Case cases[] = {
        {"<b", ""},
        {"abc</b", "abc"},
        {"abc<font", "abc"},
        {"abc<font size=", "abc"},
        {"abc<font size=3 color='#", "abc"},
        {"<font face='", ""},
        {"<font face='x>y", "y"},
        {"abc<img src=5", "abc"},
        {"abc<img src=", "abc"},
        {"<img", ""},
        {"<img>x", "x", 14, 0, 1},
        {">>>", ">>>"},
        {"<", "<"},
        {"<>", "<>"},
        {"x<", "x<"},
        {"x</", "x</"},
        {"</font></font>x", "x"},
        {"</b></i></u></s>x", "x"},
        {"<font size=99999999999999999999>x", "x", 255},
        {"<font size=-3>x", "x", 253},
        {"<font size=256>x", "x"},
        {"<font size=abc>x", "x"},
        {"<font color='#12'>x", "x"},
        {"<font color='#zz0000'>x", "x", 14, 0xEA000000u},
        {"<font color='nosuch'>x", "x"},
        {"<img src='icon99999999999999'>x", "x", 14, 0, 1},
        {std::string("a\0b", 3), "ab"},
        {"\xFF\xFE a\xC3", " a"},
        {"\xE2\x82", ""},
        {"<b>\xF0\x9F\x98\x80</b>", "\xF0\x9F\x98\x80"},
        {"<" + std::string(5000, 'b') + ">x", "x"},
        {"<font color='" + std::string(5000, 'a') + "'>x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        html.clear();
        html.source = adt::LongString(c.text.data(), static_cast<int>(c.text.size()));
        html.parse(false);
        int w = 1000, h = 100;
        html.measure(w, h, 0x15);
        EXPECT_EQ(shown(), c.shown);
        int imageRuns = 0;
        for (HTMLRenderItem* item : html.items) {
            imageRuns += (item->flags & HTMLRenderItem::Image) != 0;
            if (item->text.Length() > 0) {
                EXPECT_EQ(item->font.size, c.size);
                EXPECT_EQ(item->textColor, c.color);
            }
        }
        EXPECT_EQ(imageRuns, c.images);
    }
}

TEST_F(SimpleHtmlTest, LayoutInRowsForTheBox)
{
    // 10 pixels a character, 12 in bold; rows 18 high (size 14 + 4).
    struct Row {
        std::string text;
        int row;
        int drawLength;
    };
    struct Case {
        const char* text;
        int width;
        unsigned align;
        std::vector<Row> runs;
        int rowCount;
        int contentWidth;
        int contentHeight;
    };
    const Case cases[] = {
        {"abc<b>def</b>ghi", 1000, 0x15, {{"abc", 0, 3}, {"def", 0, 3}, {"ghi", 0, 3}}, 1, 96, 20},
        // Without wrap the run over the edge is cut after its last whole
        // character and the rest of the row is not shown.
        {"abc<b>def</b>ghi", 45, 0x15, {{"abc", 0, 3}, {"def", 0, 1}, {"ghi", 0, 0}}, 1, 96, 20},
        {"abc<b>def</b>ghi", 20, 0x15, {{"abc", 0, 2}, {"def", 0, 0}, {"ghi", 0, 0}}, 1, 96, 20},
        // With wrap the run breaks after its last space that fits.
        {"aaa bbb ccc", 75, 0x95, {{"aaa", 0, 3}, {"bbb ccc", 1, 7}}, 2, 70, 40},
        {"aa bb cc", 35, 0x95, {{"aa", 0, 2}, {"bb", 1, 2}, {"cc", 2, 2}}, 3, 20, 60},
        // A blank just past the edge is no break: the rest of the run goes.
        {"aaa bbb ccc", 35, 0x95, {{"aaa bbb ccc", 0, 3}}, 2, 110, 40},
        {"aaa <b>bbb</b>", 55, 0x95, {{"aaa ", 0, 4}, {"bbb", 0, 1}}, 2, 76, 40},
        // A word wider than the box shows what fits; a character wider than
        // the box leaves the run as it is.
        {"abcdefgh", 35, 0x95, {{"abcdefgh", 0, 3}}, 2, 80, 40},
        {"ab", 5, 0x95, {{"ab", 0, 0}}, 2, 20, 40},
        {"a<br>bcd<br><br>e", 1000, 0x15, {{"a", 0, 1}, {"bcd", 1, 3}, {"", 2, 0}, {"e", 3, 1}}, 4, 30, 80},
        {"<img src=7>ab", 1000, 0x15, {{"", 0, 0}, {"ab", 0, 2}}, 1, 36, 20},
        {"<font size=20>big</font>small", 1000, 0x15, {{"big", 0, 3}, {"small", 0, 5}}, 1, 80, 27},
        {"", 1000, 0x15, {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        html.clear();
        html.source = adt::LongString(c.text);
        html.parse(false);
        int w = c.width, h = 100;
        html.measure(w, h, c.align);
        ASSERT_EQ(html.items.count(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::string(html.items[i]->text.c_str()), c.runs[i].text);
            EXPECT_EQ(html.items[i]->row, c.runs[i].row);
            EXPECT_EQ(html.items[i]->drawLength, c.runs[i].drawLength);
        }
        EXPECT_EQ(html.rowCount, c.rowCount);
        EXPECT_EQ(w, c.contentWidth);
        EXPECT_EQ(h, c.contentHeight);
        EXPECT_EQ(html.contentWidth, c.contentWidth);
        EXPECT_FALSE(html.dirty);
    }
}

TEST_F(SimpleHtmlTest, ANewLayoutOnlyForANewBoxWrapOrFont)
{
    show("<b>bold</b> plain");
    int w = 200, h = 30;
    html.measure(w, h, 0x15);
    driver.widthCalls = 0;
    w = 200;
    h = 30;
    html.measure(w, h, 0x15);
    EXPECT_EQ(driver.widthCalls, 0);
    EXPECT_FALSE(html.dirty);
    // Other alignment bits than wrap need no new layout either.
    w = 200;
    h = 30;
    html.measure(w, h, 0x19);
    EXPECT_EQ(driver.widthCalls, 0);
    EXPECT_EQ(html.align, 0x19u);

    for (auto change : {+[](int& w, int&, unsigned&) { w = 150; }, +[](int&, int& h, unsigned&) { h = 40; },
                        +[](int&, int&, unsigned& a) { a = 0x95; }}) {
        int nw = html.width, nh = html.height;
        unsigned na = html.align;
        change(nw, nh, na);
        driver.widthCalls = 0;
        html.measure(nw, nh, na);
        EXPECT_GT(driver.widthCalls, 0);
    }

    // The same font and size again: no layout, the colour taken.
    driver.widthCalls = 0;
    html.setFont(0, html.fontSize, 0x11223300u);
    EXPECT_EQ(driver.widthCalls, 0);
    EXPECT_EQ(html.textColor, 0x11223300u);
    html.setFont(0, 20, 0x11223300u);
    EXPECT_GT(driver.widthCalls, 0);
    EXPECT_EQ(html.fontSize, 20);

    // clear keeps the font and colour, and empties the rest.
    html.clear();
    EXPECT_EQ(html.fontSize, 20);
    EXPECT_EQ(html.textColor, 0x11223300u);
    EXPECT_EQ(html.items.count(), 0u);
    EXPECT_EQ(html.source.Length(), 0);
    EXPECT_TRUE(html.dirty);
    EXPECT_FALSE(html.parsed);
    EXPECT_EQ(html.rowCount, 1);
    EXPECT_EQ(html.align, 0x15u);
}

TEST_F(SimpleHtmlTest, RowsArePlacedByTheAlignment)
{
    // "ab" (20) and bold "cd" (24) in one row of 18; a 100 x 40 box at (10, 20).
    struct Case {
        unsigned align;
        int x;
        int rowTop;
    };
    const Case cases[] = {
        {0x15, 10, 20}, {0x19, 66, 20}, {0x11, 38, 20}, {0x16, 10, 42}, {0x14, 10, 31}, {0x10, 38, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        show("ab<b>cd</b>");
        driver.texts.clear();
        html.draw(10, 20, 100, 40, c.align, false);
        ASSERT_EQ(driver.texts.size(), 2u);
        EXPECT_EQ(driver.texts[0].text, "ab");
        EXPECT_EQ(driver.texts[0].x, c.x);
        // The baseline: the row's top plus the line height less the descent.
        EXPECT_EQ(driver.texts[0].y, c.rowTop + 18 - 3);
        EXPECT_EQ(driver.texts[1].text, "cd");
        EXPECT_EQ(driver.texts[1].x, c.x + 20);
        EXPECT_EQ(gui::get_font_style(driver.texts[1].font), 1);
    }
}

TEST_F(SimpleHtmlTest, DrawingColoursBackgroundsImagesAndRows)
{
    ImagePainter painter;
    fltk_test::PainterScope scope(&painter);
    html.setFont(0, html.fontSize, 0x11223300u);
    show("a<font color='red' bgcolor='#0000ff'>b</font><br><img src='icon3511'>c");
    driver.texts.clear();
    html.draw(0, 0, 100, 50, 0x15, false);
    ASSERT_EQ(driver.texts.size(), 3u);
    EXPECT_EQ(driver.texts[0].text, "a");
    EXPECT_EQ(driver.texts[0].color, 0x11223300u);
    EXPECT_EQ(driver.texts[1].text, "b");
    EXPECT_EQ(driver.texts[1].color, 0xFF000000u);
    EXPECT_EQ(driver.texts[1].x, 10);
    ASSERT_EQ(driver.fills.size(), 1u);
    EXPECT_EQ(driver.fills[0].x, 10);
    EXPECT_EQ(driver.fills[0].y, 0);
    EXPECT_EQ(driver.fills[0].w, 10);
    EXPECT_EQ(driver.fills[0].h, 18);
    EXPECT_EQ(driver.fills[0].color, 0x0000FF00u);
    // Second row: the icon at its bottom, then c after its 16 pixels.
    ASSERT_EQ(painter.drawn.size(), 1u);
    EXPECT_EQ(painter.drawn[0].w, 16);
    EXPECT_EQ(painter.drawn[0].h, 16);
    EXPECT_EQ(painter.drawn[0].x, 0);
    EXPECT_EQ(painter.drawn[0].y, 18 + 18 - 16);
    EXPECT_EQ(driver.texts[2].text, "c");
    EXPECT_EQ(driver.texts[2].x, 16);
    EXPECT_EQ(driver.texts[2].y, 18 + 18 - 3);

    // Inactive: every colour greyed, the icon's greyed image.
    driver.texts.clear();
    driver.fills.clear();
    html.draw(0, 0, 100, 50, 0x15, true);
    ASSERT_EQ(driver.texts.size(), 3u);
    EXPECT_EQ(driver.texts[1].color, fl_inactive(0xFF000000u));
    EXPECT_EQ(driver.fills[0].color, fl_inactive(0x0000FF00u));
    ASSERT_EQ(painter.drawn.size(), 2u);
    EXPECT_NE(painter.drawn[1].surface.get(), painter.drawn[0].surface.get());
    EXPECT_EQ(painter.drawn[1].x, 0);

    // Without a colour of its own or of the renderer, text is colour 0.
    html.setFont(0, html.fontSize, clNone);
    driver.texts.clear();
    html.draw(0, 0, 100, 50, 0x15, false);
    EXPECT_EQ(driver.texts[0].color, 0u);
}

TEST_F(SimpleHtmlTest, DrawingNothingOutsideTheRules)
{
    // Not parsed, negative boxes, and a box lower than a row.
    html.source = adt::LongString("abc");
    html.draw(0, 0, 100, 50, 0x15, false);
    EXPECT_TRUE(driver.texts.empty());
    html.parse(false);
    for (auto box : std::vector<std::vector<int>>{{-1, 0, 100, 50}, {0, -1, 100, 50}, {0, 0, -1, 50},
                                                  {0, 0, 100, -1}, {0, 0, 100, 17}}) {
        html.draw(box[0], box[1], box[2], box[3], 0x15, false);
        EXPECT_TRUE(driver.texts.empty());
    }
    html.draw(0, 0, 100, 18, 0x15, false);
    EXPECT_EQ(driver.texts.size(), 1u);

    // Only the rows that fit the height; an icon over the right edge falls
    // back to its (empty) text.
    show("a<br>b<br>c");
    driver.texts.clear();
    html.draw(0, 0, 100, 40, 0x15, false);
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.texts[1].text, "b");
    ImagePainter painter;
    fltk_test::PainterScope scope(&painter);
    show("abcd<img src=3511>");
    html.draw(0, 0, 50, 40, 0x15, false);
    EXPECT_TRUE(painter.drawn.empty());
    html.draw(0, 0, 57, 40, 0x15, false);
    EXPECT_EQ(painter.drawn.size(), 1u);
    // An icon that no source has yet takes its place and draws nothing.
    show("abcd<img src=987654>");
    html.draw(0, 0, 57, 40, 0x15, false);
    EXPECT_EQ(painter.drawn.size(), 1u);
}

TEST_F(SimpleHtmlTest, RunOperations)
{
    HTMLRenderItem a, b;
    a.text.Append("one two");
    EXPECT_FALSE(a.isFontEquals(nullptr));
    EXPECT_TRUE(a.isFontEquals(&b));
    b.textColor = 5;
    EXPECT_FALSE(a.isFontEquals(&b));
    b.textColor = 0;
    b.background = 7;
    EXPECT_FALSE(a.isFontEquals(&b));
    b.background = a.background;
    b.font.style = 1;
    EXPECT_FALSE(a.isFontEquals(&b));

    b.text.Append("!");
    a.merge(&b);
    a.merge(nullptr);
    EXPECT_STREQ(a.text.c_str(), "one two!");
    EXPECT_EQ(a.drawLength, 8);

    for (int pos : {0, -1, 8, 9})
        EXPECT_EQ(a.split(pos), nullptr);
    a.flags = HTMLRenderItem::LineBreak | HTMLRenderItem::Bold;
    a.textColor = 0x12345600u;
    a.row = 2;
    a._h = 18;
    std::unique_ptr<HTMLRenderItem> rest(a.split(4));
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(a.text.c_str(), "one");
    EXPECT_STREQ(rest->text.c_str(), "two!");
    EXPECT_EQ(rest->flags, static_cast<uint32_t>(HTMLRenderItem::Bold));
    EXPECT_EQ(rest->textColor, 0x12345600u);
    EXPECT_EQ(rest->row, 3);
    EXPECT_EQ(rest->_h, 18);
    EXPECT_EQ(rest->drawLength, 4);
    EXPECT_EQ(a.drawLength, 3);
    EXPECT_NE(rest->font.name, a.font.name);
    EXPECT_STREQ(rest->font.name, a.font.name);

    HTMLRenderItem image;
    image.flags = HTMLRenderItem::Image;
    image.text.Append("ab");
    EXPECT_EQ(image.split(1), nullptr);
    EXPECT_EQ(image.w(), 16);
    EXPECT_EQ(image.h(), 16);
}

} // namespace
