#include "cursor_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace fltk_test {

namespace {

Display* windowDisplay(Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!fl_window || !SDL_GetWindowWMInfo(fl_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    *window = info.info.x11.window;
    return info.info.x11.display;
}

} // namespace

std::string ShownCursor::describe() const
{
    return std::to_string(w) + "x" + std::to_string(h) + " hot (" + std::to_string(xhot) + ", " +
           std::to_string(yhot) + ")";
}

bool pointerIntoWindow(int x, int y)
{
    Window window = 0;
    Display* d = windowDisplay(&window);
    int eventBase = 0, errorBase = 0;
    if (!d || !XFixesQueryExtension(d, &eventBase, &errorBase))
        return false;
    XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
    XSync(d, False);
    return true;
}

ShownCursor shownCursor()
{
    ShownCursor c;
    Window window = 0;
    Display* d = windowDisplay(&window);
    if (!d)
        return c;
    // SDL's requests and ours share its connection: handled in order.
    XSync(d, False);
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image)
        return c;
    c.w = image->width;
    c.h = image->height;
    c.xhot = image->xhot;
    c.yhot = image->yhot;
    c.pixels.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
    XFree(image);
    return c;
}

} // namespace fltk_test
