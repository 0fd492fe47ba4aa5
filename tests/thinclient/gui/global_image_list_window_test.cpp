// Icons drawn on screen through their kept GL textures: the pixels of the
// decoded ICO entry reach the frame, and a texture lives while its image is
// painted between two aging steps.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "adt/adt_buffer.h"
#include "common/svg_renderer.h"
#include "fltk_gl_test_window.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_surface.h"

namespace {

using fltk_test::Rgba;

class IconWindowTest : public fltk_test::GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        fl_pixel_width = 1;
    }
};

// The colour an ICO pixel (B, G, R, A) gives over white.
Rgba overWhite(const uint8_t* p)
{
    auto mix = [&](int c) { return uint8_t((c * p[3] + 255 * (255 - p[3]) + 127) / 255); };
    return {mix(p[2]), mix(p[1]), mix(p[0]), 255};
}

TEST_F(IconWindowTest, OpaqueIconPixelsReachTheFrameAndTexturesAgeOut)
{
    ASSERT_TRUE(paint::draw->onScreen);
    gui::draw_image(3511, 0, 20, 30, false);
    adt::MemoryBuffer pixels;
    ASSERT_TRUE(iconDefToPixelsUnchecked(*findIconDefById(3511), nullptr, 16, pixels, DefaultParameters, false));
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = pixels.Data() + (y * 16 + x) * 4;
            if (p[3] != 255)
                continue;
            ++opaque;
            EXPECT_EQ(pixel(20 + x, 30 + y), overWhite(p)) << x << "," << y;
        }
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(countOtherThan(0, 0, fltk_test::WindowW, 30, fltk_test::White), 0);

    ASSERT_EQ(gui::standardImageCache.items.Count(), 1);
    gui::StandardImageCacheItem* item = gui::standardImageCache.items.FindKey({3511, 16, true, SvgParameters()});
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->texture, nullptr);
    gui::standardImageCache.update(); // painted in this frame: kept
    EXPECT_NE(item->texture, nullptr);
    EXPECT_EQ(gui::standardImageCache.textureCount, 1);
    gui::standardImageCache.update(); // not painted since: released, the image stays
    EXPECT_EQ(item->texture, nullptr);
    EXPECT_EQ(gui::standardImageCache.textureCount, 0);
    EXPECT_EQ(gui::standardImageCache.items.Count(), 1);
    gui::draw_image(3511, 0, 20, 30, false);
    EXPECT_NE(item->texture, nullptr);
}

} // namespace
