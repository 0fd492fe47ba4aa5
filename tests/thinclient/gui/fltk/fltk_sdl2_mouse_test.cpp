// The mouse layer driven by SDL events the test builds: clicks and double
// clicks, the touch long press on the frame clock, pinch steps and the wheel.
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fake_clock.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "widget_test_support.h"

namespace {

using fltk_test::RecWidget;
using fltk_test::RecWindow;

class MouseTest : public fltk_test::WidgetTest {
protected:
    void SetUp() override
    {
        fltk_test::WidgetTest::SetUp();
        fl_viewport_w = 400;
        fl_viewport_h = 300;
        t0 = uint32_t(_clock.millis());
        core::frameTick = t0;
        root = std::make_unique<RecWindow>(0, 0, 400, 300, "root");
        target = new RecWidget(10, 10, 200, 200, "w");
        target->onHandle = [this](int event) { return record(event); };
        root->end();
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        fltk_test::WidgetTest::TearDown();
    }

    // One word per mouse event reaching the widget: PUSH with Fl::e_clicks,
    // RELEASE with the button when not the left one, a trailing f for touch.
    int record(int event)
    {
        std::string word;
        switch (event) {
        case FL_PUSH:
            word = "PUSH" + std::to_string(Fl::event_clicks());
            if (asksDoubleClick)
                gui::waitDoubleClick();
            break;
        case FL_RELEASE:
            word = "RELEASE";
            if (Fl::event_button() != 1)
                word += std::to_string(Fl::event_button());
            break;
        case FL_DRAG:
            word = "DRAG";
            dragFingerButton = mouse::fingerButton;
            break;
        case FL_MOVE:
            word = "MOVE";
            break;
        case FL_MOUSEWHEEL:
            word = "WHEEL" + std::to_string(Fl::event_dy());
            break;
        default:
            return 0;
        }
        if (gui::fingerEvent())
            word += "f";
        if (!seen.empty())
            seen += " ";
        seen += word;
        return 1;
    }

    static SDL_Event button(uint32_t type, int b, int x, int y, uint32_t stamp, int clicks = 1)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = uint8_t(b);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = uint8_t(clicks);
        e.button.x = x;
        e.button.y = y;
        e.button.timestamp = stamp;
        return e;
    }

    static SDL_Event finger(uint32_t type, long id, int x, int y, uint32_t stamp)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = float(x) / 400.0f;
        e.tfinger.y = float(y) / 300.0f;
        e.tfinger.timestamp = stamp;
        return e;
    }

    int down(int b, int x, int y, uint32_t at, int clicks = 1)
    {
        return mouse::handleMouseButton(root.get(), button(SDL_MOUSEBUTTONDOWN, b, x, y, t0 + at, clicks));
    }
    int up(int b, int x, int y, uint32_t at)
    {
        return mouse::handleMouseButton(root.get(), button(SDL_MOUSEBUTTONUP, b, x, y, t0 + at));
    }
    int fingerEvent(uint32_t type, long id, int x, int y, uint32_t at)
    {
        return mouse::handleMouseButton(root.get(), finger(type, id, x, y, t0 + at));
    }
    void fingerMove(long id, int x, int y, uint32_t at)
    {
        mouse::handleFingerMotion(root.get(), finger(SDL_FINGERMOTION, id, x, y, t0 + at).tfinger);
    }
    // The start of a frame at t0 + at.
    void frameAt(uint32_t at)
    {
        core::frameTick = t0 + at;
        mouse::updateMouseButton();
    }

    vuro_test::FakeClock _clock;
    uint32_t t0 = 0;
    std::unique_ptr<RecWindow> root;
    RecWidget* target = nullptr;
    bool asksDoubleClick = false;
    int dragFingerButton = 0;
    std::string seen;
};

TEST_F(MouseTest, ClicksOnAWidgetThatNeverAsksAreAlwaysFirstClicks)
{
    for (uint32_t at : {0u, 100u, 200u}) {
        down(1, 50, 50, at, 2);
        up(1, 50, 50, at + 20);
    }
    EXPECT_EQ(seen, "PUSH0 RELEASE PUSH0 RELEASE PUSH0 RELEASE");
    EXPECT_EQ(mouse::_state, 0);
}

struct DoubleClickCase {
    const char* name;
    uint32_t secondPressAfter;
    int moveBetween;
    const char* expected;
    // A press after the cancelled double click starts a new one.
    int stateAfter;
};

