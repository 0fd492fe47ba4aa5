// The frame step in a real window: when it paints, what a frame holds, and
// how events schedule repaints.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "fake_text_services.h"
#include "frame_capture.h"
#include "support/fake_clock.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;

// The root of the window tree: counts its draws and runs what the test
// wants drawn inside the frame. It starts at the size of the viewport the
// fixture opens: a root of another size is resized and laid out in its first
// flush, which asks for one more frame.
class TestRoot : public Fl_Window {
public:
    TestRoot() : Fl_Window(0, 0, 320, 240)
    {
        end();
        show();
    }

    void draw() override
    {
        ++flushes;
        lastW = w();
        lastH = h();
        flushDrawState = gui::is_flush_draw_state();
        if (onDraw)
            onDraw();
        if (stillDamagedFlushes > 0) {
            --stillDamagedFlushes;
            Fl::damage(FL_DAMAGE_ALL);
        }
    }

    int flushes = 0;
    int lastW = -1;
    int lastH = -1;
    bool flushDrawState = false;
    // How many of the next draws ask for another repaint.
    int stillDamagedFlushes = 0;
    std::function<void()> onDraw;
};

class FrameStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        _root = std::make_unique<TestRoot>();
        tools::MainWindowStartup& s = tools::mainWindowStartup;
        s.x = 20;
        s.y = 10;
        s.width = 320;
        s.height = 240;
        s.state = 1;
        startFrame();
    }
    void TearDown() override
    {
        SDL_SetEventFilter(nullptr, nullptr);
        _root.reset();
        if (fl_window)
            CloseGuiSystem();
    }

    void open()
    {
        ASSERT_TRUE(fltk_test::startGuiSystem("Frames")) << SDL_GetError();
        ASSERT_NE(sdl_gl_context, nullptr);
    }

    void startFrame() { core::frameTick = uint32_t(adt::Clock()); }

    // One frame of the frame loop: the tick, the events, the timeouts and
    // the frame step. Answers whether it painted.
    bool frame(int64_t afterMs = 1)
    {
        _clock.advance(afterMs);
        startFrame();
        GuiMainLoopProcessEvents();
        GuiMainLoopProcessTimers();
        bool painted = false, handled = false;
        EXPECT_TRUE(GuiMainLoop(painted, handled));
        return painted;
    }

    // Runs frames until one does not paint; answers how many painted.
    int settle()
    {
        fltk_test::syncDisplay();
        int painted = 0;
        while (frame() && painted < 100)
            ++painted;
        return painted;
    }

    // Settles, then lets in only the events the test pushes: other windows
    // on the display and the mouse moved by other tests cause events (focus,
    // exposure, motion) at any time, and the test counts repaints exactly.
    // Answers how many frames painted.
    int settleQuietly()
    {
        const int painted = settle();
        SDL_SetEventFilter([](void*, SDL_Event*) { return int(acceptingEvents); }, nullptr);
        return painted;
    }

    static int push(SDL_Event e)
    {
        acceptingEvents = true;
        const int result = SDL_PushEvent(&e);
        acceptingEvents = false;
        return result;
    }

    static bool acceptingEvents;

    void pushWindowEvent(uint8_t kind, int data1 = 0, int data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(fl_window);
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(push(e), 1);
    }

    vuro_test::FakeClock _clock;
    std::unique_ptr<TestRoot> _root;
};

bool FrameStepTest::acceptingEvents = false;

