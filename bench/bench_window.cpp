#include "bench_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "adt/adt_system.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/font_manager.h"

namespace vuro_bench {

bool openScreenWindow(const char* title, int width, int height)
{
    static bool opened = false;
    if (opened)
        return fl_window != nullptr;
    opened = true;
    if (!getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "x11", 1);
    tools::MainWindowStartup& geometry = tools::mainWindowStartup;
    geometry.width = width;
    geometry.height = height;
    geometry.state = 0;
    fl_pixel_width_assigned = true;
    fl_pixel_width = 1;
    // The font table makes font 0, the system face at the normal size,
    // current once the faces are loaded.
    gui::installFontServices();
    char exe[4096] = {};
    adt::GetExeFileName(exe, sizeof exe);
    std::string folder = exe;
    folder.erase(folder.rfind('/'));
    if (!InitGuiSystem(title, folder.c_str())) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace vuro_bench
