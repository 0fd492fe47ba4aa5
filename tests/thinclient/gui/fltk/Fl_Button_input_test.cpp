// Buttons end to end in a real window: clicks, the space bar and a label's
// shortcut letter injected into the X server through XTest and carried by
// the frame loop to the buttons. Moves the real pointer and keyboard focus.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "support/fake_clock.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Check_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

namespace {

std::vector<std::string> calls;

void record(Fl_Widget* w, void*)
{
    calls.push_back(std::string(w->label()) + ":" + std::to_string(int(static_cast<Fl_Button*>(w)->value())));
}

class ButtonInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        calls.clear();
        tools::MainWindowStartup& s = tools::mainWindowStartup;
        s.x = 40;
        s.y = 30;
        s.width = 400;
        s.height = 300;
        s.state = 1;
        core::frameTick = uint32_t(adt::Clock());
        ASSERT_TRUE(fltk_test::startGuiSystem("Buttons")) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(fl_window, &info));
        display = info.info.x11.display;
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));

        root = std::make_unique<Fl_Window>(400, 300);
        go = new Fl_Button(20, 20, 120, 40, "&Go");
        go->callback(record);
        check = new Fl_Check_Button(20, 80, 120, 30, "check");
        check->callback(record);
        plain = new Fl_Button(20, 130, 120, 30, "plain");
        plain->shortcut('a');
        plain->callback(record);
        ctrl = new Fl_Button(20, 170, 120, 30, "ctrl");
        ctrl->shortcut(FL_CTRL | 'b');
        ctrl->callback(record);
        root->end();
        root->show();
        Fl::focus(check);
        SDL_RaiseWindow(fl_window);
        SDL_SetWindowInputFocus(fl_window);
        settle();
    }
    void TearDown() override
    {
        if (display) {
            for (KeySym k : {XK_space, XK_g, XK_a, XK_b, XK_Control_L})
                XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), False, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XSync(display, False);
        }
        frame(1000);
        root.reset();
        if (fl_window)
            CloseGuiSystem();
    }

    void frame(int64_t afterMs = 1)
    {
        clock.advance(afterMs);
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
    // Runs frames until count callbacks ran.
    bool await(size_t count)
    {
        for (int i = 0; i < 50 && calls.size() < count; ++i) {
            XSync(display, False);
            frame();
        }
        return calls.size() >= count;
    }
    void key(KeySym k, bool press)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), press ? True : False, CurrentTime);
        XSync(display, False);
        frame();
    }
    void pointerTo(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(fl_window, &wx, &wy);
        XTestFakeMotionEvent(display, -1, wx + x, wy + y, CurrentTime);
        XSync(display, False);
        frame();
    }
    void mouseButton(bool press)
    {
        XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
        XSync(display, False);
        frame();
    }

    vuro_test::FakeClock clock;
    Display* display = nullptr;
    std::unique_ptr<Fl_Window> root;
    Fl_Button* go = nullptr;
    Fl_Check_Button* check = nullptr;
    Fl_Button* plain = nullptr;
    Fl_Button* ctrl = nullptr;
};

TEST_F(ButtonInputTest, AClickPressesTheButtonAndCallsBackOnRelease)
{
    pointerTo(60, 40);
    mouseButton(true);
    for (int i = 0; i < 50 && !go->value(); ++i) {
        XSync(display, False);
        frame();
    }
    EXPECT_EQ(go->value(), 1);
    EXPECT_TRUE(calls.empty());
    mouseButton(false);
    ASSERT_TRUE(await(1));
    EXPECT_EQ(calls, std::vector<std::string>{"&Go:0"});
    EXPECT_EQ(go->value(), 0);
}

TEST_F(ButtonInputTest, TheSpaceBarTogglesTheFocusedCheckButton)
{
    key(XK_space, true);
    key(XK_space, false);
    ASSERT_TRUE(await(1));
    EXPECT_EQ(check->value(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"check:1"});
}

TEST_F(ButtonInputTest, TheLabelsLetterFlashesTheButtonForAMoment)
{
    key(XK_g, true);
    ASSERT_TRUE(await(1));
    key(XK_g, false);
    EXPECT_EQ(calls, std::vector<std::string>{"&Go:1"});
    EXPECT_EQ(go->value(), 1);
    // The flash ends on the frame clock.
    frame(200);
    frame();
    EXPECT_EQ(go->value(), 0);
    EXPECT_EQ(calls.size(), 1u);
}

// A typed key reaches the toolkit twice (the key, then its text); a
// shortcut must still act once per press. The focused check button does
// not take letters, so each key goes on to the shortcuts.
TEST_F(ButtonInputTest, OnePressOfAShortcutKeyCallsBackOnce)
{
    struct Case {
        const char* name;
        KeySym key;
        bool withCtrl;
        const char* expected;
    };
    const Case cases[] = {
        {"plain letter", XK_a, false, "plain:1"},
        // The first press moved the focus to the button: the text of this
        // one reaches the shortcuts as well.
        {"plain letter again", XK_a, false, "plain:1"},
        {"Ctrl+letter", XK_b, true, "ctrl:1"},
        {"label letter", XK_g, false, "&Go:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        if (c.withCtrl)
            key(XK_Control_L, true);
        key(c.key, true);
        ASSERT_TRUE(await(1));
        key(c.key, false);
        if (c.withCtrl)
            key(XK_Control_L, false);
        // Let a late duplicate arrive before counting.
        await(2);
        EXPECT_EQ(calls, std::vector<std::string>{c.expected});
        // The flash ends before the next case.
        frame(200);
        frame();
    }
}

} // namespace