TEST_F(FrameStepTest, FrameIsClearedToWhiteDrawnAndPresented)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(fltk_test::keepWindowPixels());
    // Something else in the back buffer first: the frame must not show it.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fltk_test::Frame drawn;
    _root->onDraw = [&drawn] {
        drawn = fltk_test::readDrawnFrame(0, 0, fl_viewport_w, fl_viewport_h);
        // A green block at (10, 20), 30 x 40 device pixels, for the presented frame.
        glEnable(GL_SCISSOR_TEST);
        glScissor(10, fl_viewport_h - 20 - 40, 30, 40);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    ASSERT_TRUE(frame());
    EXPECT_EQ(_root->flushes, 1);
    EXPECT_EQ(_root->damage(), 0);
    EXPECT_EQ(mainFlushCount, 1u);
    EXPECT_TRUE(_root->flushDrawState);
    EXPECT_FALSE(gui::is_flush_draw_state());
    std::string failure = fltk_test::checkUniform(drawn, WHITE, "drawn");
    EXPECT_TRUE(failure.empty()) << failure;

    const auto expected = [](int x, int y) {
        const bool inBlock = x >= 10 && x < 40 && y >= 20 && y < 60;
        return inBlock ? 0x00FF00FFu : WHITE;
    };
    const fltk_test::Frame shown = fltk_test::readPresentedFrameWhen([&expected](const fltk_test::Frame& f) {
        if (f.w != 320 || f.h != 240)
            return false;
        for (int y = 0; y < f.h; ++y) {
            for (int x = 0; x < f.w; ++x) {
                if (f.at(x, y) != expected(x, y))
                    return false;
            }
        }
        return true;
    });
    ASSERT_EQ(shown.w, 320);
    ASSERT_EQ(shown.h, 240);
    for (int y = 0; y < shown.h; ++y) {
        for (int x = 0; x < shown.w; ++x) {
            if (shown.at(x, y) != expected(x, y)) {
                const std::string path = fltk_test::failedFramePath("shown");
                fltk_test::savePng(shown, path);
                FAIL() << "pixel (" << x << ", " << y << ") is " << std::hex << shown.at(x, y) << "; frame saved as "
                       << path;
            }
        }
    }
}

TEST_F(FrameStepTest, EveryPaintClearsTheWholeFrameAgain)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    fltk_test::Frame drawn;
    _root->onDraw = [&drawn] { drawn = fltk_test::readDrawnFrame(0, 0, fl_viewport_w, fl_viewport_h); };
    for (int i = 0; i < 3; ++i) {
        // Leftovers of the previous frame in both buffers.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gui::damage_viewport();
        ASSERT_TRUE(frame());
        const std::string failure = fltk_test::checkUniform(drawn, WHITE, "repaint" + std::to_string(i));
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

TEST_F(FrameStepTest, PaintedFramesAgeTheTextCachesAndClosingEmptiesThem)
{
    fltk_test::FakeTextServices texts;
    fltk_test::FakeFont font;
    fltk_test::FakeTextServices::renderNothing = true;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(settleQuietly(), 1);
    const auto fill = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const adt::LongString text(("t" + std::to_string(i)).c_str());
            textureCache.getTexture(FontCacheItem(text, font.font(), 0xFF000000u), 1.0);
            schemeFontCache.getTexture(SchemeFontItem(text, font.font(), 0xFF000000u, 1.0, 1.0, 0));
            if (i <= 4000)
                scanlineFontCache.item(ScanlineFontItem(text, font.font(), 0xFF000000u, 1.0, 0));
        }
    };
    fill(8001);
    EXPECT_FALSE(frame());
    EXPECT_EQ(textureCache.count(), 8001);
    gui::damage_viewport();
    EXPECT_TRUE(frame());
    EXPECT_EQ(textureCache.count(), 8000);
    EXPECT_EQ(schemeFontCache.count(), 8000);
    EXPECT_EQ(scanlineFontCache.count(), 4000);

    CloseGuiSystem();
    EXPECT_EQ(textureCache.count(), 0);
    EXPECT_EQ(schemeFontCache.count(), 0);
    EXPECT_EQ(scanlineFontCache.count(), 0);
}

TEST_F(FrameStepTest, DamagedViewportIsRepaintedOnceInTheNextFrame)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(settleQuietly(), 1); // the first frame paints: the viewport starts damaged
    const int flushes = _root->flushes;
    gui::damage_viewport();
    gui::damage_viewport();
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    EXPECT_EQ(_root->flushes, flushes + 1);
    EXPECT_EQ(paintCount, 0);

    // Asked for outside event handling, the repaint also left the flag that
    // ends a poll: the next event polled asks for one more repaint.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    ASSERT_EQ(push(e), 1);
    EXPECT_TRUE(frame());
    EXPECT_FALSE(fl_responsible_handle);
    ASSERT_EQ(push(e), 1);
    EXPECT_FALSE(frame());
}

TEST_F(FrameStepTest, NothingPaintsWithoutARootWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    _root.reset();
    gui::damage_viewport();
    EXPECT_FALSE(frame());
    // The repaint waits for the root window.
    _root = std::make_unique<TestRoot>();
    EXPECT_TRUE(frame());
    EXPECT_EQ(_root->flushes, 1);
}

