// Text inputs in a real window: keys injected into the X server through
// XTest go through the frame loop to the inputs, and copy and paste go
// through the X CLIPBOARD selection, read and offered by a second X client
// of the test's own. The test moves the keyboard focus and owns the
// selection of the shared X server, so it runs alone.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "frame_capture.h"
#include "scoped_measuring_fonts.h"
#include "support/fake_clock.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/core_clipboard_unix.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Secret_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/input_services.h"

namespace {

// A second X client: reads the CLIPBOARD selection, or owns it with a text
// and answers requests for it until stopped. Runs on its own thread with its
// own connection, as another program on the desktop would.
class OtherClient {
public:
    OtherClient()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        utf8 = XInternAtom(display, "UTF8_STRING", False);
        targets = XInternAtom(display, "TARGETS", False);
        property = XInternAtom(display, "VURO_TEST_PASTE", False);
    }
    ~OtherClient()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        if (display)
            XCloseDisplay(display);
    }

    bool ok() const { return display != nullptr; }

    // Starts asking the selection owner for its text.
    void startReading()
    {
        worker = std::thread([this]() { read(); });
    }
    // Takes the selection over and serves the text until destroyed.
    void startOwning(const std::string& text)
    {
        offered = text;
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        owning = XGetSelectionOwner(display, clipboard) == window;
        worker = std::thread([this]() { serve(); });
    }

    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    bool owning = false;
    bool answered = false;
    std::string received;

private:
    bool nextEvent(XEvent& e)
    {
        while (!stop) {
            if (XPending(display)) {
                XNextEvent(display, &e);
                return true;
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        return false;
    }

    void read()
    {
        XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
        XFlush(display);
        XEvent e;
        while (nextEvent(e)) {
            if (e.type != SelectionNotify)
                continue;
            if (e.xselection.property != None) {
                Atom type;
                int format;
                unsigned long count, after;
                unsigned char* data = nullptr;
                XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data);
                if (data) {
                    received.assign(reinterpret_cast<char*>(data), count);
                    XFree(data);
                }
                answered = true;
            }
            break;
        }
        done = true;
    }

    void serve()
    {
        XEvent e;
        while (nextEvent(e)) {
            if (e.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = r.display;
            reply.requestor = r.requestor;
            reply.selection = r.selection;
            reply.target = r.target;
            reply.time = r.time;
            reply.property = r.property ? r.property : r.target;
            if (r.target == targets) {
                Atom list[] = {targets, utf8};
                XChangeProperty(display, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list), 2);
            } else if (r.target == utf8 || r.target == XA_STRING) {
                XChangeProperty(display, r.requestor, reply.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
            } else {
                reply.property = None;
            }
            XSendEvent(display, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
    }

    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, utf8 = 0, targets = 0, property = 0;
    std::string offered;
    std::thread worker;
};

class InputInWindowTest : public ::testing::Test {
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
        ASSERT_TRUE(fltk_test::startGuiSystem("Inputs")) << SDL_GetError();
        fonts = std::make_unique<fltk_test::ScopedMeasuringFonts>();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(fl_window, &info));
        display = info.info.x11.display;
        // A late answer to a client that has gone must not end the test run.
        savedErrorHandler = XSetErrorHandler(ignoreXError);
        // The clipboard's own connection, as the main window opens it.
        core::installClipboardServices(gui::xClipboardServices());
        core::Clipboard::initXWindow();
        core::Clipboard::initSupportFormats();

        root = std::make_unique<Fl_Window>(400, 300);
        first = new Fl_Input(20, 20, 200, 24);
        second = new Fl_Input(20, 60, 200, 24);
        secret = new Fl_Secret_Input(20, 100, 200, 24);
        root->end();
        root->show();
        Fl::focus(first);
        SDL_RaiseWindow(fl_window);
        SDL_SetWindowInputFocus(fl_window);
        for (int i = 0; i < 10; ++i)
            frame();
    }
    void TearDown() override
    {
        if (display) {
            for (KeySym k : {XK_Control_L, XK_Shift_L})
                XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), False, CurrentTime);
            XSync(display, False);
        }
        root.reset();
        fonts.reset();
        core::Clipboard::destroyXWindow();
        core::installClipboardServices(nullptr);
        core::resetGlobalClipboard();
        if (fl_window)
            CloseGuiSystem();
        XSetErrorHandler(savedErrorHandler);
    }

    void frame()
    {
        XSync(display, False);
        clock.advance(1);
        core::frameTick = uint32_t(adt::Clock());
        GuiMainLoopProcessEvents();
        GuiMainLoopProcessTimers();
        bool painted = false, handled = false;
        GuiMainLoop(painted, handled);
    }

    // Runs frames until the condition holds, at most a few thousand. Another
    // X client answers in real time: each frame that did not bring it waits a
    // millisecond, so the test clock never runs ahead of the real one and a
    // loaded machine cannot make a time limit of the client's expire first.
    bool until(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 3000; ++i) {
            if (condition())
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    void key(KeySym k, bool press)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), press ? True : False, CurrentTime);
        frame();
    }
    void tap(KeySym k)
    {
        key(k, true);
        key(k, false);
    }
    void chord(KeySym modifier, KeySym k)
    {
        key(modifier, true);
        tap(k);
        key(modifier, false);
    }
    void typeText(const char* s)
    {
        for (; *s; ++s)
            tap(KeySym(*s));
    }

    static std::string text(const Fl_Input& in) { return std::string(in.value(), size_t(in.size())); }

    // What another X client reads from the CLIPBOARD selection. The frames
    // go on while it waits, since the window answers it from its events.
    std::string clipboardSeenOutside()
    {
        OtherClient reader;
        if (!reader.ok())
            return "<no display>";
        reader.startReading();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!reader.done && std::chrono::steady_clock::now() < giveUp)
            frame();
        reader.stop = true;
        return reader.answered ? reader.received : "<no answer>";
    }

    static int ignoreXError(Display*, XErrorEvent*) { return 0; }

    vuro_test::FakeClock clock;
    XErrorHandler savedErrorHandler = nullptr;
    std::unique_ptr<fltk_test::ScopedMeasuringFonts> fonts;
    Display* display = nullptr;
    std::unique_ptr<Fl_Window> root;
    Fl_Input* first = nullptr;
    Fl_Input* second = nullptr;
    Fl_Secret_Input* secret = nullptr;
};

