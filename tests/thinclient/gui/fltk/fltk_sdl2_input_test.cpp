// Input end to end in a real window: keys and the mouse injected into the X
// server through XTest, window, drop and finger events pushed onto SDL's
// queue, all going through the frame loop to the widgets. The test moves the
// real pointer and the keyboard focus, so it runs alone.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "support/fake_clock.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/main_window_services.h"
#include "widget_test_support.h"

namespace {

using fltk_test::RecWidget;

// What a widget saw of one event.
struct Seen {
    int event;
    int key;
    std::string text;
    int state;
    int x;
    int y;
    int clicks;
    int button;
    int dy;
    bool finger;
};

struct DropCall {
    int x;
    int y;
    std::string text;
};
std::vector<DropCall> drops;

void recordDrop(int x, int y, unsigned long, char*, int, void*, unsigned long)
{
    drops.push_back(DropCall{x, y, std::string(Fl::event_text(), size_t(Fl::event_length()))});
}

class InputWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        tools::MainWindowStartup& s = tools::mainWindowStartup;
        s.x = 40;
        s.y = 30;
        s.width = 400;
        s.height = 300;
        s.state = 1;
        core::frameTick = uint32_t(adt::Clock());
        ASSERT_TRUE(fltk_test::startGuiSystem("Input")) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(fl_window, &info));
        display = info.info.x11.display;
        xwindow = info.info.x11.window;
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));

        root = std::make_unique<Fl_Window>(400, 300);
        target = record(new RecWidget(20, 20, 200, 100, "w"));
        root->end();
        root->show();
        Fl::focus(target);
        SDL_RaiseWindow(fl_window);
        SDL_SetWindowInputFocus(fl_window);
        settle();
        seen.clear();
    }
    void TearDown() override
    {
        if (display) {
            for (KeySym k : {XK_Control_L, XK_Alt_L, XK_a, XK_c, XK_x, XK_y})
                XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), False, CurrentTime);
            for (unsigned b = 1; b <= 3; ++b)
                XTestFakeButtonEvent(display, b, False, CurrentTime);
            XSync(display, False);
        }
        root.reset();
        if (fl_window)
            CloseGuiSystem();
    }

    RecWidget* record(RecWidget* w)
    {
        w->onHandle = [this](int event) {
            switch (event) {
            case FL_KEYBOARD:
            case FL_KEYUP:
            case FL_PUSH:
            case FL_RELEASE:
            case FL_DRAG:
            case FL_MOUSEWHEEL:
                break;
            case FL_ENTER:
            case FL_MOVE:
            case FL_FOCUS:
                return 1;
            default:
                return 0;
            }
            seen.push_back(Seen{event, Fl::event_key(), std::string(Fl::event_text(), size_t(Fl::event_length())),
                                Fl::event_state(), Fl::event_x(), Fl::event_y(), Fl::event_clicks(),
                                Fl::event_button(), Fl::event_dy(), gui::fingerEvent()});
            if (event == FL_PUSH && asksDoubleClick)
                gui::waitDoubleClick();
            return 1;
        };
        return w;
    }

    // One frame of the frame loop, the frame clock afterMs further on.
    void frame(int64_t afterMs = 1)
    {
        _clock.advance(afterMs);
        core::frameTick = uint32_t(adt::Clock());
        GuiMainLoopProcessEvents();
        GuiMainLoopProcessTimers();
        bool painted = false, handled = false;
        GuiMainLoop(painted, handled);
    }

    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            XSync(display, False);
            frame();
        }
    }

    // Runs frames until the widget has seen count events; the X server has
    // answered everything injected before the first of them.
    bool await(size_t count)
    {
        for (int i = 0; i < 50 && seen.size() < count; ++i) {
            XSync(display, False);
            frame();
        }
        return seen.size() >= count;
    }

    void key(KeySym k, bool press)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), press ? True : False, CurrentTime);
        XSync(display, False);
        frame();
    }

    // Moves the pointer to (x, y) of the window.
    void pointerTo(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(fl_window, &wx, &wy);
        XTestFakeMotionEvent(display, -1, wx + x, wy + y, CurrentTime);
        XSync(display, False);
        frame();
    }

    void buttonEvent(unsigned b, bool press)
    {
        XTestFakeButtonEvent(display, b, press ? True : False, CurrentTime);
        XSync(display, False);
        frame();
    }

    void click(unsigned b)
    {
        buttonEvent(b, true);
        buttonEvent(b, false);
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    static SDL_Event finger(uint32_t type, long id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    std::string words() const
    {
        std::string s;
        for (const Seen& e : seen) {
            if (!s.empty())
                s += " ";
            s += fltk_test::eventName(e.event);
            if (e.event == FL_PUSH)
                s += std::to_string(e.clicks);
            if ((e.event == FL_PUSH || e.event == FL_RELEASE) && e.button != 1)
                s += "/" + std::to_string(e.button);
            if (e.event == FL_MOUSEWHEEL)
                s += std::to_string(e.dy);
            if (e.finger)
                s += "f";
        }
        return s;
    }

    vuro_test::FakeClock _clock;
    Display* display = nullptr;
    Window xwindow = 0;
    std::unique_ptr<Fl_Window> root;
    RecWidget* target = nullptr;
    bool asksDoubleClick = false;
    std::vector<Seen> seen;
};

TEST_F(InputWindowTest, ATypedKeyComesAsKeyDownThenItsTextThenKeyUp)
{
    key(XK_a, true);
    ASSERT_TRUE(await(2)) << words();
    key(XK_a, false);
    ASSERT_TRUE(await(3)) << words();
    EXPECT_EQ(words(), "KEYBOARD KEYBOARD KEYUP");
    EXPECT_EQ(seen[0].key, 'a');
    EXPECT_EQ(seen[0].text, "");
    EXPECT_EQ(seen[1].key, 'a');
    EXPECT_EQ(seen[1].text, "a");
    EXPECT_EQ(seen[2].key, 'a');
    EXPECT_EQ(seen[0].state & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META), 0);
}