TEST_F(FrameStepTest, DamageDuringTheFlushPaintsOneMoreFrame)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    _root->stillDamagedFlushes = 2;
    gui::damage_viewport();
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
}

TEST_F(FrameStepTest, UndamagedIdleViewportIsNeverRepainted)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    const int flushes = _root->flushes;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(frame(300)) << i;
    EXPECT_EQ(_root->flushes, flushes);
}

TEST_F(FrameStepTest, IdleViewportWithWidgetDamageIsRepaintedInTheFrameAfterHalfASecond)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    // Damage of a widget alone, announced to nobody.
    _root->redraw();
    // settle() ended with one frame that did not paint, 1 ms after the last paint.
    EXPECT_FALSE(frame(250));
    EXPECT_FALSE(frame(249)); // 500 ms since the last repaint: not yet more than 500
    EXPECT_FALSE(frame(1));   // 501: a repaint is due...
    EXPECT_TRUE(frame(1));    // ...and done in the next frame
    _root->redraw();
    EXPECT_FALSE(frame(500));
    EXPECT_FALSE(frame(1));
    EXPECT_TRUE(frame(1));
    // A long pause adds one repaint, not one per half second.
    _root->redraw();
    EXPECT_FALSE(frame(5000));
    EXPECT_TRUE(frame(1));
    EXPECT_FALSE(frame(1));
    // Once drawn, the damage is gone: no more repaints.
    EXPECT_FALSE(frame(600));
    EXPECT_FALSE(frame(1));
}

void noTimeout(void*) {}

// The idle frame loop's wait ends at the first thing the frame would do.
// Each row would otherwise wait the whole minute it is given: the guard only
// turns such a hang into a failure.
TEST_F(FrameStepTest, IdleWaitEndsAtTheFirstThingToDo)
{
    ASSERT_NO_FATAL_FAILURE(open());
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const struct {
        const char* what;
        std::function<int()> arrange; // answers the descriptor to wait on
    } rows[] = {
        {"data to read on the descriptor",
         [&] {
             EXPECT_EQ(::write(pipeEnds[1], "x", 1), 1);
             return pipeEnds[0];
         }},
        {"an event already in the SDL queue",
         [] {
             SDL_Event e{};
             e.type = SDL_USEREVENT;
             EXPECT_EQ(push(e), 1);
             return -1;
         }},
        {"a timeout that is due",
         [] {
             Fl::add_timeout(0, noTimeout);
             return -1;
         }},
        {"a damaged viewport",
         [] {
             gui::damage_viewport();
             return -1;
         }},
    };
    for (const auto& row : rows) {
        settleQuietly();
        const int fd = row.arrange();
        const auto start = std::chrono::steady_clock::now();
        GuiMainLoopWait(fd, 60000);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << row.what;
        char drained;
        if (fd >= 0) {
            EXPECT_EQ(::read(fd, &drained, 1), 1);
        }
        Fl::remove_timeout(noTimeout);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(FrameStepTest, KeyEventsAskForFourPaintsUntilTheNextPoll)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(fl_window);
    e.key.keysym.sym = SDLK_a;
    ASSERT_EQ(push(e), 1);
    GuiMainLoopProcessEvents();
    EXPECT_EQ(paintCount, 4);
    // The frame step polls again: without key events the four become one.
    bool painted = false, handled = false;
    GuiMainLoop(painted, handled);
    EXPECT_TRUE(painted);
    EXPECT_EQ(paintCount, 0);

    ASSERT_EQ(push(e), 1);
    e.type = SDL_KEYUP;
    ASSERT_EQ(push(e), 1);
    _clock.advance(1);
    startFrame();
    GuiMainLoop(painted, handled); // the key events come in the frame step's own poll
    EXPECT_TRUE(painted);
    EXPECT_EQ(paintCount, 3);
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
}

TEST_F(FrameStepTest, ResponsibleFlagStopsPollingAfterTheEventInHand)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    for (int i = 0; i < 3; ++i) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = i;
        ASSERT_EQ(push(e), 1);
    }
    fl_viewport_damage = false;
    gui::responsible_handle();
    EXPECT_FALSE(GuiMainLoopProcessEvents());
    EXPECT_FALSE(fl_responsible_handle);
    EXPECT_EQ(paintCount, 1);
    EXPECT_EQ(fl_sdl_event.user.code, 0);
    SDL_Event left[4];
    EXPECT_EQ(SDL_PeepEvents(left, 4, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 2);
    // The next poll takes the rest; one pending paint stays one.
    EXPECT_FALSE(GuiMainLoopProcessEvents());
    EXPECT_EQ(fl_sdl_event.user.code, 2);
    EXPECT_EQ(paintCount, 1);
}

