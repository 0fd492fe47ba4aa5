// A second X client for the clipboard tests, for owners and requestors that
// xclip cannot play. It prints "ready" once it holds CLIPBOARD (or has sent
// its request) and then behaves as its mode says:
//   silent            owns CLIPBOARD and never answers a request
//   vanish            answers the first request with INCR, then destroys its
//                     window and leaves without sending a piece
//   map TEXT DATA     offers TARGETS, the web custom format map TEXT and the
//                     custom target of index 0 with DATA
//   request TARGET    asks the owner for TARGET and leaves at once, so that
//                     the answer meets a window that is gone
//   obsolete TARGET   asks for TARGET naming no property, as requestors
//                     before the conventions did, and prints the property
//                     the answer names and the bytes found there
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* mapTarget = "application/web;type=\"custom/formatmap\"";
const char* customTarget = "application/web;type=\"custom/format0\"";

void reply(Display* d, const XSelectionRequestEvent& r, Atom property)
{
    XEvent e{};
    e.xselection.type = SelectionNotify;
    e.xselection.requestor = r.requestor;
    e.xselection.selection = r.selection;
    e.xselection.target = r.target;
    e.xselection.property = property;
    e.xselection.time = r.time;
    XSendEvent(d, r.requestor, False, 0, &e);
    XFlush(d);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 3;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    if (mode == "request" && argc > 2) {
        XConvertSelection(d, clipboard, XInternAtom(d, argv[2], False), XInternAtom(d, "HELPER", False), w,
                          CurrentTime);
        XDestroyWindow(d, w);
        XSync(d, False);
        std::puts("ready");
        std::fflush(stdout);
        XCloseDisplay(d);
        return 0;
    }
    if (mode == "obsolete" && argc > 2) {
        const Atom target = XInternAtom(d, argv[2], False);
        XConvertSelection(d, clipboard, target, None, w, CurrentTime);
        XFlush(d);
        XEvent e;
        do
            XNextEvent(d, &e);
        while (e.type != SelectionNotify);
        std::string out = "property=";
        if (e.xselection.property == None) {
            out += "None";
        } else {
            char* name = XGetAtomName(d, e.xselection.property);
            out += name;
            XFree(name);
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, w, e.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                out += "\n";
                out.append(reinterpret_cast<const char*>(data), items * size_t(format / 8));
                XFree(data);
            }
        }
        std::fputs(out.c_str(), stdout);
        XCloseDisplay(d);
        return 0;
    }
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    if (XGetSelectionOwner(d, clipboard) != w)
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom map = XInternAtom(d, mapTarget, False);
    const Atom custom = XInternAtom(d, customTarget, False);
    const Atom incr = XInternAtom(d, "INCR", False);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionClear)
            break;
        if (e.type != SelectionRequest || mode == "silent")
            continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (mode == "vanish") {
            const long size = 1 << 20;
            XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            reply(d, r, r.property);
            XDestroyWindow(d, w);
            XSync(d, False);
            break;
        }
        if (mode == "map" && argc > 3) {
            if (r.target == targets) {
                const Atom list[] = {targets, map, custom};
                XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list), 3);
                reply(d, r, r.property);
            } else if (r.target == map || r.target == custom) {
                const char* text = r.target == map ? argv[2] : argv[3];
                XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
                reply(d, r, r.property);
            } else {
                reply(d, r, None);
            }
        }
    }
    XCloseDisplay(d);
    return 0;
}
