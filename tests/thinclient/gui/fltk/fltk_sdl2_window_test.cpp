#include "thinclient/gui/fltk/fltk_sdl2.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "frame_capture.h"
#include "support/log_capture.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/toolkit_text.h"

namespace {

class GuiWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        if (_open)
            CloseGuiSystem();
    }

    void open(const char* title = "VURO Client")
    {
        ASSERT_TRUE(fltk_test::startGuiSystem(title)) << SDL_GetError();
        _open = true;
        ASSERT_NE(fl_window, nullptr);
    }

    void place(int x, int y, int w, int h, int state)
    {
        tools::MainWindowStartup& s = tools::mainWindowStartup;
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        s.state = state;
    }

    bool _open = false;
};

TEST_F(GuiWindowTest, OpensAtTheSavedGeometryWithAGlesContext)
{
    place(40, 30, 640, 480, 1);
    ASSERT_NO_FATAL_FAILURE(open("Window test"));
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(fl_window, &x, &y);
    SDL_GetWindowSize(fl_window, &w, &h);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(fl_viewport_w, 640);
    EXPECT_EQ(fl_viewport_h, 480);
    ASSERT_NE(sdl_gl_context, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), sdl_gl_context);

    int profile = 0, major = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_ES);
    EXPECT_EQ(major, 2);

    const uint32_t flags = SDL_GetWindowFlags(fl_window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(fl_window, &minW, &minH);
    EXPECT_EQ(minW, 200);
    EXPECT_EQ(minH, 200);

    EXPECT_STREQ(GetGuiTitle().c_str(), "Window test");
    SetGuiTitle("Другое имя");
    EXPECT_STREQ(GetGuiTitle().c_str(), "Другое имя");

    int dw = 0, dh = 0;
    ASSERT_TRUE(gui::getCurrentDisplaySize(dw, dh));
    EXPECT_EQ(dw, 1280);
    EXPECT_EQ(dh, 1024);
}

TEST_F(GuiWindowTest, NeverPlacedWindowIsCentredOnItsDisplay)
{
    place(0, 0, 600, 400, 0);
    tools::mainWindowStartup.displayIndex = 5; // no such display: the first one
    ASSERT_NO_FATAL_FAILURE(open());
    int x = 0, y = 0;
    SDL_GetWindowPosition(fl_window, &x, &y);
    EXPECT_EQ(x, (1280 - 600) / 2);
    EXPECT_EQ(y, (1024 - 400) / 2);
}

TEST_F(GuiWindowTest, NormalGeometryOffTheDisplayIsShrunkAndCentred)
{
    place(5000, 10, 2000, 900, 1);
    ASSERT_NO_FATAL_FAILURE(open());
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(fl_window, &x, &y);
    SDL_GetWindowSize(fl_window, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 900);
    EXPECT_EQ(x, (1280 - 960) / 2);
    EXPECT_EQ(y, (1024 - 900) / 2);
    EXPECT_EQ(fl_viewport_w, 960);
    EXPECT_EQ(fl_viewport_h, 900);
}

TEST_F(GuiWindowTest, AssignedPixelWidthSetsTheMinimumSizeAndStays)
{
    fl_pixel_width = 2;
    fl_pixel_width_assigned = true;
    place(0, 0, 1001, 600, 1);
    ASSERT_NO_FATAL_FAILURE(open());
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(fl_window, &minW, &minH);
    EXPECT_EQ(minW, 400);
    EXPECT_EQ(minH, 400);
    EXPECT_EQ(fl_pixel_width, 2);
    EXPECT_EQ(gui::viewport_w(), 500);
    EXPECT_EQ(gui::viewport_h(), 300);
    updateMainWindowMetrics(UpdateMainWindowFrame);
    EXPECT_EQ(fl_pixel_width, 2);
}

TEST_F(GuiWindowTest, InstallerModeOpensTheFixedSizeWindow)
{
    core::installFile.Assign("/tmp/setup.inst");
    place(0, 0, 1024, 720, 1);
    fl_viewport_damage = false;
    ASSERT_NO_FATAL_FAILURE(open());
    int w = 0, h = 0;
    SDL_GetWindowSize(fl_window, &w, &h);
    EXPECT_EQ(w, 746 * fl_pixel_width);
    EXPECT_EQ(h, 433 * fl_pixel_width);
    EXPECT_EQ(fl_viewport_w, 746 * fl_pixel_width);
    EXPECT_EQ(fl_viewport_h, 433 * fl_pixel_width);
    EXPECT_TRUE(fl_viewport_damage);
    EXPECT_TRUE(fl_responsible_handle);
}

