// The frame loop on the screen window: the stages of a frame, the main
// window it makes, and a frame whose stage throws.
#include "thinclient/main_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "adt/adt_exception.h"
#include "screen_window_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "frame_capture.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/main_window.h"
#include "thinclient/termination_signals.h"

namespace {

struct ShownError {
    std::string text;
    std::string detail;
    int count = 0;
};
ShownError shown;

void recordError(const char* text, const char* detail, bool)
{
    shown.text = text ? text : "";
    shown.detail = detail ? detail : "";
    ++shown.count;
}

const core::DialogServices recordingDialogs{.errorDialog = recordError};

class FrameLoopTest : public gui_test::ScreenWindowTest {
protected:
    FrameLoopTest() : ScreenWindowTest(640, 480, BuiltinFonts, "frame-loop") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        shown = ShownError();
        core::installDialogServices(&recordingDialogs);
        // As at start-up without login settings: the window waits for the
        // login screen instead of logging in.
        showLoginDialog = true;
    }
    void TearDown() override
    {
        core::installDialogServices(nullptr);
        mainWindow.reset();
        ScreenWindowTest::TearDown();
    }

    vuro_test::FakeClock clock;
};

TEST_F(FrameLoopTest, AFrameRunsEveryStageAndMakesTheMainWindow)
{
    ASSERT_EQ(mainWindow, nullptr);
    main_loop();
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(core::globalFrameNo, 1);
    EXPECT_EQ(core::frameTick, uint32_t(clock.millis()));
    EXPECT_EQ(globalStageChangeNo, 3u);
    EXPECT_STREQ(MAIN_LOOP_STAGE, "Process update frame rate");

    clock.advance(20);
    main_loop();
    EXPECT_TRUE(mainWindow->painted()) << "the new window is painted in its first step";
    EXPECT_EQ(core::globalFrameNo, 2);
    EXPECT_EQ(globalStageChangeNo, 6u);
    EXPECT_TRUE(mainWindow->running());
    EXPECT_EQ(shown.count, 0);
}

TEST_F(FrameLoopTest, AStageThatThrowsEndsOnlyItsFrame)
{
    main_loop();
    vuro_test::LogCapture log;
    Fl::add_timeout(0, [](void*) { throw adt::DetailedException("Сбой таймера", "дополнительно", "подробности"); });
    // A timeout armed now becomes due in the next timer step and fires in
    // the one after.
    int frames = 0;
    while (shown.count == 0 && frames < 3) {
        clock.advance(20);
        main_loop();
        ++frames;
    }
    const int frameNo = core::globalFrameNo;
    ASSERT_EQ(shown.count, 1);
    EXPECT_EQ(shown.text, "Сбой таймера");
    EXPECT_EQ(shown.detail.rfind("подробности\n", 0), 0u) << shown.detail;
    EXPECT_NE(shown.detail.find("Callstack:"), std::string::npos) << shown.detail;
    EXPECT_TRUE(log.contains(adt::LogError, "Error in main loop: Сбой таймера\nдополнительно\nподробности\n Main Loop Stage: "
                                            "Process JS async job"))
        << log.text();
    EXPECT_STREQ(MAIN_LOOP_STAGE, "Process JS async job");

    clock.advance(20);
    main_loop();
    EXPECT_EQ(shown.count, 1) << shown.text << "\n" << shown.detail;
    EXPECT_STREQ(MAIN_LOOP_STAGE, "Process update frame rate");
    EXPECT_EQ(core::globalFrameNo, frameNo + 1);
}

TEST_F(FrameLoopTest, AQuitAtOnceStopsTheLoopBeforeTheWindowStep)
{
    main_loop();
    mainWindow->quit(MainWindow::QuitAtOnce);
    EXPECT_FALSE(mainWindow->running());
    clock.advance(20);
    main_loop();
    EXPECT_STREQ(MAIN_LOOP_STAGE, "Process gui");
}

