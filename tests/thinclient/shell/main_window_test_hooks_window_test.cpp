// The main window's help for scripted GUI tests, through events built as the
// toolkit builds them and through the pixels of its markers.
#include <gtest/gtest.h>

#include <string>

#include "frame_capture.h"
#include "screen_window_test.h"
#include "support/log_capture.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/main_loop.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"

namespace {

class TestHooksTest : public gui_test::ScreenWindowTest {
protected:
    TestHooksTest() : ScreenWindowTest(640, 480, NoFonts, "test-hooks") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        mainWindow = std::make_unique<MainWindow>();
        serverConnectionHolder = new ServerConnection;
        serverConnection->setConnectionState(CS_CONNECTED);
        test::needRunTest = true;
        test::mouseClickFeature = true;
    }
    void TearDown() override
    {
        mainWindow.reset();
        serverConnectionHolder.free();
        ScreenWindowTest::TearDown();
    }

    // An event as the toolkit's dispatch hands it over in test runs.
    void event(int type, int key, int x, int y)
    {
        Fl::e_keysym = key;
        Fl::e_x = x;
        Fl::e_y = y;
        vuro_test_handle(type, mainWindow.get());
    }
};

TEST_F(TestHooksTest, OnlyLeftClicksOfALoggedInTestRunAreLogged)
{
    struct Case {
        const char* what;
        int type;
        int key;
        bool running;
        int state;
        bool logged;
    };
    const Case cases[] = {
        {"left push", FL_PUSH, FL_Button + 1, true, CS_CONNECTED, true},
        {"right push", FL_PUSH, FL_Button + 3, true, CS_CONNECTED, false},
        {"release", FL_RELEASE, FL_Button + 1, true, CS_CONNECTED, false},
        {"drag", FL_DRAG, FL_Button + 1, true, CS_CONNECTED, false},
        {"not logged in", FL_PUSH, FL_Button + 1, true, CS_CLOSED, false},
        {"no test running", FL_PUSH, FL_Button + 1, false, CS_CONNECTED, false},
    };
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vuro_test::LogCapture log;
        const std::pair<int, int> before = mainWindow->lastTestClickPoint();
        test::needRunTest = c.running;
        serverConnection->setConnectionState(c.state);
        event(c.type, c.key, x, 34);
        const std::string line = "Test mouse click: ( " + std::to_string(x) + " , 34 )";
        EXPECT_EQ(log.contains(adt::LogDebug, line), c.logged) << log.text();
        EXPECT_EQ(mainWindow->lastTestClickPoint(), c.logged ? std::make_pair(x, 34) : before);
        x += 10;
    }
    test::needRunTest = true;
    test::mouseClickFeature = false;
    vuro_test::LogCapture log;
    event(FL_PUSH, FL_Button + 1, 5, 5);
    EXPECT_EQ(log.count(), 0u) << "click logging not asked for";
}

uint32_t rgba(Fl_Color c)
{
    unsigned char r, g, b;
    Fl::get_color(c, r, g, b);
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | 0xFF;
}

TEST_F(TestHooksTest, MarkersFrameTheScriptPointAndTheLastClick)
{
    const uint32_t white = 0xFFFFFFFF;
    const uint32_t red = rgba(88);
    const uint32_t blue = rgba(216);
    ASSERT_NE(red, blue);
    mainWindow->setDrawClickPoint(100, 100);
    event(FL_PUSH, FL_Button + 1, 300, 200);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    mainWindow->drawTestCurrentClickPoint();
    fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, windowW, windowH);
    // The four outlines at 3, 4, 7 and 8 from the point; nothing between.
    for (const auto& [cx, cy, colour] : {std::tuple{100, 100, red}, std::tuple{300, 200, blue}}) {
        EXPECT_EQ(f.at(cx - 3, cy), colour);
        EXPECT_EQ(f.at(cx + 4, cy), colour);
        EXPECT_EQ(f.at(cx, cy - 7), colour);
        EXPECT_EQ(f.at(cx, cy + 8), colour);
        EXPECT_EQ(f.at(cx - 5, cy), white);
        EXPECT_EQ(f.at(cx, cy), white);
    }

    // The same point twice: blue over red. x = -1 hides the script's marker.
    event(FL_PUSH, FL_Button + 1, 100, 100);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    mainWindow->drawTestCurrentClickPoint();
    f = fltk_test::readDrawnFrame(0, 0, windowW, windowH);
    EXPECT_EQ(f.at(97, 100), blue);
    mainWindow->setDrawClickPoint(-1, 50);
    event(FL_PUSH, FL_Button + 1, 300, 200);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    mainWindow->drawTestCurrentClickPoint();
    f = fltk_test::readDrawnFrame(0, 0, windowW, windowH);
    EXPECT_EQ(f.at(97, 100), white);
    EXPECT_EQ(f.at(297, 200), blue);

    test::needRunTest = false;
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    mainWindow->drawTestCurrentClickPoint();
    f = fltk_test::readDrawnFrame(0, 0, windowW, windowH);
    EXPECT_EQ(f.at(297, 200), white) << "nothing drawn without a test";
}

} // namespace