TEST_F(FrameStepTest, PendingPaintsAboveOneAreCutToOneAfterPolling)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    paintCount = 7;
    fl_viewport_damage = true;
    GuiMainLoopProcessEvents();
    EXPECT_EQ(paintCount, 1);
    EXPECT_FALSE(fl_viewport_damage);
}

TEST_F(FrameStepTest, ResizeKeepsTheViewportAndTheSavedGeometryCurrent)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settle();
    pushWindowEvent(SDL_WINDOWEVENT_RESIZED, 401, 301);
    EXPECT_TRUE(frame());
    EXPECT_EQ(fl_viewport_w, 401);
    EXPECT_EQ(fl_viewport_h, 301);
    EXPECT_EQ(_root->lastW, 401);
    EXPECT_EQ(_root->lastH, 301);
    const tools::MainWindowStartup& s = tools::mainWindowStartup;
    EXPECT_EQ(s.width, 401);
    EXPECT_EQ(s.height, 301);
    EXPECT_EQ(s.previousWidth, 320);
    EXPECT_EQ(s.previousHeight, 240);
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.displayIndex, 0);
    // The resized root laid itself out while it was drawn: one more frame.
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
}

TEST_F(FrameStepTest, MoveMaximiseAndRestoreKeepTheNormalGeometry)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settle();
    const tools::MainWindowStartup& s = tools::mainWindowStartup;
    pushWindowEvent(SDL_WINDOWEVENT_MOVED, 50, 60);
    EXPECT_TRUE(frame()); // a move repaints: the display may have changed
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(s.y, 60);
    EXPECT_EQ(s.previousX, 20);
    EXPECT_EQ(s.previousY, 10);

    // Maximising moves and resizes first; the record goes back to before.
    pushWindowEvent(SDL_WINDOWEVENT_MOVED, 0, 0);
    pushWindowEvent(SDL_WINDOWEVENT_RESIZED, 1280, 1024);
    pushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    settle();
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(s.y, 60);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 240);
    EXPECT_EQ(fl_viewport_w, 1280);
    EXPECT_EQ(fl_viewport_h, 1024);

    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    settle();
    EXPECT_EQ(s.state, 1);
}

TEST_F(FrameStepTest, QuitAndCloseRequestsSetTheQuitFlag)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settle();
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(push(e), 1);
    frame();
    EXPECT_TRUE(fl_quit);
    fl_quit = false;
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    frame();
    EXPECT_TRUE(fl_quit);
    EXPECT_TRUE(GuiMainLoopActive());
}

TEST_F(FrameStepTest, RootWindowGetsTheLogicalViewportAtPixelWidthTwo)
{
    fl_pixel_width = 2;
    fl_pixel_width_assigned = true;
    // Above the minimum size, which is 400 x 400 device pixels now.
    tools::mainWindowStartup.width = 401;
    tools::mainWindowStartup.height = 501;
    ASSERT_NO_FATAL_FAILURE(open());
    fltk_test::Frame drawn;
    _root->onDraw = [&drawn] { drawn = fltk_test::readDrawnFrame(0, 0, fl_viewport_w, fl_viewport_h); };
    ASSERT_TRUE(frame());
    EXPECT_EQ(_root->lastW, 200);
    EXPECT_EQ(_root->lastH, 250);
    // The whole device frame is cleared, not only the logical part.
    EXPECT_EQ(drawn.w, 401);
    const std::string failure = fltk_test::checkUniform(drawn, WHITE, "pw2");
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST_F(FrameStepTest, DeactivatedLoopNeitherPollsNorPaints)
{
    ASSERT_NO_FATAL_FAILURE(open());
    settleQuietly();
    gui::damage_viewport();
    DeactivateMainLoop();
    bool painted = true, handled = true;
    EXPECT_FALSE(GuiMainLoop(painted, handled));
    EXPECT_TRUE(painted); // untouched
    EXPECT_TRUE(fl_viewport_damage);
}

} // namespace
