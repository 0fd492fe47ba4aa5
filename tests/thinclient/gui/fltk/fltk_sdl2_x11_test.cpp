#include "thinclient/gui/fltk/fltk_sdl2_x11.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace {

// Two connections to the X server: one raises a window of its own, the other
// watches the root window the way a window manager would.
class RaiseAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        watcher = XOpenDisplay(nullptr);
        if (!display || !watcher)
            GTEST_SKIP() << "no X server";
        root = DefaultRootWindow(display);
        XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
        XSync(watcher, False);
        window = XCreateSimpleWindow(display, root, 0, 0, 40, 30, 0, 0, 0);
        ownWindow = window;
        XSync(display, False);
        drain();
    }

    void TearDown() override
    {
        if (display) {
            XDestroyWindow(display, ownWindow);
            XCloseDisplay(display);
        }
        if (watcher)
            XCloseDisplay(watcher);
    }

    std::vector<XEvent> drain()
    {
        XSync(display, False);
        XSync(watcher, False);
        std::vector<XEvent> events;
        while (XPending(watcher)) {
            XEvent event;
            XNextEvent(watcher, &event);
            events.push_back(event);
        }
        return events;
    }

    // The client messages seen, as "name window data0..data4", and the
    // windows mapped.
    std::vector<std::string> observed()
    {
        std::vector<std::string> seen;
        for (const XEvent& event : drain()) {
            // Other tests share the X server: keep only messages about this
            // test's window (the root's desktop switch names it nowhere, so
            // root messages are kept too).
            if (event.type == ClientMessage && event.xclient.window != root && event.xclient.window != window)
                continue;
            if (event.type == ClientMessage) {
                char* name = XGetAtomName(watcher, event.xclient.message_type);
                std::string line = std::string(name) + (event.xclient.window == root ? " root" : " window") +
                                   " format " + std::to_string(event.xclient.format);
                XFree(name);
                for (long item : event.xclient.data.l)
                    line += " " + std::to_string(item);
                seen.push_back(line);
            } else if (event.type == MapNotify && event.xmap.window == window) {
                seen.push_back("mapped");
            }
        }
        return seen;
    }

    void setCardinal(const char* name, Atom type, unsigned long value)
    {
        const long item = long(value);
        XChangeProperty(display, window, XInternAtom(display, name, False), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&item), 1);
        XSync(display, False);
    }

    Display* display = nullptr;
    Display* watcher = nullptr;
    Window root = 0;
    // The window the observations are about.
    Window window = 0;
    Window ownWindow = 0;
};

TEST_F(RaiseAppTest, WithoutADesktopPropertyTheWindowIsOnlyActivatedAndRaised)
{
    x11_raise_app(display, window);
    EXPECT_EQ((std::vector<std::string>{"_NET_ACTIVE_WINDOW window format 32 0 0 0 0 0", "mapped"}), observed());
}

TEST_F(RaiseAppTest, TheWindowsDesktopIsSwitchedToFirst)
{
    setCardinal("_NET_WM_DESKTOP", XA_CARDINAL, 3);
    setCardinal("_WIN_WORKSPACE", XA_CARDINAL, 5);
    x11_raise_app(display, window);
    EXPECT_EQ((std::vector<std::string>{"_NET_CURRENT_DESKTOP root format 32 3 0 0 0 0",
                                        "_NET_ACTIVE_WINDOW window format 32 0 0 0 0 0", "mapped"}),
              observed());
}

TEST_F(RaiseAppTest, TheOlderWorkspacePropertyStandsInAndOtherTypesDoNot)
{
    setCardinal("_NET_WM_DESKTOP", XA_INTEGER, 3);
    setCardinal("_WIN_WORKSPACE", XA_CARDINAL, 5);
    x11_raise_app(display, window);
    EXPECT_EQ((std::vector<std::string>{"_NET_CURRENT_DESKTOP root format 32 5 0 0 0 0",
                                        "_NET_ACTIVE_WINDOW window format 32 0 0 0 0 0", "mapped"}),
              observed());
}

TEST_F(RaiseAppTest, GetPropertyReadsTheFirstItemOfTheRightTypeOnly)
{
    unsigned long value = 77;
    const char* unknown = "VURO_TEST_PROPERTY_NEVER_INTERNED";
    EXPECT_FALSE(get_property(display, window, XA_CARDINAL, unknown, value));
    // Asking does not create the atom.
    EXPECT_EQ(None, XInternAtom(display, unknown, True));
    EXPECT_EQ(77u, value);

    setCardinal("VURO_TEST_DESKTOP", XA_CARDINAL, 0xFFFFFFFFu);
    EXPECT_TRUE(get_property(display, window, XA_CARDINAL, "VURO_TEST_DESKTOP", value));
    EXPECT_EQ(0xFFFFFFFFu, value & 0xFFFFFFFFu);
    value = 77;
    EXPECT_FALSE(get_property(display, window, XA_INTEGER, "VURO_TEST_DESKTOP", value));
    EXPECT_EQ(77u, value);

    // Present as an atom but not set on this window.
    XInternAtom(display, "VURO_TEST_UNSET", False);
    EXPECT_FALSE(get_property(display, window, XA_CARDINAL, "VURO_TEST_UNSET", value));
}

// The application's own SDL window, raised through gui::raise_app.
class RaiseSdlWindowTest : public RaiseAppTest {
protected:
    void SetUp() override
    {
        RaiseAppTest::SetUp();
        if (IsSkipped())
            return;
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    void TearDown() override
    {
        if (opened)
            CloseGuiSystem();
        RaiseAppTest::TearDown();
    }

    bool opened = false;
};

TEST_F(RaiseSdlWindowTest, WithoutAWindowNothingIsSent)
{
    ASSERT_EQ(nullptr, fl_window);
    gui::raise_app();
    EXPECT_TRUE(observed().empty());
}

TEST_F(RaiseSdlWindowTest, TheApplicationWindowIsActivated)
{
    ASSERT_TRUE(fltk_test::startGuiSystem("VURO Client")) << SDL_GetError();
    opened = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(fl_window, &info));
    window = info.info.x11.window;
    drain();

    gui::raise_app();
    const std::vector<std::string> seen = observed();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ("_NET_ACTIVE_WINDOW window format 32 0 0 0 0 0", seen.front());
}

} // namespace
