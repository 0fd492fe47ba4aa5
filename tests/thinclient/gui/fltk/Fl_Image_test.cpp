// Pictures of the toolkit: their size from the surface, the parts drawn,
// scaled copies sharing the pixels, and a label's picture above its text.
#include "thinclient/gui/fltk/FL/Fl_Image.H"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "measuring_font_services.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

using Calls = std::vector<std::string>;

adt::SharedPtr<gui::SdlSurface> surface(int w, int h)
{
    return adt::SharedPtr<gui::SdlSurface>(
        new gui::SdlSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)));
}

std::string address(const Fl_Image& image)
{
    std::ostringstream out;
    out << image.surface().get();
    return out.str();
}

TEST(FlImage, SizeAndPartsOfTheSurface)
{
    Fl_Image image(surface(40, 30));
    EXPECT_EQ(image.w(), 40);
    EXPECT_EQ(image.h(), 30);
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(Fl_Image(adt::SharedPtr<gui::SdlSurface>()).count(), 0);
    EXPECT_TRUE(Fl_Image(5, 5, 3).fail());

    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    const std::string a = address(image);
    image.draw(10, 20);
    image.draw(10, 20, 100, 100, 30, 25);
    image.draw(10, 20, 5, 5, 40, 0);
    EXPECT_EQ(painter.calls, (Calls{"image " + a + " 10 20 from 0 0 40x30", "image " + a + " 10 20 from 30 25 10x5"}));
}

TEST(FlImage, ScaledCopySharesThePixels)
{
    Fl_Image image(surface(40, 30));
    Fl_Image* half = image.copy(20, 15);
    EXPECT_EQ(half->surface().get(), image.surface().get());
    EXPECT_EQ(half->w(), 20);
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    const std::string a = address(image);
    half->draw(0, 0);
    half->draw(0, 0, 10, 10, 5, 5);
    EXPECT_EQ(painter.calls, (Calls{"image " + a + " 0 0 20x15", "clip 0 0 10 10", "image " + a + " -5 -5 20x15",
                                    "unclip"}));
    delete half;
}

TEST(FlImage, LabelPictureSitsAboveItsText)
{
    fltk_test::MeasuringFonts fonts;
    fl_font(0, 14);
    Fl_Image image(surface(20, 10));
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    // A line of 16 under a picture of 10 make a block of 26, centred in 100.
    fl_draw("ab", 0, 0, 100, 100, FL_ALIGN_CENTER, &image);
    ASSERT_EQ(painter.calls.size(), 2u);
    EXPECT_EQ(painter.calls[0], "image " + address(image) + " 40 37 from 0 0 20x10");
    EXPECT_EQ(painter.calls[1], "text ab 44 60");
}

} // namespace