TEST_F(InputWindowTest, CtrlWithALetterGivesTheLetterAndCtrlWithoutText)
{
    key(XK_Control_L, true);
    key(XK_c, true);
    key(XK_c, false);
    key(XK_Control_L, false);
    ASSERT_TRUE(await(4)) << words();
    EXPECT_EQ(words(), "KEYBOARD KEYBOARD KEYUP KEYUP");
    EXPECT_EQ(seen[0].key, FL_Control_L);
    EXPECT_TRUE(seen[0].state & FL_CTRL);
    EXPECT_EQ(seen[1].key, 'c');
    EXPECT_TRUE(seen[1].state & FL_CTRL);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[3].key, FL_Control_L);
    EXPECT_FALSE(seen[3].state & FL_CTRL);
}

// The physical C key types the Cyrillic es while the layout is Russian.
class CyrillicLayoutTest : public InputWindowTest {
protected:
    void SetUp() override
    {
        InputWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        keycode = XKeysymToKeycode(display, XK_c);
        KeySym* current = XGetKeyboardMapping(display, keycode, 1, &perKeycode);
        saved.assign(current, current + perKeycode);
        XFree(current);
        std::vector<KeySym> cyrillic(saved);
        cyrillic[0] = XK_Cyrillic_es;
        if (perKeycode > 1)
            cyrillic[1] = XK_Cyrillic_ES;
        XChangeKeyboardMapping(display, keycode, perKeycode, cyrillic.data(), 1);
        settle();
    }
    void TearDown() override
    {
        if (display && !saved.empty()) {
            XChangeKeyboardMapping(display, keycode, perKeycode, saved.data(), 1);
            XSync(display, False);
        }
        InputWindowTest::TearDown();
    }

    KeyCode keycode = 0;
    int perKeycode = 0;
    std::vector<KeySym> saved;
};

TEST_F(CyrillicLayoutTest, ShortcutsUseTheLatinLetterOfThePhysicalKey)
{
    key(XK_c, true);
    key(XK_c, false);
    ASSERT_TRUE(await(3)) << words();
    EXPECT_EQ(seen[0].key, 0x441);
    EXPECT_EQ(seen[1].text, "с");
    seen.clear();

    key(XK_Control_L, true);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XSync(display, False);
    frame();
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    frame();
    key(XK_Control_L, false);
    ASSERT_TRUE(await(4)) << words();
    EXPECT_EQ(seen[1].key, 'c');
    EXPECT_TRUE(seen[1].state & FL_CTRL);
    EXPECT_EQ(seen[1].text, "");
}

