#include "thinclient/gui/fltk/paint_painter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "recording_painter.h"

namespace fltk_test {
namespace {

TEST(PainterTest, OnScreenPainterIsCurrentWithoutARedirection)
{
    EXPECT_EQ(paint::draw, &backEnd_Painter);
    EXPECT_TRUE(paint::draw->onScreen);
    // Only the static painter draws straight to the screen.
    RecordingPainter recording;
    EXPECT_FALSE(recording.onScreen);
    paint::WebGL another;
    EXPECT_FALSE(another.onScreen);
}

TEST(PainterTest, RedirectionsNestAndPutTheFormerPainterBack)
{
    RecordingPainter outer;
    RecordingPainter inner;
    {
        PainterScope first(&outer);
        EXPECT_EQ(paint::draw, &outer);
        EXPECT_FALSE(paint::draw->onScreen);
        try {
            PainterScope second(&inner);
            EXPECT_EQ(paint::draw, &inner);
            throw std::runtime_error("drawing failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(paint::draw, &outer);
    }
    EXPECT_EQ(paint::draw, &backEnd_Painter);
    EXPECT_TRUE(paint::draw->onScreen);
}

TEST(PainterTest, UnscaledImageDrawsTheImageUnturnedAtItsOwnSize)
{
    RecordingPainter painter;
    adt::SharedPtr<gui::SdlSurface> image(new gui::SdlSurface());
    painter.unscaled_image(image, 7, -3);
    ASSERT_EQ(painter.calls.size(), 1u);
    std::ostringstream expected;
    expected << "image " << image.get() << " 7 -3 @0";
    EXPECT_EQ(painter.calls[0], expected.str());
}

} // namespace
} // namespace fltk_test
