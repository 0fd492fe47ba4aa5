// The schemes the client never selects and the plain round boxes, on
// screen: the properties their looks are defined by, read from the pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fltk_gl_test_window.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using fltk_test::Rgba;
using fltk_test::White;

constexpr int X = 20;
constexpr int Y = 20;
constexpr Fl_Color Blue = 0x3060A000;
const Rgba BlueRgb{48, 96, 160, 255};

int brightness(Rgba c)
{
    return c.r + c.g + c.b;
}

class SchemeWindowTest : public fltk_test::GlWindowTest {
protected:
    static void draw(Fl_Boxtype t, int w, int h)
    {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        fl_draw_box(t, X, Y, w, h, Blue);
    }

    static std::vector<Rgba> grab(int w, int h)
    {
        std::vector<Rgba> out;
        for (int y = Y - 1; y <= Y + h; ++y)
            for (int x = X - 1; x <= X + w; ++x)
                out.push_back(pixel(x, y));
        return out;
    }
};

// Plastic shades the box row by row along its letter string: rows of the
// same letter look the same, a later letter is lighter.
TEST_F(SchemeWindowTest, PlasticShadesRowsAlongItsLetters)
{
    Fl::scheme("plastic");
    const char* letters = "RVQNOPQRSTUVWVQ";
    const int rows = int(std::strlen(letters));
    // One row per letter inside the one-pixel frame.
    draw(FL_UP_BOX, 40, rows + 2);
    std::vector<Rgba> row;
    for (int i = 0; i < rows; ++i) {
        const Rgba left = pixel(X + 5, Y + 1 + i);
        EXPECT_EQ(pixel(X + 34, Y + 1 + i), left) << "row " << i;
        row.push_back(left);
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (letters[i] == letters[j]) {
                EXPECT_EQ(row[size_t(i)], row[size_t(j)]) << i << " " << j;
            } else if (letters[i] < letters[j]) {
                EXPECT_LT(brightness(row[size_t(i)]), brightness(row[size_t(j)])) << i << " " << j;
            }
        }
    }
    // 'R' is the box colour itself.
    EXPECT_EQ(row[0], BlueRgb);

    // Lower than 9 pixels: the thin box; lower than 5: a flat narrow box.
    draw(FL_UP_BOX, 40, 8);
    const std::vector<Rgba> upLow = grab(40, 8);
    draw(FL_PLASTIC_THIN_UP_BOX, 40, 8);
    EXPECT_TRUE(grab(40, 8) == upLow);
    draw(FL_UP_BOX, 40, 4);
    EXPECT_EQ(pixel(X + 20, Y + 2), BlueRgb);
    EXPECT_EQ(pixel(X + 20, Y + 1), BlueRgb);
    EXPECT_NE(pixel(X + 20, Y), BlueRgb);
}

// gtk+: corners cut by two pixels and a lighter line along the top.
TEST_F(SchemeWindowTest, GtkRoundsCornersAndHighlightsTheTop)
{
    Fl::scheme("gtk+");
    draw(FL_UP_BOX, 40, 20);
    EXPECT_EQ(pixel(X, Y), White);
    EXPECT_EQ(pixel(X + 39, Y + 19), White);
    EXPECT_NE(pixel(X + 2, Y), White);
    EXPECT_NE(pixel(X, Y + 2), White);
    EXPECT_EQ(pixel(X + 20, Y + 10), BlueRgb);
    EXPECT_GT(brightness(pixel(X + 20, Y + 2)), brightness(BlueRgb));
    // The frame is darker than the box below and right, lighter above and left.
    EXPECT_GT(brightness(pixel(X + 20, Y + 1)), brightness(BlueRgb));
    EXPECT_LT(brightness(pixel(X + 20, Y + 18)), brightness(BlueRgb));

    draw(FL_DOWN_BOX, 40, 20);
    EXPECT_EQ(pixel(X + 20, Y + 2), BlueRgb);
    EXPECT_LT(brightness(pixel(X + 20, Y + 1)), brightness(BlueRgb));
}

// gleam: at most 20 rows of gradient at the top and 15 at the bottom around
// rows of the plain box colour.
TEST_F(SchemeWindowTest, GleamGradientsFrameAFlatMiddle)
{
    Fl::scheme("gleam");
    const int h = 80;
    draw(FL_UP_BOX, 40, h);
    const int first = Y + 2;
    const int last = Y + h - 3;
    EXPECT_GT(brightness(pixel(X + 20, first)), brightness(BlueRgb));
    EXPECT_LT(brightness(pixel(X + 20, last)), brightness(BlueRgb));
    for (int y = first + 20; y <= last - 15; ++y)
        EXPECT_EQ(pixel(X + 20, y), BlueRgb) << "row " << y - Y;
    // The top rows brighten steadily towards the edge.
    for (int y = first; y < first + 19; ++y)
        EXPECT_GE(brightness(pixel(X + 20, y)), brightness(pixel(X + 20, y + 1))) << "row " << y - Y;

    // A small box still gets both gradients, sharing its height.
    draw(FL_UP_BOX, 40, 12);
    EXPECT_GT(brightness(pixel(X + 20, Y + 2)), brightness(BlueRgb));
    EXPECT_LT(brightness(pixel(X + 20, Y + 9)), brightness(BlueRgb));
}

// The plain round boxes: a stadium, its straight sides outlined in the
// darkest letter, the box colour inside, the corners untouched.
TEST_F(SchemeWindowTest, PlainRoundBoxesAreStadiums)
{
    const uchar* ramp = fl_gray_ramp();
    const unsigned a = Fl::get_color(ramp[uchar('A')]);
    const Rgba darkest{uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), 255};
    for (Fl_Boxtype t : {FL_ROUND_UP_BOX, FL_ROUND_DOWN_BOX}) {
        SCOPED_TRACE(int(t));
        draw(t, 60, 20);
        EXPECT_EQ(pixel(X + 30, Y), darkest);
        EXPECT_EQ(pixel(X + 30, Y + 19), darkest);
        EXPECT_EQ(pixel(X + 30, Y + 10), BlueRgb);
        EXPECT_EQ(pixel(X + 5, Y + 10), BlueRgb);
        EXPECT_EQ(pixel(X, Y), White);
        EXPECT_EQ(pixel(X + 59, Y + 19), White);

        // Square: a circle.
        draw(t, 20, 20);
        EXPECT_EQ(pixel(X + 10, Y + 10), BlueRgb);
        EXPECT_EQ(pixel(X + 1, Y + 1), White);
        EXPECT_EQ(pixel(X + 18, Y + 1), White);
    }
}

} // namespace
