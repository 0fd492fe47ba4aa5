#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "adt/adt_exception.h"
#include "support/log_capture.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "support/assert_text.h"

namespace {

// The map is global: every test gets back the entries it found.
class FlColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (unsigned i = 0; i < 256; ++i)
            _saved[i] = Fl::get_color(i);
    }
    void TearDown() override
    {
        for (unsigned i = 0; i < 256; ++i)
            Fl::set_color(i, _saved[i]);
    }

    std::array<unsigned, 256> _saved{};
};

TEST_F(FlColorTest, InitialMapFixedEntriesAndGreyRamp)
{
    const unsigned fixed[32] = {
        0x00000000, 0xFF000000, 0x00FF0000, 0xFFFF0000, 0x0000FF00, 0xFF00FF00, 0x00FFFF00, 0xFFFFFF00,
        0x55555500, 0xC6717100, 0x71C67100, 0x8E8E3800, 0x7171C600, 0x8E388E00, 0x388E8E00, 0x00008000,
        0xA8A89800, 0xE8E8D800, 0x68685800, 0x98A8A800, 0xD8E8E800, 0x58686800, 0x9C9CA800, 0xDCDCE800,
        0x5C5C6800, 0x9CA89C00, 0xDCE8DC00, 0x5C685C00, 0x90909000, 0xC0C0C000, 0x50505000, 0xA0A0A000,
    };
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_EQ(Fl::get_color(i), fixed[i]) << i;

    const unsigned grays[24] = {0x00, 0x0D, 0x1A, 0x26, 0x31, 0x3D, 0x48, 0x55, 0x5F, 0x6A, 0x75, 0x80,
                                0x8A, 0x95, 0xA0, 0xAA, 0xB5, 0xC0, 0xCB, 0xD5, 0xE0, 0xEA, 0xF5, 0xFF};
    for (unsigned i = 0; i < 24; ++i) {
        const unsigned g = grays[i];
        EXPECT_EQ(Fl::get_color(32 + i), (g << 24) | (g << 16) | (g << 8)) << 32 + i;
    }
    EXPECT_EQ(Fl::get_color(FL_BACKGROUND_COLOR), 0xC0C0C000u);
}

TEST_F(FlColorTest, InitialMapColourCube)
{
    const unsigned redBlue[5] = {0x00, 0x3F, 0x7F, 0xBF, 0xFF};
    const unsigned green[8] = {0x00, 0x24, 0x48, 0x6D, 0x91, 0xB6, 0xDA, 0xFF};
    for (unsigned b = 0; b < 5; ++b) {
        for (unsigned r = 0; r < 5; ++r) {
            for (unsigned g = 0; g < 8; ++g) {
                const unsigned index = 56 + g + 8 * (r + 5 * b);
                EXPECT_EQ(Fl::get_color(index), (redBlue[r] << 24) | (green[g] << 16) | (redBlue[b] << 8)) << index;
            }
        }
    }
    // The named cube colours.
    EXPECT_EQ(Fl::get_color(FL_BLACK), 0x00000000u);
    EXPECT_EQ(Fl::get_color(FL_WHITE), 0xFFFFFF00u);
    EXPECT_EQ(Fl::get_color(FL_RED), 0xFF000000u);
    EXPECT_EQ(Fl::get_color(FL_GREEN), 0x00FF0000u);
    EXPECT_EQ(Fl::get_color(FL_BLUE), 0x0000FF00u);
    EXPECT_EQ(Fl::get_color(FL_YELLOW), 0xFFFF0000u);
    EXPECT_EQ(Fl::get_color(FL_MAGENTA), 0xFF00FF00u);
    EXPECT_EQ(Fl::get_color(FL_CYAN), 0x00FFFF00u);
    EXPECT_EQ(Fl::get_color(FL_DARK_RED), 0x7F000000u);
    EXPECT_EQ(Fl::get_color(FL_DARK_GREEN), 0x00910000u);
    EXPECT_EQ(Fl::get_color(FL_DARK_YELLOW), 0x7F910000u);
    EXPECT_EQ(Fl::get_color(FL_DARK_BLUE), 0x00007F00u);
    EXPECT_EQ(Fl::get_color(FL_DARK_MAGENTA), 0x7F007F00u);
    EXPECT_EQ(Fl::get_color(FL_DARK_CYAN), 0x00917F00u);
}

TEST_F(FlColorTest, GetColourOfIndicesAndRgbValues)
{
    EXPECT_EQ(Fl::get_color(0xFF000000), 0xFF000000u);
    EXPECT_EQ(Fl::get_color(88), 0xFF000000u);
    // Above 255 every value is RGB, even with only the blue byte set.
    EXPECT_EQ(Fl::get_color(256), 256u);
    EXPECT_EQ(Fl::get_color(0x12345678), 0x12345678u);

    unsigned char r = 1, g = 2, b = 3;
    Fl::get_color(0x12345678, r, g, b);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x56);
    Fl::get_color(FL_SELECTION_COLOR, r, g, b);
    EXPECT_EQ(r, 0x00);
    EXPECT_EQ(g, 0x00);
    EXPECT_EQ(b, 0x80);
    Fl::get_color(9, r, g, b);
    EXPECT_EQ(r, 0xC6);
    EXPECT_EQ(g, 0x71);
    EXPECT_EQ(b, 0x71);
}