TEST_F(InputWindowTest, AltKeepsFollowingTheKeyAfterSdlForgetsIt)
{
    key(XK_Alt_L, true);
    key(XK_x, true);
    key(XK_x, false);
    EXPECT_EQ(SDL_GetModState() & KMOD_ALT, 0);
    key(XK_y, true);
    const Seen* y = nullptr;
    for (int i = 0; i < 50 && !y; ++i) {
        for (const Seen& e : seen) {
            if (e.event == FL_KEYBOARD && e.key == 'y')
                y = &e;
        }
        if (!y)
            frame();
    }
    ASSERT_NE(y, nullptr) << words();
    EXPECT_TRUE(y->state & FL_ALT);
    key(XK_y, false);
    key(XK_Alt_L, false);
}

TEST_F(InputWindowTest, ClicksArriveWhereThePointerIs)
{
    pointerTo(50, 40);
    click(1);
    ASSERT_TRUE(await(2)) << words();
    EXPECT_EQ(words(), "PUSH0 RELEASE");
    EXPECT_EQ(seen[0].x, 50);
    EXPECT_EQ(seen[0].y, 40);
    EXPECT_TRUE(seen[0].state & FL_BUTTON1);
    // A second quick click on a widget that never asks is a first click again.
    click(1);
    ASSERT_TRUE(await(4)) << words();
    EXPECT_EQ(words(), "PUSH0 RELEASE PUSH0 RELEASE");

    seen.clear();
    pointerTo(60, 45);
    click(3);
    ASSERT_TRUE(await(2)) << words();
    EXPECT_EQ(words(), "PUSH0/3 RELEASE/3");
    EXPECT_EQ(seen[0].x, 60);
    EXPECT_TRUE(seen[0].state & FL_BUTTON3);
}

TEST_F(InputWindowTest, DoubleClicksFollowTheFrameClock)
{
    asksDoubleClick = true;
    pointerTo(50, 40);
    // SDL stamps each event with the real time it read it: the four button
    // events go to the X server together, so that a busy machine cannot put
    // real seconds between the two clicks.
    for (bool press : {true, false, true, false})
        XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(await(5)) << words();
    EXPECT_EQ(words(), "PUSH0 RELEASE PUSH0 PUSH1 RELEASE");

    // The same two clicks with 800 ms of frames between them are two clicks.
    seen.clear();
    click(1);
    frame(800);
    click(1);
    ASSERT_TRUE(await(4)) << words();
    EXPECT_EQ(words(), "PUSH0 RELEASE PUSH0 RELEASE");
}

TEST_F(InputWindowTest, WheelButtonsGiveWheelSteps)
{
    pointerTo(50, 40);
    click(4);
    click(5);
    ASSERT_TRUE(await(2)) << words();
    EXPECT_EQ(words(), "WHEEL-1 WHEEL1");
}

TEST_F(InputWindowTest, FocusGainedWithAButtonHeldClicksAtThePointer)
{
    pointerTo(-20, -20);
    EXPECT_FALSE(mouse::insideWindow);
    pointerTo(70, 50);
    ASSERT_TRUE(mouse::insideWindow);
    buttonEvent(2, true);
    ASSERT_TRUE(await(1)) << words();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = SDL_GetWindowID(fl_window);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    frame();
    buttonEvent(2, false);
    ASSERT_TRUE(await(4)) << words();
    EXPECT_EQ(words(), "PUSH0/2 PUSH0/2 RELEASE/2 RELEASE/2");
    EXPECT_EQ(seen[1].x, 70);
    EXPECT_EQ(seen[1].y, 50);
}

TEST_F(InputWindowTest, DroppedFilesLandAtThePointer)
{
    drops.clear();
    static const gui::MainWindowServices recording{.dropFiles = recordDrop};
    gui::installMainWindowServices(&recording);
    pointerTo(150, 120);
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    push(e);
    for (const char* file : {"/tmp/one.txt", "/tmp/two words.pdf"}) {
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(file);
        push(e);
    }
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    push(e);
    frame();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].x, 150);
    EXPECT_EQ(drops[0].y, 120);
    EXPECT_EQ(drops[0].text, "/tmp/one.txt\n/tmp/two words.pdf");
}

