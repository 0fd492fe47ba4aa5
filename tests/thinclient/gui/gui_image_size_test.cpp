#include "thinclient/gui/gui_image_size.h"

#include <gtest/gtest.h>

#include <iterator>

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace {

class ImageSizeTest : public ::testing::Test {
protected:
    void SetUp() override { savedPixelWidth = fl_pixel_width; }
    void TearDown() override { fl_pixel_width = savedPixelWidth; }

private:
    int32_t savedPixelWidth = 1;
};

TEST_F(ImageSizeTest, SizeClassesGiveTheirDeviceEdgeAtPixelWidthsOneAndTwo)
{
    struct Case {
        gui::ImageSize size;
        int32_t logicalEdge;
        gui::ImageDimension atWidth1;
        gui::ImageDimension atWidth2;
    };
    const Case cases[] = {
        {0, 16, 16, 32},
        {1, 24, 24, 48},
        {2, 32, 32, 64},
        {3, 48, 48, 96},
        {4, 64, 64, 128},
        {5, 128, 128, 256},
        {6, 256, 256, 512},
        {7, 0, 0, 0},
        {-1, 0, 0, 0},
        {100, 0, 0, 0},
        {INT32_MIN, 0, 0, 0},
        {INT32_MAX, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size class " << c.size);
        EXPECT_EQ(gui::imageSizeEdge(c.size), c.logicalEdge);
        fl_pixel_width = 1;
        EXPECT_EQ(gui::imageDimension(c.size), c.atWidth1);
        fl_pixel_width = 2;
        EXPECT_EQ(gui::imageDimension(c.size), c.atWidth2);
    }
}

TEST_F(ImageSizeTest, TheDeviceEdgeFollowsEveryPixelWidth)
{
    for (int32_t width = 1; width <= 8; ++width) {
        fl_pixel_width = width;
        EXPECT_EQ(gui::imageDimension(3), 48 * width);
        EXPECT_EQ(gui::imageDimension(6), 256 * width);
        EXPECT_EQ(gui::imageDimension(7), 0);
    }
}

TEST(ImageSize, StandardDimensionsAscendFromSixteenToTwoHundredFiftySix)
{
    const gui::ImageDimension expected[] = {16, 24, 32, 48, 64, 128, 256};
    ASSERT_EQ(std::size(gui::standardImageDimensions), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(gui::standardImageDimensions[i], expected[i]) << "position " << i;
}

} // namespace