TEST_F(InputInWindowTest, TypingSelectingAndUndoingWithTheKeyboard)
{
    typeText("abc");
    ASSERT_TRUE(until([&]() { return text(*first) == "abc"; })) << text(*first);
    tap(XK_Left);
    key(XK_Shift_L, true);
    tap(XK_Left);
    key(XK_Shift_L, false);
    ASSERT_TRUE(until([&]() { return first->position() == 1 && first->mark() == 2; }))
        << first->position() << " " << first->mark();
    tap(XK_x);
    ASSERT_TRUE(until([&]() { return text(*first) == "axc"; })) << text(*first);
    tap(XK_BackSpace);
    ASSERT_TRUE(until([&]() { return text(*first) == "ac"; })) << text(*first);
    chord(XK_Control_L, XK_z);
    ASSERT_TRUE(until([&]() { return text(*first) == "axc"; })) << text(*first);
    // One level of undo: the second undo takes the first one back.
    chord(XK_Control_L, XK_z);
    ASSERT_TRUE(until([&]() { return text(*first) == "ac"; })) << text(*first);
    tap(XK_Home);
    tap(XK_Delete);
    EXPECT_TRUE(until([&]() { return text(*first) == "c"; })) << text(*first);
}

TEST_F(InputInWindowTest, CopyReachesOtherClientsAndPasteReadsThemBack)
{
    first->value("hello world");
    chord(XK_Control_L, XK_a);
    chord(XK_Control_L, XK_c);
    EXPECT_EQ(clipboardSeenOutside(), "hello world");

    Fl::focus(second);
    chord(XK_Control_L, XK_v);
    EXPECT_TRUE(until([&]() { return text(*second) == "hello world"; })) << text(*second);
}

TEST_F(InputInWindowTest, PasteTakesTheTextAnotherClientOffers)
{
    OtherClient owner;
    ASSERT_TRUE(owner.ok());
    owner.startOwning("from outside");
    ASSERT_TRUE(owner.owning);
    Fl::focus(second);
    chord(XK_Control_L, XK_v);
    EXPECT_TRUE(until([&]() { return text(*second) == "from outside"; })) << text(*second);
}

TEST_F(InputInWindowTest, ASecretInputNeverPutsItsTextOnTheSelection)
{
    first->value("visible");
    first->position(0, 7);
    first->copy(1);
    ASSERT_EQ(clipboardSeenOutside(), "visible");
    secret->value("p4ssw0rd");
    Fl::focus(secret);
    chord(XK_Control_L, XK_a);
    chord(XK_Control_L, XK_c);
    chord(XK_Control_L, XK_x);
    EXPECT_EQ(text(*secret), "");
    const std::string seen = clipboardSeenOutside();
    EXPECT_EQ(seen.find("p4ss"), std::string::npos) << seen;
    EXPECT_NE(seen, "visible");
}

} // namespace
