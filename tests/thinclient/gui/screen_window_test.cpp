#include "screen_window_test.h"

#include <cstdlib>
#include <iostream>

#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"

namespace gui_test {

std::string programFolder()
{
    char exe[4096] = {};
    adt::GetExeFileName(exe, sizeof exe);
    std::string folder = exe;
    folder.erase(folder.rfind('/'));
    return folder;
}

ScreenWindowTest::ScreenWindowTest(int width, int height, Fonts fonts, std::string label)
    : windowW(width), windowH(height), _fonts(fonts), _label(std::move(label))
{
}

void ScreenWindowTest::SetUp()
{
    // Without a display SDL would fall back silently to its off-screen driver.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    tools::MainWindowStartup& geometry = tools::mainWindowStartup;
    geometry.width = windowW;
    geometry.height = windowH;
    geometry.state = 0;
    fl_pixel_width_assigned = true;
    fl_pixel_width = 1;
    const std::string title = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    ASSERT_TRUE(fltk_test::startGuiSystem(title.c_str())) << SDL_GetError();
    ASSERT_EQ(fl_viewport_w, windowW);
    ASSERT_EQ(fl_viewport_h, windowH);
    if (_fonts == BuiltinFonts) {
        // As the toolkit's start does: the font table from the program's
        // folder, font 0 current.
        gui::installFontServices();
        paint::toolkitPaintServices().loadFontFiles(programFolder().c_str());
        ASSERT_NE(sdl_currentFont, nullptr);
    }
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
}

void ScreenWindowTest::TearDown()
{
    if (!fl_window)
        return;
    if (HasFailure()) {
        const fltk_test::Frame frame = fltk_test::readDrawnFrame(0, 0, windowW, windowH);
        const std::string path = fltk_test::failedFramePath(_label);
        if (fltk_test::savePng(frame, path))
            std::cout << "The frame of the failed test: " << path << std::endl;
    }
    // The textures go while their context still exists.
    clearFontAndTextureCache(true);
    CloseGuiSystem();
}

} // namespace gui_test