TEST_F(FlColorTest, SetColourChangesOneEntry)
{
    Fl::set_color(FL_FREE_COLOR, 0x11223300u);
    EXPECT_EQ(Fl::get_color(FL_FREE_COLOR), 0x11223300u);
    EXPECT_EQ(Fl::get_color(FL_FREE_COLOR + 1), 0xE8E8D800u);

    // The byte form takes the low 8 bits of the index.
    Fl::set_color(300, 1, 2, 3);
    EXPECT_EQ(Fl::get_color(44), 0x01020300u);
    Fl::set_color(255, 0x10, 0x20, 0x30);
    EXPECT_EQ(Fl::get_color(FL_WHITE), 0x10203000u);

    // Colour functions see the changed entry.
    Fl::set_color(FL_BACKGROUND_COLOR, 0xFE, 0xFE, 0xFE);
    EXPECT_EQ(fl_inactive(FL_BACKGROUND_COLOR), 0xFEFEFE00u);
}

TEST_F(FlColorTest, SetColourRejectsAnIndexAbove255)
{
    vuro_test::LogCapture log;
    EXPECT_EQ(vuro_test::assertText([] { Fl::set_color(300, 0x12345600u); }), "ASSERT: i<256");
    EXPECT_TRUE(log.contains("ASSERT: i<256 in static void Fl::set_color(Fl_Color, unsigned int)")) << log.text();
    for (unsigned i = 0; i < 256; ++i)
        EXPECT_EQ(Fl::get_color(i), _saved[i]) << i;
}

TEST_F(FlColorTest, AverageOfTwoColours)
{
    struct Row {
        Fl_Color c1;
        Fl_Color c2;
        float weight;
        Fl_Color expected;
    };
    const Row rows[] = {
        // Red and blue: 127.5 truncates to 127.
        {1, 4, 0.5f, 0x7F007F00},
        {FL_RED, FL_BLUE, 0.5f, 0x7F007F00},
        // The ends give one of the colours, in RGB form.
        {FL_RED, FL_BLUE, 1.0f, 0xFF000000},
        {FL_RED, FL_BLUE, 0.0f, 0x0000FF00},
        {9, 0xFFFFFF00, 1.0f, 0xC6717100},
        // All three channels zero: black as index 56.
        {1, 56, 0.0f, 56},
        {0x12345600, 56, 0.0f, 56},
        {FL_WHITE, FL_BLACK, 0.0f, 56},
        {0x01010100, 56, 0.5f, 56},
        {0, 0, 0.25f, 56},
        {0x02020200, 56, 0.5f, 0x01010100},
        // Weights outside 0..1: truncated, then the low 8 bits.
        {0x0A141E00, 56, -1.0f, 0xF6ECE200},
        {0x01010100, 56, 300.0f, 0x2C2C2C00},
        {0x80808000, 56, 2.0f, 56},
        {0x01010100, 56, 3.0e9f, 56},
        {0x01010100, 56, std::numeric_limits<float>::infinity(), 56},
        {0x01010100, 56, std::numeric_limits<float>::quiet_NaN(), 56},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fl_color_average(row.c1, row.c2, row.weight), row.expected)
            << std::hex << row.c1 << " " << row.c2 << " " << row.weight;
    }
}

TEST_F(FlColorTest, InactiveColourInSinglePrecision)
{
    struct Row {
        Fl_Color c;
        Fl_Color expected;
    };
    const Row rows[] = {
        // 192 x (1 - 0.33) = 128.64
        {FL_BLACK, 0x80808000},
        // 192 x 0.33 + 192 x (1 - 0.33) is 191.99998 in single precision.
        {FL_BACKGROUND_COLOR, 0xBFBFBF00},
        {FL_WHITE, 0xD4D4D400},
        {9, 0xC1A5A500},
        {FL_SELECTION_COLOR, 0x8080AA00},
        {0xFF000000, 0xD4808000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fl_inactive(row.c), row.expected) << std::hex << row.c;
}

TEST_F(FlColorTest, ContrastKeepsReadableForegrounds)
{
    struct Row {
        Fl_Color fg;
        Fl_Color bg;
        Fl_Color expected;
    };
    const Row rows[] = {
        // Luminances 0 and 192: fg as passed.
        {56, 49, 56},
        // 0 and 85, dark background: white.
        {32, 39, 255},
        // 255 and 192, light background: black.
        {255, 49, 56},
        {FL_WHITE, FL_BLACK, FL_WHITE},
        // The index is returned as it was passed, not resolved.
        {FL_FOREGROUND_COLOR, FL_BACKGROUND2_COLOR, FL_FOREGROUND_COLOR},
        {0xFFFFFF00, 49, 56},
        // A difference of exactly 100 is enough, 99 is not.
        {0x64646400, 56, 0x64646400},
        {56, 0x64646400, 56},
        {0x63636300, 56, 255},
        // The background's luminance 127 is dark, 128 light.
        {0x7F7F7F00, 0x7F7F7F00, 255},
        {0x80808000, 0x80808000, 56},
        // Luminance weights 30/59/11: pure green is 150, pure blue 28.
        {FL_GREEN, FL_BLACK, FL_GREEN},
        {FL_BLUE, FL_BLACK, 255},
        {FL_BLUE, FL_WHITE, FL_BLUE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fl_contrast(row.fg, row.bg), row.expected) << std::hex << row.fg << " on " << row.bg;
}

} // namespace