TEST_F(InputWindowTest, AHeldFingerOpensTheContextMenuOnTheFrameClock)
{
    // (0.25, 0.25) of the 400 x 300 viewport.
    push(finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f));
    frame();
    ASSERT_TRUE(await(1)) << words();
    frame(849);
    EXPECT_EQ(words(), "PUSH0f");
    frame(2);
    EXPECT_EQ(words(), "PUSH0f RELEASE/3");
    EXPECT_EQ(seen[1].x, 100);
    EXPECT_EQ(seen[1].y, 75);
    push(finger(SDL_FINGERUP, 3, 0.25f, 0.25f));
    frame();
    frame();
    EXPECT_EQ(words(), "PUSH0f RELEASE/3");
}

TEST_F(InputWindowTest, TwoFingersSpreadingZoom)
{
    push(finger(SDL_FINGERDOWN, 1, 0.25f, 0.2f));
    push(finger(SDL_FINGERDOWN, 2, 0.5f, 0.2f));
    for (int i = 1; i <= 12; ++i)
        push(finger(SDL_FINGERMOTION, 2, 0.5f + 0.025f * float(i), 0.2f));
    frame();
    EXPECT_EQ(words(), "PUSH0f PUSH0f WHEEL-1 WHEEL-1");
}

// The desktop's view of the window, as a window manager would watch it.
class QuitRequestTest : public InputWindowTest {
protected:
    void SetUp() override
    {
        InputWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        watcher = XOpenDisplay(nullptr);
        ASSERT_NE(watcher, nullptr);
        XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
        XSync(watcher, False);
    }
    void TearDown() override
    {
        if (watcher)
            XCloseDisplay(watcher);
        InputWindowTest::TearDown();
    }

    // SDL takes a hidden state from the desktop as minimised.
    void minimise()
    {
        const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
        XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&hidden), 1);
        XSync(display, False);
        frame();
        ASSERT_TRUE(SDL_GetWindowFlags(fl_window) & SDL_WINDOW_MINIMIZED);
    }

    // The client messages about the window: the message and its data, atoms by name.
    std::vector<std::string> messages()
    {
        XSync(display, False);
        XSync(watcher, False);
        std::vector<std::string> seenMessages;
        while (XPending(watcher)) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.type != ClientMessage || event.xclient.window != xwindow)
                continue;
            char* name = XGetAtomName(watcher, event.xclient.message_type);
            std::string line = name;
            XFree(name);
            if (line == "_NET_WM_STATE") {
                line += " " + std::to_string(event.xclient.data.l[0]);
                for (int i = 1; i <= 2; ++i) {
                    char* atom = XGetAtomName(watcher, Atom(event.xclient.data.l[i]));
                    line += std::string(" ") + atom;
                    XFree(atom);
                }
            }
            seenMessages.push_back(line);
        }
        return seenMessages;
    }

    void quit()
    {
        messages();
        SDL_Event e{};
        e.type = SDL_QUIT;
        push(e);
        frame();
        EXPECT_TRUE(fl_quit);
    }

    Display* watcher = nullptr;
};

TEST_F(QuitRequestTest, AQuitRaisesTheWindowSoTheConfirmationIsSeen)
{
    quit();
    EXPECT_EQ(messages(), (std::vector<std::string>{"_NET_ACTIVE_WINDOW"}));
}

TEST_F(QuitRequestTest, AQuitRestoresAMinimisedWindow)
{
    ASSERT_NO_FATAL_FAILURE(minimise());
    quit();
    // Restoring shows and activates the window itself.
    EXPECT_EQ(messages(), (std::vector<std::string>{"_NET_WM_STATE 0 _NET_WM_STATE_MAXIMIZED_VERT "
                                                    "_NET_WM_STATE_MAXIMIZED_HORZ",
                                                    "_NET_ACTIVE_WINDOW"}));
}

TEST_F(QuitRequestTest, AQuitMaximisesAMinimisedWindowThatWasMaximised)
{
    tools::mainWindowStartup.state = 2;
    ASSERT_NO_FATAL_FAILURE(minimise());
    quit();
    // SDL raises only a shown window: without a window manager to show it
    // again, the request to maximise is all the desktop hears.
    EXPECT_EQ(messages(), (std::vector<std::string>{"_NET_WM_STATE 1 _NET_WM_STATE_MAXIMIZED_VERT "
                                                    "_NET_WM_STATE_MAXIMIZED_HORZ"}));
}

} // namespace
