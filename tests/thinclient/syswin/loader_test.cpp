// The wait spinner on screen: one at a time, kept by the debug show mode,
// back in the centre within a tick after the viewport changed, and its dots
// painted where and how dark the turn says, one place further each tenth of
// a second of the test clock.
#include "thinclient/syswin/loader.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "frame_capture.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "support/fake_clock.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_painter.h"

namespace {

constexpr int WindowW = 640;
constexpr int WindowH = 480;

// The dots' top-left corners at pixel factor 1, in drawing order: lower
// left, bottom, lower right, right, upper right, top, upper left, left.
constexpr int dotCorners[8][2] = {{12, 50}, {31, 59}, {50, 50}, {59, 31}, {50, 12}, {31, 3}, {12, 12}, {3, 31}};
constexpr unsigned char greys[8] = {0, 31, 79, 133, 184, 221, 255, 0};

class LoaderTest : public gui_test::ScreenWindowTest {
protected:
    LoaderTest() : ScreenWindowTest(WindowW, WindowH, NoFonts, "loader") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
        clock = std::make_unique<vuro_test::FakeClock>();
        frame();
        root = std::make_unique<widgets_test::MainWindow>(0, 0, WindowW, WindowH);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        gui::loaderResetForTests();
        root.reset();
        clock.reset();
        ScreenWindowTest::TearDown();
    }

    // One frame of the loop: the frame tick from the clock, then the due
    // timeouts.
    void frame()
    {
        core::frameTick = uint32_t(adt::Clock());
        GuiMainLoopProcessTimers();
    }
    void tick()
    {
        clock->advance(100);
        frame();
    }
    // The loop's next frame, a millisecond on: a timeout armed in the
    // frame before becomes active.
    void nextFrame()
    {
        clock->advance(1);
        frame();
    }

    // Alpha and grey of the engine's pixel at the centre of the dot.
    static void dotPixel(gui::Loader& loader, int dot, int& alpha, int& grey)
    {
        SDL_Surface* s = loader.engine->surface->surface();
        const int x = dotCorners[dot][0] + 4;
        const int y = dotCorners[dot][1] + 4;
        const uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
        alpha = int(p >> 24);
        grey = int((p >> 16) & 0xFF);
    }

    std::unique_ptr<vuro_test::FakeClock> clock;
    std::unique_ptr<widgets_test::MainWindow> root;
};

TEST_F(LoaderTest, OneSpinnerInTheMiddle)
{
    gui::startMainLoader();
    gui::Loader* first = gui::mainLoader();
    ASSERT_NE(first, nullptr);
    gui::startMainLoader();
    EXPECT_EQ(gui::mainLoader(), first);
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(first->w(), 71);
    EXPECT_EQ(first->h(), 71);
    EXPECT_EQ(first->x(), (WindowW - 71) / 2);
    EXPECT_EQ(first->y(), (WindowH - 71) / 2);
    EXPECT_EQ(first->handle(FL_PUSH), 0) << "the spinner takes no event";
    gui::stopMainLoader();
    EXPECT_EQ(gui::mainLoader(), nullptr);
    gui::stopMainLoader();
}

TEST_F(LoaderTest, DebugShowModeKeepsTheSpinner)
{
    gui::debugLoaderMode(true);
    gui::startMainLoader();
    gui::stopMainLoader();
    EXPECT_NE(gui::mainLoader(), nullptr);
    gui::debugLoaderMode(false);
    gui::stopMainLoader();
    EXPECT_EQ(gui::mainLoader(), nullptr);
}

TEST_F(LoaderTest, BackInTheCentreWithinATick)
{
    gui::startMainLoader();
    nextFrame();
    gui::Loader& loader = *gui::mainLoader();
    const int saved[2] = {fl_viewport_w, fl_viewport_h};
    fl_viewport_w = 500;
    fl_viewport_h = 300;
    clock->advance(98);
    frame();
    EXPECT_EQ(loader.x(), (WindowW - 71) / 2) << "not before the tick";
    clock->advance(1);
    frame();
    EXPECT_EQ(loader.x(), (500 - 71) / 2);
    EXPECT_EQ(loader.y(), (300 - 71) / 2);
    EXPECT_EQ(loader.w(), 71);
    fl_viewport_w = saved[0];
    fl_viewport_h = saved[1];
}

TEST_F(LoaderTest, LargerAtPixelFactorTwo)
{
    fl_pixel_width = 2;
    gui::Loader loader;
    fl_pixel_width = 1;
    EXPECT_EQ(loader.w(), 135);
    EXPECT_EQ(loader.h(), 135);
}

TEST_F(LoaderTest, DotsTurnClockwiseEachTick)
{
    gui::startMainLoader();
    nextFrame();
    gui::Loader& loader = *gui::mainLoader();
    for (int step = 0; step < 10; ++step) {
        SCOPED_TRACE("tick " + std::to_string(step));
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        loader.draw();
        ASSERT_NE(loader.engine.get(), nullptr);
        for (int dot = 0; dot < 8; ++dot) {
            const unsigned char expected = greys[(step + dot) % 8];
            int alpha = 0, grey = 0;
            dotPixel(loader, dot, alpha, grey);
            EXPECT_EQ(alpha, 255 - expected) << "dot " << dot;
            if (alpha > 40)
                EXPECT_NEAR(grey, expected, 2) << "dot " << dot;
        }
        tick();
    }
}

TEST_F(LoaderTest, FirstFrameOnScreen)
{
    gui::startMainLoader();
    gui::Loader& loader = *gui::mainLoader();
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    loader.draw();
    const fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    auto level = [&](int dot) {
        const uint32_t p = f.at(loader.x() + dotCorners[dot][0] + 4, loader.y() + dotCorners[dot][1] + 4);
        return int(p >> 24);
    };
    EXPECT_LT(level(0), 20) << "lower left: black";
    EXPECT_LT(level(7), 20) << "left: black";
    EXPECT_GT(level(6), 245) << "upper left: invisible on the white frame";
    EXPECT_GT(level(2), level(1)) << "lighter along the tail";
    EXPECT_GT(f.at(loader.x() + 35, loader.y() + 35) >> 24, 245u) << "nothing in the middle";
}

TEST_F(LoaderTest, RepaintsOnlyWhenTheTickMoved)
{
    gui::startMainLoader();
    nextFrame();
    gui::Loader& loader = *gui::mainLoader();
    loader.draw();
    loader.engine->clear();
    loader.draw();
    int alpha = 0, grey = 0;
    dotPixel(loader, 0, alpha, grey);
    EXPECT_EQ(alpha, 0) << "the picture of this tick is only copied";
    tick();
    loader.draw();
    dotPixel(loader, 7, alpha, grey);
    EXPECT_EQ(alpha, 255) << "the next tick paints anew";
}

} // namespace
