#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

// Puts the colour map entries the setters change back after each test.
class SystemColorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (unsigned i = 0; i < saved.size(); ++i)
            saved[i] = Fl::get_color(i);
    }
    void TearDown() override
    {
        for (unsigned i = 0; i < saved.size(); ++i)
            Fl::set_color(i, saved[i]);
    }

    static std::vector<int> ramp(int channel)
    {
        std::vector<int> values;
        for (unsigned i = FL_GRAY_RAMP; i < FL_GRAY_RAMP + FL_NUM_GRAY; ++i)
            values.push_back(int((Fl::get_color(i) >> (24 - 8 * channel)) & 0xFF));
        return values;
    }

    std::array<unsigned, 56> saved{};
};

// The expected ramps were computed apart from the toolkit:
// int((i / 23) ** (ln(v / 255) / ln(17 / 23)) * 255 + 0.5) for i = 0 .. 23.
TEST_F(SystemColorsTest, BackgroundRebuildsTheGrayRampPerChannel)
{
    Fl::background(192, 1, 100);
    EXPECT_EQ(ramp(0), (std::vector<int>{0,   13,  26,  38,  49,  61,  72,  83,  95,  106, 117, 128,
                                         138, 149, 160, 171, 181, 192, 203, 213, 224, 234, 245, 255}));
    EXPECT_EQ(ramp(1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 8, 20, 48, 113, 255}));
    EXPECT_EQ(ramp(2), (std::vector<int>{0,  0,  0,  0,  1,  2,   4,   6,   10,  14,  19,  26,
                                         34, 44, 55, 68, 83, 100, 119, 141, 165, 192, 222, 255}));
    EXPECT_EQ(Fl::get_color(FL_BACKGROUND_COLOR), 0xC0016400u);
    // Entries outside the ramp are left alone.
    EXPECT_EQ(Fl::get_color(31), saved[31]);
    EXPECT_EQ(Fl::get_color(FL_FOREGROUND_COLOR), saved[0]);
}

TEST_F(SystemColorsTest, BackgroundKeepsChannelsOffTheEnds)
{
    // 0 acts as 1 and 255 as 254: both give finite, climbing curves.
    Fl::background(0, 255, 254);
    EXPECT_EQ(ramp(0), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 8, 20, 48, 113, 255}));
    const std::vector<int> nearWhite{0,   245, 247, 248, 249, 250, 251, 251, 252, 252, 252, 253,
                                     253, 253, 253, 254, 254, 254, 254, 254, 255, 255, 255, 255};
    EXPECT_EQ(ramp(1), nearWhite);
    EXPECT_EQ(ramp(2), nearWhite);
    EXPECT_EQ(Fl::get_color(FL_BACKGROUND_COLOR), 0x01FEFE00u);
}

TEST_F(SystemColorsTest, ForegroundAndTextBackground)
{
    Fl::foreground(10, 20, 30);
    EXPECT_EQ(Fl::get_color(FL_FOREGROUND_COLOR), 0x0A141E00u);

    // A dark text background turns a dark foreground white...
    Fl::background2(20, 20, 40);
    EXPECT_EQ(Fl::get_color(FL_BACKGROUND2_COLOR), 0x14142800u);
    EXPECT_EQ(Fl::get_color(FL_FOREGROUND_COLOR), 0xFFFFFF00u);
    // ...a light one turns a light foreground black...
    Fl::background2(250, 250, 240);
    EXPECT_EQ(Fl::get_color(FL_FOREGROUND_COLOR), Fl::get_color(FL_BLACK));
    // ...and a readable foreground stays.
    Fl::foreground(200, 0, 0);
    Fl::background2(255, 255, 255);
    EXPECT_EQ(Fl::get_color(FL_FOREGROUND_COLOR), 0xC8000000u);
}

} // namespace