// The handler only raises the flag; the watcher wakes an event wait at once,
// and the next frame ends the loop before anything else runs.
TEST_F(FrameLoopTest, ATerminationSignalWakesTheEventWaitAndEndsTheLoop)
{
    struct Case {
        const char* name;
        int signal;
    };
    for (const Case& c : {Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
        shell::resetTerminationSignals();
        main_loop();
        shell::installTerminationSignals();
        ASSERT_NE(shell::terminationWakeEventType(), 0u);
        clock.advance(20);
        main_loop();
        EXPECT_FALSE(shell::terminationRequested()) << c.name;
        ASSERT_TRUE(mainWindow->running()) << c.name;

        ASSERT_EQ(std::raise(c.signal), 0);
        EXPECT_TRUE(shell::terminationRequested()) << c.name;
        bool woken = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        SDL_Event event;
        while (!woken && std::chrono::steady_clock::now() < end)
            woken = SDL_WaitEventTimeout(&event, 100) == 1 && event.type == shell::terminationWakeEventType();
        EXPECT_TRUE(woken) << c.name;

        const int frameNo = core::globalFrameNo;
        clock.advance(20);
        main_loop();
        EXPECT_FALSE(mainWindow->running()) << c.name;
        EXPECT_EQ(core::globalFrameNo, frameNo) << "no stage of the frame ran";
        mainWindow.reset();
    }
}

// The main window's own callback: an Escape that nothing takes leaves the
// window on screen and the program running; the toolkit's close request
// becomes the application's close.
TEST_F(FrameLoopTest, EscapeThatNothingTakesLeavesTheWindowAndACloseRequestAsksTheClose)
{
    main_loop();
    clock.advance(20);
    main_loop();
    ASSERT_TRUE(mainWindow->visible());
    Fl::focus(nullptr);
    Fl::e_keysym = Fl::e_original_keysym = FL_Escape;
    Fl::e_state = 0;
    Fl::handle(FL_KEYDOWN, mainWindow.get());
    EXPECT_TRUE(mainWindow->visible());
    EXPECT_FALSE(fl_quit);
    clock.advance(20);
    main_loop();
    EXPECT_TRUE(mainWindow->running());

    Fl::handle(FL_CLOSE, mainWindow.get());
    EXPECT_TRUE(fl_quit);
    EXPECT_TRUE(mainWindow->visible());
    // Nothing is open that could refuse: the next step's close query ends
    // the loop.
    for (int frame = 0; frame < 5 && mainWindow->running(); ++frame) {
        clock.advance(20);
        main_loop();
    }
    EXPECT_FALSE(mainWindow->running());
}

} // namespace

namespace {

// Runs frames, one millisecond of the test's clock apart, until one paints
// nothing; answers whether that happened within the limit.
bool settle(vuro_test::FakeClock& clock, int limit = 200)
{
    for (int i = 0; i < limit; ++i) {
        clock.advance(1);
        main_loop();
        if (!mainWindow->painted())
            return true;
    }
    return false;
}

} // namespace

// A window with nothing to do rests: its frames paint nothing, however many
// run; a key typed into a field is on the screen in the very next frame.
TEST_F(FrameLoopTest, AnIdleWindowPaintsNothingAndATypedKeyShowsInTheNextFrame)
{
    main_loop();
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(fltk_test::keepWindowPixels());
    auto* field = new Fl_Input(20, 60, 200, 24);
    mainWindow->add(field);
    field->take_focus();
    ASSERT_TRUE(settle(clock));
    // The status bar's figures are taken again only after a second.
    for (int i = 0; i < 10; ++i) {
        clock.advance(1);
        main_loop();
        ASSERT_FALSE(mainWindow->painted()) << "frame " << i;
    }
    const int before = fltk_test::dark(fltk_test::readPresentedFrame(), 20, 60, 200, 24);

    // The key as SDL gives it: the key going down, then its text.
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
    Fl::focus(field);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(fl_window);
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_w;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = key.key.windowID;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "W");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    clock.advance(1);
    main_loop();
    EXPECT_STREQ(field->value(), "W");
    EXPECT_TRUE(mainWindow->painted());
    // Nothing but that one frame ran: what the screen shows is its picture.
    const fltk_test::Frame shown = fltk_test::readPresentedFrameWhen(
        [&](const fltk_test::Frame& f) { return fltk_test::dark(f, 20, 60, 200, 24) > before + 20; });
    EXPECT_GT(fltk_test::dark(shown, 20, 60, 200, 24), before + 20);
    mainWindow->remove(field);
    delete field;
}
