// The drawing helpers as calls on the current painter, text in a box with
// fonts that measure a fixed width per byte (face 0: 6 pixels; at size 14
// the line height 16 and the descent 3), and the line layers.
#include "thinclient/gui/gui_draw_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "measuring_font_services.h"
#include "recording_painter.h"
#include "support/log_capture.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using Calls = std::vector<std::string>;

class DrawHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { fl_font(0, 14); }

    fltk_test::MeasuringFonts fonts;
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope{&painter};
};

TEST_F(DrawHelpersTest, GlyphsAndMarks)
{
    struct Case {
        const char* name;
        void (*draw)();
        Calls calls;
    };
    const Case cases[] = {
        {"check", [] { gui::draw_check_glyph(10, 20); },
         {"line 16 28 18 30", "line 16 29 18 31", "line 18 30 22 26", "line 18 31 22 27"}},
        {"vertical tick", [] { gui::draw_vert_tick(0, 0, 16, 16, 2); },
         // cx 8, t = (16 - 2) / 2 + 1 = 8.
         {"primitive 4 +0+0 (6,8) (7,8) (6,9) (7,9) (8,9) (7,10) (9,8) (10,8) (10,9) (8,9) (9,9) (9,10) (7,9) "
          "(9,9) (8,11)",
          "primitive 0 +0+0 (6,8) (7,8) (6,9) (7,9) (8,9) (7,10) (9,8) (10,8) (10,9) (8,9) (9,9) (9,10) (7,9) "
          "(9,9) (8,11)"}},
        {"horizontal tick", [] { gui::draw_horz_tick(0, 0, 16, 16, 2); },
         // l = (16 - 2) / 2 + 1 = 8, e = 10, cy = 8.
         {"primitive 4 +0+0 (8,6) (9,6) (8,7) (9,7) (10,7) (9,8) (8,10) (9,10) (8,9) (9,9) (10,9) (9,8) (11,8) "
          "(9,7) (9,9)",
          "primitive 0 +0+0 (8,6) (9,6) (8,7) (9,7) (10,7) (9,8) (8,10) (9,10) (8,9) (9,9) (10,9) (9,8) (11,8) "
          "(9,7) (9,9)"}},
        {"tick without arms", [] { gui::draw_vert_tick(0, 0, 10, 10, 0); },
         {"primitive 4 +0+0 (4,5) (6,5) (5,7)", "primitive 0 +0+0 (4,5) (6,5) (5,7)"}},
        {"cross", [] { gui::draw_diagonal_cross(0, 0, 10, 10, 1); },
         {"primitive 4 +0+0 (4,4) (6,4) (4,6) (6,4) (6,6) (4,6) (4,6) (4,4) (6,6) (4,4) (6,4) (6,6)"}},
        {"empty cross", [] { gui::draw_diagonal_cross(0, 0, 10, 10, 0); }, {"primitive 4 +0+0"}},
        {"frame", [] { gui::draw_frame_rect(1, 2, 3, 4); }, {"overRect 1 2 3 4"}},
        {"tab above", [] { gui::draw_tab_frame(10, 20, 30, 8, false); }, {"strip (10,27) (10,20) (39,20) (39,27)"}},
        {"tab below", [] { gui::draw_tab_frame(10, 20, 30, 8, true); }, {"strip (10,20) (10,27) (39,27) (39,20)"}},
        {"chrome tab", [] { gui::draw_chrome_tab_frame(0x11111100, 0x22222200, 10, 0, 40, 10); },
         // s = 4, base 8, right 46.
         {"triangle 6 8 10 0 10 8", "quad 10 8 10 0 46 0 46 8", "triangle 46 8 46 0 50 8",
          "strip (6,7) (10,0) (46,0) (50,7)"}},
        {"hover", [] { gui::draw_hover_bg(1, 2, 3, 4); }, {"selectionRect 1 2 3 4"}},
        {"appended, wide", [] { gui::draw_appended_record_mark(0, 0, 20, 10); },
         {"line 13 3 18 8", "line 13 7 18 2", "line 12 5 18 5", "line 15 2 15 8"}},
        {"appended, narrow", [] { gui::draw_appended_record_mark(0, 0, 3, 10); },
         {"line -1 3 4 8", "line -1 7 4 2", "line -2 5 4 5", "line 1 2 1 8"}},
        // s = 3 | 1 = 3, raised to 7: top 1, bottom 7.
        {"modified, low", [] { gui::draw_modified_record_mark(0, 0, 20, 10); },
         {"line 12 1 18 1", "line 12 7 18 7", "line 15 1 15 7"}},
        // s = 13 | 1 = 13: top 3, bottom 15.
        {"modified, high", [] { gui::draw_modified_record_mark(0, 0, 20, 20); },
         {"line 12 3 18 3", "line 12 15 18 15", "line 15 3 15 15"}},
        {"hint 1 wide", [] { gui::draw_hint_mark(5, 5, 1, 3, 0x80000000); },
         {"line 6 5 6 5", "point 6 6", "point 6 7"}},
        {"hint 2 wide", [] { gui::draw_hint_mark(5, 5, 2, 2, 0x80000000); }, {"line 7 5 6 5", "line 7 6 6 6"}},
        {"hint wide, one high", [] { gui::draw_hint_mark(5, 5, 9, 1, 0x80000000); }, {"line 14 5 12 5"}},
        {"hint empty", [] { gui::draw_hint_mark(5, 5, 0, 3, 0x80000000); }, {}},
        {"wavy", [] { gui::wavyUnderline(10, 20, 7, 0xFF000000); },
         {"fillRect 10 20 3 1", "fillRect 13 19 3 1", "fillRect 16 20 1 1"}},
        {"wavy, even steps", [] { gui::wavyUnderline(0, 5, 8, 0xFF000000); },
         {"fillRect 0 5 3 1", "fillRect 3 4 3 1", "fillRect 6 5 2 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painter.calls.clear();
        c.draw();
        EXPECT_EQ(painter.calls, c.calls);
    }
}

TEST_F(DrawHelpersTest, MarksAndBackgroundsSetTheirColour)
{
    gui::draw_appended_record_mark(0, 0, 20, 10);
    EXPECT_EQ((std::vector<int>{fl_color_r, fl_color_g, fl_color_b}), (std::vector<int>{0, 0, 0}));
    gui::draw_hover_bg(0, 0, 5, 5);
    EXPECT_EQ((std::vector<int>{fl_color_r, fl_color_g, fl_color_b}), (std::vector<int>{240, 243, 255}));
    gui::draw_selection_bg(0x10203000, 0, 0, 5, 5);
    EXPECT_EQ((std::vector<int>{fl_color_r, fl_color_g, fl_color_b}), (std::vector<int>{0x10, 0x20, 0x30}));
    gui::draw_hint_mark(0, 0, 3, 3, 0x80000000);
    EXPECT_EQ((std::vector<int>{fl_color_r, fl_color_g, fl_color_b}), (std::vector<int>{128, 0, 0}));
    gui::draw_chrome_tab_frame(0x01020300, 0x0A0B0C00, 0, 0, 20, 10);
    EXPECT_EQ((std::vector<int>{fl_color_r, fl_color_g, fl_color_b}), (std::vector<int>{1, 2, 3}));
}

// --- Text in a box ---

Calls textCalls(const fltk_test::RecordingPainter& p)
{
    Calls texts;
    for (const std::string& c : p.calls)
        if (c.rfind("text", 0) == 0)
            texts.push_back(c);
    return texts;
}

TEST_F(DrawHelpersTest, TextLinesAreAlignedInTheBox)
{
    struct Case {
        const char* text;
        unsigned align;
        Calls calls;
    };
    // Box (10, 0, 100, 100); widths 6 per byte; L 16, D 3.
    const Case cases[] = {
        // Bottom: 100 - 2·16 = 68, less the descent.
        {"a\nbb\nccc", FL_ALIGN_BOTTOM | FL_ALIGN_LEFT, {"text a 10 65", "text bb 10 81", "text ccc 10 97"}},
        {"a\nbb", FL_ALIGN_TOP | FL_ALIGN_RIGHT, {"text a 104 13", "text bb 98 29"}},
        // Centred both ways: (100 - 32) / 2 + 16 - 3.
        {"a\nbb", FL_ALIGN_CENTER, {"text a 57 47", "text bb 54 63"}},
        {"abc", FL_ALIGN_CENTER, {"text abc 51 55"}},
        {"", FL_ALIGN_CENTER, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        painter.calls.clear();
        gui::draw_text(c.text, 10, 0, 100, 100, c.align, false);
        EXPECT_EQ(textCalls(painter), c.calls);
    }
    painter.calls.clear();
    gui::draw_text(nullptr, 10, 0, 100, 100, 0, false);
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(DrawHelpersTest, TextWrapsAndClips)
{
    gui::draw_text("aaaa bbbb", 0, 0, 40, 100, FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_CLIP, false,
                   2, 3, 30, 40);
    EXPECT_EQ(painter.calls, (Calls{"clip 2 3 30 40", "text aaaa 0 13", "text bbbb 0 29", "unclip"}));

    // Inside and clipped away entirely: nothing at all.
    painter.calls.clear();
    fl_push_clip(0, 0, 10, 10);
    painter.calls.clear();
    gui::draw_text("a", 50, 50, 10, 10, FL_ALIGN_INSIDE, false);
    EXPECT_TRUE(painter.calls.empty());
    // Outside the box's own clip the text is still drawn without the inside flag.
    gui::draw_text("a", 50, 50, 10, 10, FL_ALIGN_LEFT, false);
    EXPECT_EQ(textCalls(painter), (Calls{"text a 50 60"}));
    fl_pop_clip();
}

TEST_F(DrawHelpersTest, EllipsisReplacesOnlyLinesWiderThanTheBox)
{
    // "…" is three bytes: 18 pixels; a first character 6.
    struct Case {
        const char* text;
        int w;
        unsigned align;
        Calls calls;
    };
    const Case cases[] = {
        // Narrower than "…": a line too wide for the box is dropped, one that fits stays.
        {"abcd\na", 10, FL_ALIGN_LEFT, {"text a 0 29"}},
        // Room for "…" but not for a character and "…": the wide line becomes "…".
        {"abcd\nab", 20, FL_ALIGN_LEFT, {"text … 0 13", "text ab 0 29"}},
        // Placed by what is drawn.
        {"abcd", 20, FL_ALIGN_RIGHT, {"text … 2 13"}},
        {"abcd", 20, FL_ALIGN_CENTER, {"text … 1 13"}},
        {"abcd", 24, FL_ALIGN_LEFT, {"text abcd 0 13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.w);
        painter.calls.clear();
        gui::draw_text(c.text, 0, 0, c.w, 32, c.align | FL_ALIGN_TOP, true);
        EXPECT_EQ(textCalls(painter), c.calls);
    }
}

// A font that shortens as the paint layer's fonts do: whole bytes of 6
// pixels that fit with the ellipsis, the ellipsis in place of the rest.
bool shortening(Font*, char* buf, int& len, int capacity, int maxWidth, const char* ellipsis, int ellipsisLen)
{
    if (len * 6 <= maxWidth)
        return false;
    const int keep = (maxWidth - ellipsisLen * 6) / 6;
    if (keep < 1 || keep + ellipsisLen > capacity)
        return false;
    std::memcpy(buf + keep, ellipsis, size_t(ellipsisLen));
    len = keep + ellipsisLen;
    return true;
}

TEST_F(DrawHelpersTest, ShortenedLinesStartAtTheLeftOrEndAtTheRight)
{
    paint::ToolkitFontServices services = paint::toolkitFontServices();
    services.updateForEllipsis = shortening;
    const paint::ToolkitFontServices* previous = paint::installToolkitFontServices(&services);
    gui::draw_text("abcdefgh", 0, 0, 40, 32, FL_ALIGN_TOP | FL_ALIGN_CENTER, true);
    gui::draw_text("abcdefgh", 0, 0, 40, 32, FL_ALIGN_TOP | FL_ALIGN_RIGHT, true);
    paint::installToolkitFontServices(previous);
    // Three bytes and "…": 36 pixels.
    EXPECT_EQ(textCalls(painter), (Calls{"text abc… 0 13", "text abc… 4 13"}));
}

// --- Line layers ---

TEST_F(DrawHelpersTest, LayersAreFoundByColourAndIgnoreBadIndexes)
{
    gui::Lines lines;
    EXPECT_EQ(lines.addLayer(0x11000000), 0);
    EXPECT_EQ(lines.addLayer(0x22000000), 1);
    EXPECT_EQ(lines.addLayer(0x11000000), 2);
    EXPECT_EQ(lines.getLayer(0x11000000), 0);
    EXPECT_EQ(lines.getLayer(0x33000000), 3);
    EXPECT_EQ(lines.layers.count(), 4u);
    for (int bad : {-1, 4, 100}) {
        lines.addLine(bad, 1, 2, 3, 4);
        lines.addTriangle(bad, 1, 2, 3, 4, 5, 6);
        lines.addRect(bad, 1, 2, 3, 4);
        lines.enabled(bad, false);
    }
    for (size_t i = 0; i < lines.layers.count(); ++i) {
        EXPECT_EQ(lines.layers[i].lines.count(), 0u);
        EXPECT_TRUE(lines.layers[i].enabled);
    }
    lines.clear();
    EXPECT_EQ(lines.layers.count(), 0u);
}

TEST_F(DrawHelpersTest, LayersDrawLastFirstAndOnlineOnesEmpty)
{
    gui::Lines lines;
    lines.online = true;
    const int top = lines.addLayer(0xFF000000);
    const int below = lines.addLayer(0x00FF0000);
    const int off = lines.addLayer(0x0000FF00);
    lines.addLine(top, 1, 2, 3, 4, 5, 6);
    lines.addFilledRect(below, 10, 20, 30, 5);
    lines.addRect(off, 0, 0, 2, 2);
    lines.enabled(off, false);
    lines.draw();
    EXPECT_EQ(painter.calls,
              (Calls{"primitive 4 +0+0 (10,20) (40,20) (40,25) (10,20) (40,25) (10,25) (10,20) (40,20) (10,25) "
                     "(40,20) (40,25) (10,25)",
                     "primitive 0 +0+0 (10,20) (40,20) (40,25) (10,20) (40,25) (10,25) (10,20) (40,20) (10,25) "
                     "(40,20) (40,25) (10,25)",
                     "primitive 1 +0+0 (1,2) (3,4) (3,4) (5,6)"}));
    EXPECT_EQ((std::vector<int>{fl_color_r, fl_color_g, fl_color_b}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(lines.layers[size_t(top)].lines.count(), 0u);
    EXPECT_EQ(lines.layers[size_t(below)].triangles.count(), 0u);
    // The disabled layer keeps its rectangle's four segments.
    EXPECT_EQ(lines.layers[size_t(off)].lines.count(), 16u);
    painter.calls.clear();
    lines.draw();
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(DrawHelpersTest, OfflineLayersDrawAgainAtEveryOffset)
{
    gui::Lines lines;
    const int layer = lines.addLayer(0x00000100);
    lines.addRect(layer, 0, 0, 3, 2);
    for (int i = 0; i < 2; ++i) {
        painter.calls.clear();
        lines.draw(5, 7);
        EXPECT_EQ(painter.calls, (Calls{"primitive 1 +5+7 (0,0) (0,1) (0,1) (2,1) (2,1) (2,0) (2,0) (0,0)"}));
    }
    // Drawing an offline collection as if online is reported, then done.
    vuro_test::LogCapture log;
    painter.calls.clear();
    lines.draw();
    EXPECT_TRUE(log.contains("online")) << log.text();
    EXPECT_EQ(painter.calls.size(), 1u);
    EXPECT_EQ(lines.layers[0].lines.count(), 0u);
}

} // namespace
