#include "fltk_gl_test_window.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "frame_capture.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace fltk_test {

namespace {

// The window opened the way the client opens it, the renderer started on it.
void openWindow()
{
    // Without a display SDL would fall back silently to its off-screen driver.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    tools::MainWindowStartup& geometry = tools::mainWindowStartup;
    geometry.width = WindowW;
    geometry.height = WindowH;
    geometry.state = 0;
    ASSERT_TRUE(startGuiSystem("fltk_gl_tests")) << SDL_GetError();
    ASSERT_NE(fl_window, nullptr);
    ASSERT_NE(SDL_GL_GetCurrentContext(), nullptr);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(fl_window, &w, &h);
    ASSERT_EQ(w, WindowW);
    ASSERT_EQ(h, WindowH);
    ASSERT_EQ(fl_viewport_w, WindowW);
    ASSERT_EQ(fl_viewport_h, WindowH);
}

std::vector<uint8_t> readFrameTopDown()
{
    const size_t row = size_t(WindowW) * 4;
    std::vector<uint8_t> bottomUp(row * WindowH);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WindowW, WindowH, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < WindowH; ++y)
        std::copy_n(bottomUp.data() + (WindowH - 1 - y) * row, row, topDown.data() + y * row);
    return topDown;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

void GlWindowTest::SetUp()
{
    openWindow();
    ASSERT_NE(fl_window, nullptr);
    fl_pixel_width = 1;
    fl_global_alpha = 255;
    core::frameTick = 0;
    mainLoopActive = true;
    gui::set_full_color(0, 0, 0, 255);
    renderer_BlendMode = SDL_BLENDMODE_NONE;
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
}

void GlWindowTest::TearDown()
{
    if (!fl_window)
        return;
    if (HasFailure()) {
        std::vector<uint8_t> frame = readFrameTopDown();
        SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(frame.data(), WindowW, WindowH, 32, WindowW * 4,
                                                        0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u);
        const std::string path = framePath();
        if (surface && IMG_SavePNG(surface, path.c_str()) == 0)
            std::cout << "The frame of the failed test: " << path << std::endl;
        else
            std::cout << "The frame of the failed test could not be saved: " << SDL_GetError() << std::endl;
        SDL_FreeSurface(surface);
    }
    CloseGuiSystem();
}

std::string GlWindowTest::framePath() const
{
    const char* tmp = getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return folder + "/fltk_gl_" + name + "_" + std::to_string(getpid()) + ".png";
}

Rgba GlWindowTest::pixel(int x, int y)
{
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, WindowH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

int GlWindowTest::countOtherThan(int x, int y, int w, int h, Rgba c)
{
    std::vector<uint8_t> frame = readFrameTopDown();
    int count = 0;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const uint8_t* p = frame.data() + (size_t(row) * WindowW + col) * 4;
            if (!(Rgba{p[0], p[1], p[2], p[3]} == c))
                ++count;
        }
    }
    return count;
}

void GlWindowTest::expectCoverage(int x, int y, int w, int h, const std::function<bool(int, int)>& covered,
                                  Rgba colour)
{
    std::vector<uint8_t> frame = readFrameTopDown();
    int differences = 0;
    std::ostringstream report;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const uint8_t* p = frame.data() + (size_t(row) * WindowW + col) * 4;
            const Rgba actual{p[0], p[1], p[2], p[3]};
            const Rgba expected = covered(col, row) ? colour : White;
            if (actual == expected)
                continue;
            if (++differences <= 8)
                report << "\n  (" << col << ", " << row << ") is " << actual << ", expected " << expected;
        }
    }
    EXPECT_EQ(differences, 0) << "device pixels that differ:" << report.str();
}

int GlWindowTest::countNotWhite()
{
    return countOtherThan(0, 0, WindowW, WindowH, White);
}

} // namespace fltk_test
