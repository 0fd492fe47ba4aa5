#include "thinclient/gui/fltk/fltk_sdl2_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace {

void sendToRoot(Display* display, Window window, const char* messageType, long data0)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.serial = 0;
    event.xclient.send_event = True;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, messageType, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = data0;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

} // namespace

bool get_property(Display* display, Window window, Atom type, const char* name, unsigned long& value)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return false;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &actualFormat,
                                          &items, &bytesAfter, &data);
    const bool read = status == Success && actualType == type && actualFormat == 32 && items >= 1 && data;
    if (read) {
        // Xlib hands 32-bit items over as longs.
        value = reinterpret_cast<unsigned long*>(data)[0];
    }
    if (data)
        XFree(data);
    return read;
}

void x11_raise_app(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    unsigned long desktop = 0;
    if (get_property(display, window, XA_CARDINAL, "_NET_WM_DESKTOP", desktop) ||
        get_property(display, window, XA_CARDINAL, "_WIN_WORKSPACE", desktop)) {
        sendToRoot(display, root, "_NET_CURRENT_DESKTOP", long(desktop));
    }
    sendToRoot(display, window, "_NET_ACTIVE_WINDOW", 0);
    XMapRaised(display, window);
    // Called outside the frame loop: the requests go out now.
    XFlush(display);
}

namespace gui {

void raise_app()
{
    if (!fl_window)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(fl_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    x11_raise_app(info.info.x11.display, info.info.x11.window);
}

bool wait_display_or(int fd, uint32_t ms)
{
    if (!fl_window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(fl_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // Events Xlib has already read off the connection would not wake the
    // poll: they are taken into the SDL queue first, and a queued event ends
    // the wait before it starts.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
    pollfd fds[2] = {{ConnectionNumber(info.info.x11.display), POLLIN, 0}, {fd, POLLIN, 0}};
    ::poll(fds, fd >= 0 ? 2 : 1, int(ms));
    return true;
}

} // namespace gui
