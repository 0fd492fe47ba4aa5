// The frame loop on the screen window: the stages of a frame, the main
// window it makes, and a frame whose stage throws.
#include "thinclient/main_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "adt/adt_exception.h"
#include "screen_window_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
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