TEST_F(GuiWindowTest, VerboseModeLogsTheVideoSetup)
{
    core::globalVerboseMode = true;
    vuro_test::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(log.contains(adt::LogInfo, "[verbose] SDL Video info driver: x11 numDisplays: 1")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogInfo, "\n\ndisplay: 0 ---------------\nname: ")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogInfo, "\nbounds: 0 0 1280 1024\n")) << log.text();
}

TEST_F(GuiWindowTest, WithoutAGlLibraryTheStartLogsAndFailsAtTheRenderer)
{
    setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
    vuro_test::LogCapture log;
    std::string thrown;
    // As in startGuiSystem: SDL itself may fail to reach the display once.
    for (int attempt = 0; attempt < 5 && thrown.empty(); ++attempt) {
        try {
            if (InitGuiSystem("no GL", "/nonexistent-root")) {
                ADD_FAILURE() << "started without GL";
                break;
            }
            SDL_Quit();
        } catch (const adt::Exception& e) {
            thrown = e.what();
        }
    }
    EXPECT_EQ(thrown, "OpenGL init error");
    unsetenv("SDL_OPENGL_LIBRARY");
    _open = true;
    EXPECT_EQ(fl_window, nullptr);
    EXPECT_EQ(sdl_gl_context, nullptr);
    EXPECT_TRUE(log.contains(adt::LogError, "SDL error SDL_CreateWindow Failed loading /nonexistent/libGL.so"))
        << log.text();
    EXPECT_TRUE(log.contains(adt::LogError, "GLError sdl_gl_context is null")) << log.text();
}

TEST_F(GuiWindowTest, SkippingClicksLeavesTheOtherEventsQueued)
{
    ASSERT_NO_FATAL_FAILURE(open());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const uint32_t types[] = {SDL_MOUSEBUTTONDOWN, SDL_KEYDOWN, SDL_MOUSEBUTTONUP, SDL_USEREVENT, SDL_MOUSEBUTTONDOWN};
    for (uint32_t type : types) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    gui::skipClicks();
    SDL_Event left[8];
    const int count = SDL_PeepEvents(left, 8, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The display may add its own window events; the clicks are gone and the
    // others keep their order.
    std::vector<uint32_t> kept;
    for (int i = 0; i < count; ++i) {
        if (left[i].type != SDL_WINDOWEVENT)
            kept.push_back(left[i].type);
    }
    EXPECT_EQ(kept, (std::vector<uint32_t>{SDL_KEYDOWN, SDL_USEREVENT}));
}

TEST_F(GuiWindowTest, BatchModeOpensNoWindow)
{
    core::batchMode = true;
    ASSERT_TRUE(InitGuiSystem("batch", "/nonexistent-root"));
    _open = true;
    EXPECT_EQ(fl_window, nullptr);
    EXPECT_EQ(sdl_gl_context, nullptr);
    EXPECT_EQ(fl_viewport_w, 1024);
    EXPECT_EQ(fl_viewport_h, 720);
}

TEST_F(GuiWindowTest, CloseForgetsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    CloseGuiSystem();
    _open = false;
    EXPECT_EQ(fl_window, nullptr);
    EXPECT_EQ(sdl_gl_context, nullptr);
    EXPECT_STREQ(GetGuiTitle().c_str(), "");
    SetGuiTitle("nothing happens");
}

TEST_F(GuiWindowTest, StartConnectsTheCoreTextFunctionsToTheToolkit)
{
    const core::ToolkitUtf8Services* previous = core::installToolkitUtf8Services(nullptr);
    // The core's own tables follow Unicode: script capital L has no lower case.
    ASSERT_EQ(XUtf8Tolower(0x2112), 0x2112);
    core::batchMode = true;
    ASSERT_TRUE(InitGuiSystem("batch", "/nonexistent-root"));
    _open = true;
    EXPECT_EQ(XUtf8Tolower(0x2112), 0x2113);
    char lower[4] = {};
    EXPECT_EQ(fl_utf_tolower("\x80", 1, lower), 3);
    EXPECT_STREQ(lower, "\xE2\x82\xAC");
    core::installToolkitUtf8Services(previous);
}

} // namespace