class DoubleClickTest : public MouseTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, SecondClickBecomesADoubleClickOnlyInTimeAndInPlace)
{
    const DoubleClickCase& c = GetParam();
    asksDoubleClick = true;
    EXPECT_EQ(down(1, 50, 50, 0), 2);
    EXPECT_EQ(mouse::_state, 1);
    EXPECT_EQ(mouse::clickTick, t0);
    up(1, 50, 50, 50);
    if (c.moveBetween)
        mouse::handleMouseEvent(root.get(), mouse::MouseMove, 0, 0, 0, 50 + c.moveBetween, 50, t0 + 100);
    down(1, 50, 50, c.secondPressAfter);
    up(1, 50, 50, c.secondPressAfter + 50);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(mouse::_state, c.stateAfter);
    EXPECT_FALSE(mouse::_waitDoubleClick);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, DoubleClickTest,
    ::testing::Values(DoubleClickCase{"Fast", 400, 0, "PUSH0 RELEASE PUSH0 PUSH1 RELEASE", 0},
                      DoubleClickCase{"Slow", 600, 0, "PUSH0 RELEASE PUSH0 RELEASE", 0},
                      DoubleClickCase{"ReleasedLate", 460, 0, "PUSH0 RELEASE PUSH0", 0},
                      DoubleClickCase{"MovedFive", 400, 5, "PUSH0 RELEASE PUSH0 PUSH1 RELEASE", 0},
                      DoubleClickCase{"MovedSix", 400, 6, "PUSH0 RELEASE PUSH0 RELEASE", 2}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return std::string(info.param.name); });

TEST_F(MouseTest, AFirstClickExpiresOnTheFrameClock)
{
    asksDoubleClick = true;
    down(1, 50, 50, 0);
    up(1, 50, 50, 50);
    frameAt(750);
    EXPECT_EQ(mouse::_state, 2);
    // A slow frame: the next press was stamped in time, but the frame clock
    // has moved on.
    frameAt(751);
    EXPECT_EQ(mouse::_state, 0);
    down(1, 50, 50, 300);
    up(1, 50, 50, 350);
    EXPECT_EQ(seen, "PUSH0 RELEASE PUSH0 RELEASE");
}

TEST_F(MouseTest, OtherButtonsReportSdlsClickCount)
{
    asksDoubleClick = true;
    down(1, 50, 50, 0);
    EXPECT_EQ(mouse::_state, 1);
    // Another button forgets the left double click.
    EXPECT_EQ(down(3, 50, 50, 10, 1), 2);
    EXPECT_EQ(mouse::_state, 0);
    EXPECT_EQ(up(3, 50, 50, 20), 2);
    down(3, 50, 50, 30, 2);
    up(3, 50, 50, 40);
    down(2, 50, 50, 50, 3);
    EXPECT_EQ(seen, "PUSH0 PUSH0 RELEASE3 PUSH1 RELEASE3 PUSH2");
}

TEST_F(MouseTest, EventsCarryLogicalCoordinatesAndTheButtonBits)
{
    fl_pixel_width = 2;
    Fl::e_state = FL_SHIFT | FL_BUTTON2;
    Fl::e_x = 7;
    Fl::e_y = 8;
    mouse::handleMouseEvent(root.get(), mouse::MousePress, 3, 1, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 81, 61, 1234);
    EXPECT_EQ(Fl::e_x, 40);
    EXPECT_EQ(Fl::e_y, 30);
    EXPECT_EQ(Fl::e_x_root, 40);
    EXPECT_EQ(Fl::e_y_root, 30);
    EXPECT_EQ(gui::prevMouseX(), 7);
    EXPECT_EQ(gui::prevMouseY(), 8);
    EXPECT_EQ(gui::mouseTick(), 1234u);
    EXPECT_EQ(Fl::e_state, FL_SHIFT | FL_BUTTON1 | FL_BUTTON3);
    EXPECT_EQ(Fl::event_button(), 3);
    EXPECT_EQ(Fl::e_is_click, 1);
    EXPECT_EQ(target->lastX, 40);
    EXPECT_EQ(target->lastY, 30);

    // A move to the same logical point is dropped; one of 6 pixels is no click.
    seen.clear();
    EXPECT_EQ(mouse::handleMouseEvent(root.get(), mouse::MouseMove, 0, 0, 0, 80, 60, 1235), 1);
    EXPECT_EQ(seen, "");
    EXPECT_EQ(Fl::e_state, FL_SHIFT);
    mouse::handleMouseEvent(root.get(), mouse::MouseMove, 0, 0, SDL_BUTTON_MMASK, 92, 60, 1236);
    EXPECT_EQ(seen, "DRAG");
    EXPECT_EQ(Fl::e_is_click, 0);
    EXPECT_EQ(Fl::e_state, FL_SHIFT | FL_BUTTON2);

    // A click is a press and a release; without a button it is nothing.
    seen.clear();
    mouse::handleMouseEvent(root.get(), mouse::MouseRelease, 3, 1, 0, 92, 60, 1237);
    EXPECT_EQ(mouse::handleMouseEvent(root.get(), mouse::MouseClick, 0, 1, 0, 92, 60, 1238), 0);
    EXPECT_EQ(mouse::handleMouseEvent(root.get(), mouse::MouseClick, 1, 1, 0, 92, 60, 1239), 1);
    EXPECT_EQ(seen, "RELEASE3 PUSH0 RELEASE");
}

