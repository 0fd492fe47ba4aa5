// HTML labels on screen with the real font table: backgrounds fill exactly
// the run's box, each run's text lies inside its own box in its own colour,
// rows stack at the row height, icons sit on the row's bottom, and an
// inactive label is greyed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include <SDL.h>

#include "adt/adt_buffer.h"
#include "adt/adt_system.h"
#include "common/svg_renderer.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_surface.h"
#include "thinclient/gui/gui_simple_html.h"

namespace {

constexpr int WindowW = 320;
constexpr int WindowH = 200;

int red(uint32_t p) { return int(p >> 24); }
int green(uint32_t p) { return int(p >> 16 & 0xFF); }
int blue(uint32_t p) { return int(p >> 8 & 0xFF); }

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        ++count;
    }
};

class HtmlScreenTest : public gui_test::ScreenWindowTest {
protected:
    HtmlScreenTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "html") {}

    void show(const char* text)
    {
        html.clear();
        html.source = adt::LongString(text);
        html.parse(false);
    }

    // The pixels matching the test inside the frame.
    template <class Test>
    static Box find(const fltk_test::Frame& frame, Test test)
    {
        Box box;
        for (int y = 0; y < frame.h; ++y) {
            for (int x = 0; x < frame.w; ++x) {
                if (test(frame.at(x, y)))
                    box.add(x, y);
            }
        }
        return box;
    }

    gui::SimpleHTMLRender html;
};

TEST_F(HtmlScreenTest, BackgroundFillsTheRunsBoxAndTextStaysInItsOwnBox)
{
    show("Abc<font color='red' bgcolor='#0000ff'>Def</font><font color='#00c000'>Ghi</font>");
    html.draw(20, 30, 280, 60, 0x15, false);
    const fltk_test::Frame frame = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    ASSERT_EQ(html.items.count(), 3u);
    const int w0 = html.items[0]->w();
    const int w1 = html.items[1]->w();
    const int w2 = html.items[2]->w();
    const int rowHeight = html.rowHeight;
    ASSERT_GT(w0, 10);
    ASSERT_GT(rowHeight, 10);

    // The background: exactly the second run's box, pure blue but where the
    // red letters cover it.
    const Box background = find(frame, [](uint32_t p) { return blue(p) > 200 && green(p) < 60; });
    EXPECT_EQ(background.x0, 20 + w0);
    EXPECT_EQ(background.x1, 20 + w0 + w1 - 1);
    EXPECT_EQ(background.y0, 30 + rowHeight - html.items[1]->h());
    EXPECT_EQ(background.y1, 30 + rowHeight - 1);
    int letters = 0;
    for (int y = background.y0; y <= background.y1; ++y) {
        for (int x = background.x0; x <= background.x1; ++x) {
            const uint32_t p = frame.at(x, y);
            if (p == 0x0000FFFFu)
                continue;
            // Red blended over blue: never any green.
            EXPECT_EQ(green(p), 0) << x << ", " << y;
            letters += red(p) > 128;
        }
    }
    EXPECT_GT(letters, 10);

    // Dark letters only in the first box, green ones only in the third.
    const Box dark = find(frame, [](uint32_t p) { return red(p) < 100 && green(p) < 100 && blue(p) < 100; });
    EXPECT_GE(dark.x0, 20);
    EXPECT_LT(dark.x1, 20 + w0);
    EXPECT_GE(dark.y0, 30);
    EXPECT_LT(dark.y1, 30 + rowHeight);
    const Box greenText = find(frame, [](uint32_t p) { return green(p) > 100 && red(p) < 100 && blue(p) < 100; });
    EXPECT_GT(greenText.count, 10);
    EXPECT_GE(greenText.x0, 20 + w0 + w1);
    EXPECT_LT(greenText.x1, 20 + w0 + w1 + w2);
}

TEST_F(HtmlScreenTest, RowsStackAtTheRowHeightAndInactiveTextIsGreyed)
{
    show("<b>Top</b><br>Low");
    html.draw(10, 10, 200, 100, 0x15, true);
    const fltk_test::Frame frame = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    ASSERT_EQ(html.rowCount, 2);
    const int rowHeight = html.rowHeight;
    // Greyed black: a third of it and two thirds of the background grey,
    // so no pixel is darker than that.
    const Box ink = find(frame, [](uint32_t p) { return red(p) < 250; });
    ASSERT_GT(ink.count, 20);
    EXPECT_GE(ink.y0, 10);
    EXPECT_LT(ink.y1, 10 + 2 * rowHeight);
    const Fl_Color grey = fl_inactive(FL_BLACK);
    const int greyRed = static_cast<int>(grey < 256 ? 0 : grey >> 24);
    const Box darker = find(frame, [&](uint32_t p) { return red(p) < greyRed - 2; });
    EXPECT_EQ(darker.count, 0);
    // Both rows have ink, the second starting a row height lower.
    int firstRow = 0, secondRow = 0;
    for (int y = 10; y < 10 + rowHeight; ++y)
        for (int x = 0; x < WindowW; ++x)
            firstRow += red(frame.at(x, y)) < 250;
    for (int y = 10 + rowHeight; y < 10 + 2 * rowHeight; ++y)
        for (int x = 0; x < WindowW; ++x)
            secondRow += red(frame.at(x, y)) < 250;
    EXPECT_GT(firstRow, 10);
    EXPECT_GT(secondRow, 10);

    // A box lower than two rows shows only the first.
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    html.draw(10, 10, 200, rowHeight, 0x15, false);
    const fltk_test::Frame cut = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    const Box shown = find(cut, [](uint32_t p) { return red(p) < 250; });
    EXPECT_GT(shown.count, 10);
    EXPECT_LT(shown.y1, 10 + rowHeight);
}

TEST_F(HtmlScreenTest, IconsSitOnTheRowsBottomBetweenTheTexts)
{
    gui::standardImageCache.clear();
    show("ab<img src='icon3511'>cd");
    html.draw(30, 40, 200, 60, 0x15, false);
    const fltk_test::Frame frame = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    ASSERT_EQ(html.items.count(), 3u);
    const int x = 30 + html.items[0]->w();
    const int y = 40 + html.rowHeight - 16;
    // The icon's opaque pixels, exactly, where the row puts it.
    adt::MemoryBuffer pixels;
    ASSERT_TRUE(iconDefToPixelsUnchecked(*findIconDefById(3511), nullptr, 16, pixels, DefaultParameters, false));
    int opaque = 0;
    for (int py = 0; py < 16; ++py) {
        for (int px = 0; px < 16; ++px) {
            const uint8_t* p = pixels.Data() + (py * 16 + px) * 4;
            if (p[3] != 255)
                continue;
            ++opaque;
            const uint32_t expected = uint32_t(p[2]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 8 | 0xFF;
            EXPECT_EQ(frame.at(x + px, y + py), expected) << px << ", " << py;
        }
    }
    EXPECT_GT(opaque, 100);
    // The text after it starts 16 pixels on.
    int rightOfIcon = 0;
    for (int py = 40; py < 40 + html.rowHeight; ++py)
        for (int px = x + 16; px < x + 16 + html.items[2]->w(); ++px)
            rightOfIcon += red(frame.at(px, py)) < 100;
    EXPECT_GT(rightOfIcon, 5);
    gui::standardImageCache.clear();
}

} // namespace