TEST_F(MouseTest, AFingerHeldStillActsAsARightButtonRelease)
{
    EXPECT_EQ(fingerEvent(SDL_FINGERDOWN, 5, 100, 75, 0), 2);
    EXPECT_EQ(mouse::_popupState, 1);
    EXPECT_EQ(gui::getPopupStateTick(), t0);
    frameAt(850);
    EXPECT_EQ(seen, "PUSH0f");
    frameAt(851);
    EXPECT_EQ(seen, "PUSH0f RELEASE3");
    EXPECT_EQ(Fl::e_x, 100);
    EXPECT_EQ(Fl::e_y, 75);
    EXPECT_EQ(mouse::_popupState, 2);
    // Lifting the finger afterwards is swallowed.
    EXPECT_EQ(fingerEvent(SDL_FINGERUP, 5, 100, 75, 1000), 2);
    EXPECT_EQ(seen, "PUSH0f RELEASE3");
    EXPECT_EQ(mouse::_popupState, 0);
    EXPECT_EQ(mouse::pinchState.count, 0);
}

struct SlideCase {
    const char* name;
    int dx;
    int dy;
    int pixelWidth;
    bool fires;
};

class LongPressSlideTest : public MouseTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(LongPressSlideTest, MovingTheFingerTooFarCancelsTheLongPress)
{
    const SlideCase& c = GetParam();
    fl_pixel_width = c.pixelWidth;
    fingerEvent(SDL_FINGERDOWN, 9, 100, 100, 0);
    fingerMove(9, 100 + c.dx, 100 + c.dy, 100);
    EXPECT_EQ(dragFingerButton, 1);
    frameAt(1000);
    fingerEvent(SDL_FINGERUP, 9, 100 + c.dx, 100 + c.dy, 1100);
    EXPECT_EQ(seen, c.fires ? "PUSH0f DRAGf RELEASE3" : "PUSH0f DRAGf RELEASEf");
    EXPECT_EQ(mouse::fingerButton, 3);
}

INSTANTIATE_TEST_SUITE_P(Slides, LongPressSlideTest,
                         ::testing::Values(SlideCase{"Across22", 22, 0, 1, true},
                                           SlideCase{"Across23", 23, 0, 1, false},
                                           SlideCase{"Down30", 0, 30, 1, false},
                                           SlideCase{"Diagonal11", 11, -11, 1, true},
                                           SlideCase{"Diagonal12", 12, 12, 1, false},
                                           SlideCase{"Skewed12By11", 12, 11, 1, true},
                                           SlideCase{"Across44AtWidth2", 44, 0, 2, true},
                                           SlideCase{"Across46AtWidth2", 46, 0, 2, false}),
                         [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

TEST_F(MouseTest, MouseMotionEndsTheLongPressWait)
{
    fingerEvent(SDL_FINGERDOWN, 1, 100, 100, 0);
    gui::fingerStopWait();
    frameAt(2000);
    EXPECT_EQ(seen, "PUSH0f");
    EXPECT_EQ(mouse::_popupState, 0);
}

TEST_F(MouseTest, TwoTapsMakeADoubleClick)
{
    asksDoubleClick = true;
    fingerEvent(SDL_FINGERDOWN, 1, 50, 50, 0);
    fingerEvent(SDL_FINGERUP, 1, 50, 50, 60);
    fingerEvent(SDL_FINGERDOWN, 2, 52, 50, 300);
    EXPECT_EQ(mouse::_state, 3);
    EXPECT_EQ(mouse::_popupState, 0);
    fingerEvent(SDL_FINGERUP, 2, 52, 50, 360);
    EXPECT_EQ(seen, "PUSH0f RELEASEf PUSH0f PUSH1 RELEASE");
    EXPECT_EQ(Fl::e_state & FL_BUTTONS, FL_BUTTON1);
    EXPECT_EQ(mouse::_state, 0);
}

TEST_F(MouseTest, TwoFingersApartAndTogetherGiveWheelSteps)
{
    fingerEvent(SDL_FINGERDOWN, 1, 100, 150, 0);
    fingerEvent(SDL_FINGERDOWN, 2, 200, 150, 10);
    EXPECT_EQ(mouse::pinchState.lastDx, 100);
    EXPECT_EQ(mouse::pinchState.lastDy, 0);
    for (int x = 210; x <= 320; x += 10)
        fingerMove(2, x, 150, uint32_t(x));
    // No long press while two fingers are down.
    frameAt(2000);
    EXPECT_EQ(seen, "PUSH0f PUSH0f WHEEL-1 WHEEL-1");
    fingerMove(2, 240, 150, 2100);
    EXPECT_EQ(seen, "PUSH0f PUSH0f WHEEL-1 WHEEL-1 WHEEL1");
    // An unknown finger moving still measures the two recorded ones.
    mouse::pinchState.fingers[1].x = 300;
    fingerMove(77, 0, 0, 2200);
    EXPECT_EQ(seen, "PUSH0f PUSH0f WHEEL-1 WHEEL-1 WHEEL1 WHEEL-1");
    EXPECT_EQ(mouse::pinchState.lastDx, 200);
}

TEST_F(MouseTest, WheelStepsAreMultiplesOfTheFinestAmountSeen)
{
    const struct {
        int x, y;
        const char* seen;
        int dx;
    } steps[] = {
        {0, 120, "WHEEL-1", 0},
        {0, -120, "WHEEL-1 WHEEL1", 0},
        {0, 40, "WHEEL-1 WHEEL1 WHEEL-1", 0},
        {0, 120, "WHEEL-1 WHEEL1 WHEEL-1 WHEEL-3", 0},
        {0, -80, "WHEEL-1 WHEEL1 WHEEL-1 WHEEL-3 WHEEL2", 0},
        {5, 0, "WHEEL-1 WHEEL1 WHEEL-1 WHEEL-3 WHEEL2", -5},
    };
    Fl::e_x = Fl::e_y = 50;
    for (const auto& s : steps) {
        EXPECT_EQ(mouse::handleMouseWheel(root.get(), s.x, s.y), 1);
        EXPECT_EQ(seen, s.seen);
        EXPECT_EQ(Fl::e_dx, s.dx);
    }
}

TEST_F(MouseTest, FingerRecordsKeepTheDistancesOfTheFirstTwo)
{
    mouse::PinchState p;
    mouse::addFinger(p, 10, 5, 7);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.lastDx, 0);
    mouse::addFinger(p, 11, 50, 3);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.lastDx, 45);
    EXPECT_EQ(p.lastDy, 4);
    mouse::addFinger(p, 12, 0, 0);
    EXPECT_EQ(p.lastDx, 0);
    EXPECT_EQ(mouse::findFingerIndex(p, 11), 1);
    EXPECT_EQ(mouse::findFingerIndex(p, 99), -1);
    mouse::removeFinger(p, 99);
    EXPECT_EQ(p.count, 3);
    mouse::removeFinger(p, 10);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(mouse::findFingerIndex(p, 11), 0);
    EXPECT_EQ(mouse::findFingerIndex(p, 12), 1);
}

TEST_F(MouseTest, FingerEventScopesDoNotNest)
{
    {
        mouse::FingerEvent outer;
        EXPECT_TRUE(gui::fingerEvent());
        EXPECT_ANY_THROW(mouse::FingerEvent inner);
        EXPECT_TRUE(gui::fingerEvent());
    }
    EXPECT_FALSE(gui::fingerEvent());
}

TEST_F(MouseTest, EventsThatAreNotTheMouseLayersAreLeftAlone)
{
    SDL_Event touchCopy = button(SDL_MOUSEBUTTONDOWN, 1, 50, 50, t0);
    touchCopy.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_EQ(mouse::handleMouseButton(root.get(), touchCopy), 0);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_EQ(mouse::handleMouseButton(root.get(), key), 0);
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // The pointer is elsewhere: the focus did not come from a click here.
    EXPECT_EQ(mouse::handleMouseButton(root.get(), window), 0);
    window.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_EQ(mouse::handleMouseButton(root.get(), window), 0);
    EXPECT_EQ(seen, "");
}

TEST_F(MouseTest, FingerButtonQueries)
{
    gui::fingerSetLeftButton();
    EXPECT_EQ(mouse::fingerButton, 1);
    gui::fingerSetRightButton();
    EXPECT_EQ(mouse::fingerButton, 3);
    gui::fingerSetLeftButton();
    gui::fingerSetDefaultButton();
    EXPECT_EQ(mouse::fingerButton, 3);
    gui::waitDoubleClick();
    EXPECT_TRUE(mouse::_waitDoubleClick);
    mouse::flush();
    EXPECT_FALSE(mouse::_waitDoubleClick);
}

} // namespace
