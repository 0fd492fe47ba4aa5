// Valuator arithmetic as tables of cases, and the slider's knob under the
// mouse and the arrow keys, driven through Fl::handle with built events.
#include "thinclient/gui/fltk/FL/Fl_Slider.H"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "widget_test_support.h"

namespace {

using fltk_test::RecWindow;

// Opens the valuator's protected parts to the tests.
class TestValuator : public Fl_Valuator {
public:
    TestValuator() : Fl_Valuator(0, 0, 100, 20, nullptr) {}
    void draw() override {}
    using Fl_Valuator::handle_drag;
    using Fl_Valuator::handle_push;
    using Fl_Valuator::handle_release;
    using Fl_Valuator::previous_value;
};

std::vector<double> callbackValues;

void recordValue(Fl_Widget* w, void*)
{
    callbackValues.push_back(static_cast<Fl_Valuator*>(w)->value());
}

class ValuatorTest : public fltk_test::WidgetTest {
protected:
    void SetUp() override
    {
        fltk_test::WidgetTest::SetUp();
        callbackValues.clear();
    }
};

TEST_F(ValuatorTest, ConstructorDefaults)
{
    TestValuator v;
    EXPECT_EQ(v.align(), FL_ALIGN_BOTTOM);
    EXPECT_EQ(v.when(), FL_WHEN_CHANGED);
    EXPECT_EQ(v.value(), 0);
    EXPECT_EQ(v.previous_value(), 1);
    EXPECT_EQ(v.minimum(), 0);
    EXPECT_EQ(v.maximum(), 1);
    EXPECT_EQ(v.step(), 0);
    // Without a step nothing is rounded.
    EXPECT_EQ(v.round(0.123456789), 0.123456789);
}

TEST_F(ValuatorTest, StepsBecomeDecimalFractions)
{
    const struct {
        double step;
        double a;
        double b;
    } cases[] = {
        {0.1, 1, 10},
        {0.25, 25, 100},
        {2.5, 25, 10},
        {0.5, 5, 10},
        {-0.5, 5, 10},
        {3, 3, 1},
        {1.0 / 3, 333333333, 1000000000},
        {1e-12, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TestValuator v;
        v.step(c.step);
        EXPECT_DOUBLE_EQ(v.step(), c.a / c.b);
        // A value a little off the seventh step rounds onto it.
        if (c.a != 0) {
            EXPECT_DOUBLE_EQ(v.round(7.3 * c.a / c.b), 7 * c.a / c.b);
        }
    }
    TestValuator v;
    v.step(1e-12);
    EXPECT_EQ(v.round(0.1234), 0.1234);
    v.step(3, 4);
    EXPECT_EQ(v.step(), 0.75);
}

TEST_F(ValuatorTest, PrecisionRoundsHalvesToTheEvenNeighbour)
{
    const struct {
        int precision;
        double in;
        double out;
    } cases[] = {
        {2, 0.125, 0.12},
        {0, 2.5, 2},
        {0, 3.5, 4},
        {-3, 7.4, 7},
        {1, -0.25, -0.2},
        {12, 0.1234567894, 0.123456789},
        {9, 0.1234567894, 0.123456789},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.precision) + " " + std::to_string(c.in));
        TestValuator v;
        v.precision(c.precision);
        EXPECT_DOUBLE_EQ(v.round(c.in), c.out);
    }
}

TEST_F(ValuatorTest, ClampingWorksForInvertedRanges)
{
    const struct {
        double min, max, previous, in, clamped, softclamped;
    } cases[] = {
        {0, 1, 0.5, 2, 1, 1},
        {0, 1, 0.5, -1, 0, 0},
        {0, 1, 0.5, 0.3, 0.3, 0.3},
        {10, 0, 5, 11, 10, 10},
        {10, 0, 5, -1, 0, 0},
        {10, 0, 5, 4, 4, 4},
        // A previous value already beyond a bound keeps going.
        {0, 1, 1.5, 2, 1, 2},
        {0, 1, -0.5, -1, 0, -1},
        {10, 0, 12, 11, 10, 11},
        // One that sat on the bound is clamped to it no more.
        {0, 1, 1, 2, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " after " + std::to_string(c.previous) +
                     ": " + std::to_string(c.in));
        TestValuator v;
        v.bounds(c.min, c.max);
        v.value(c.previous);
        v.handle_push();
        EXPECT_EQ(v.clamp(c.in), c.clamped);
        EXPECT_EQ(v.softclamp(c.in), c.softclamped);
    }
}

TEST_F(ValuatorTest, IncrementMovesByStepsOrHundredthsOfTheRange)
{
    const struct {
        double min, max, step, v;
        int n;
        double out;
    } cases[] = {
        {0, 10, 1, 5, 1, 6},
        {10, 0, 1, 5, 1, 4},
        {0, 1, 0.1, 0.3, -2, 0.1},
        {0, 1, 0.1, 0.34, 1, 0.4},
        {0, 200, 0, 5, 3, 11},
        {200, 0, 0, 5, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        TestValuator v;
        v.bounds(c.min, c.max);
        v.step(c.step);
        EXPECT_DOUBLE_EQ(v.increment(c.v, c.n), c.out);
    }
}

TEST_F(ValuatorTest, ValueClearsTheChangedFlagAndDamagesOnlyOnAChange)
{
    TestValuator v;
    v.set_changed();
    EXPECT_EQ(v.value(0), 0);
    EXPECT_FALSE(v.changed());
    EXPECT_EQ(v.damage(), 0);
    EXPECT_EQ(v.value(0.5), 1);
    EXPECT_EQ(v.damage(), FL_DAMAGE_EXPOSE);
}

TEST_F(ValuatorTest, DragAndReleaseCallBackAsWhenAsks)
{
    const struct {
        uchar when;
        std::vector<double> drags;
        std::vector<double> expected;
    } cases[] = {
        {FL_WHEN_CHANGED, {0.2, 0.2, 0.4}, {0.2, 0.4}},
        {FL_WHEN_RELEASE, {0.2, 0.4}, {0.4}},
        {FL_WHEN_RELEASE, {}, {}},
        {FL_WHEN_RELEASE, {0.3, 0}, {}},
        {FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED, {}, {0}},
        {FL_WHEN_CHANGED | FL_WHEN_RELEASE, {0.2}, {0.2, 0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.when));
        callbackValues.clear();
        TestValuator v;
        v.callback(recordValue);
        v.when(c.when);
        v.handle_push();
        for (double d : c.drags)
            v.handle_drag(d);
        // A callback takes the changed flag with it.
        if (!c.drags.empty() && c.drags.back() != 0 && !(c.when & FL_WHEN_CHANGED)) {
            EXPECT_TRUE(v.changed());
        }
        v.handle_release();
        EXPECT_EQ(callbackValues, c.expected);
        if (c.when & FL_WHEN_RELEASE) {
            EXPECT_FALSE(v.changed());
        }
    }
}

TEST_F(ValuatorTest, SliderConstructorsAndSizes)
{
    Fl_Slider plain(0, 0, 20, 100);
    EXPECT_EQ(plain.type(), FL_VERT_SLIDER);
    EXPECT_EQ(plain.box(), FL_DOWN_BOX);
    EXPECT_EQ(plain.slider_size(), 0);
    EXPECT_EQ(plain.slider(), FL_NO_BOX);
    const struct {
        uchar type;
        Fl_Boxtype box;
    } cases[] = {
        {FL_VERT_SLIDER, FL_DOWN_BOX},     {FL_HOR_SLIDER, FL_DOWN_BOX},       {FL_VERT_FILL_SLIDER, FL_DOWN_BOX},
        {FL_HOR_FILL_SLIDER, FL_DOWN_BOX}, {FL_VERT_NICE_SLIDER, FL_FLAT_BOX}, {FL_HOR_NICE_SLIDER, FL_FLAT_BOX},
    };
    for (const auto& c : cases) {
        Fl_Slider s(c.type, 0, 0, 20, 100, nullptr);
        EXPECT_EQ(s.type(), c.type);
        EXPECT_EQ(s.box(), c.box);
    }

    plain.slider_size(2);
    EXPECT_EQ(plain.slider_size(), 1);
    EXPECT_EQ(plain.damage(), FL_DAMAGE_EXPOSE);
    plain.clear_damage();
    plain.slider_size(1);
    EXPECT_EQ(plain.damage(), 0);
    plain.slider_size(-1);
    EXPECT_EQ(plain.slider_size(), 0);

    plain.clear_damage();
    plain.bounds(0, 1);
    EXPECT_EQ(plain.damage(), 0);
    plain.bounds(0, 5);
    EXPECT_EQ(plain.damage(), FL_DAMAGE_EXPOSE);
    EXPECT_EQ(plain.maximum(), 5);
}

TEST_F(ValuatorTest, ScrollvalueSetsUpAScrollBar)
{
    const struct {
        int pos, size, first, total;
        float sliderSize;
        double min, max, value;
    } cases[] = {
        {50, 10, 0, 40, 10.0f / 60, 0, 50, 50},
        {5, 10, 0, 40, 0.25f, 0, 30, 5},
        {0, 50, 0, 40, 1, 0, 0, 0},
        {12, 4, 10, 20, 0.2f, 10, 26, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        Fl_Slider s(0, 0, 20, 100);
        s.step(0.5);
        EXPECT_EQ(s.scrollvalue(c.pos, c.size, c.first, c.total), 1 - (c.value == 0));
        EXPECT_FLOAT_EQ(s.slider_size(), c.sliderSize);
        EXPECT_EQ(s.minimum(), c.min);
        EXPECT_EQ(s.maximum(), c.max);
        EXPECT_EQ(s.value(), c.value);
        EXPECT_EQ(s.step(), 1);
    }
}

// A horizontal slider with a down box (2-pixel frame) at (10, 10, 204, 24):
// its track is x 12 to 212, 200 long.
class SliderTest : public ValuatorTest {
protected:
    void SetUp() override
    {
        ValuatorTest::SetUp();
        savedVisibleFocus = Fl::option(Fl::OPTION_VISIBLE_FOCUS);
        Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);
        root = std::make_unique<RecWindow>(0, 0, 400, 300, "root");
        slider = new Fl_Slider(FL_HOR_SLIDER, 10, 10, 204, 24, nullptr);
        root->end();
        root->show();
        slider->callback(recordValue);
        slider->bounds(0, 100);
        slider->step(1);
        slider->slider_size(0.1);
    }
    void TearDown() override
    {
        root.reset();
        Fl::option(Fl::OPTION_VISIBLE_FOCUS, savedVisibleFocus);
        ValuatorTest::TearDown();
    }

    int mouse(int event, int x)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = 20;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        return Fl::handle(event, root.get());
    }
    int key(int k)
    {
        Fl::e_keysym = Fl::e_original_keysym = k;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return slider->handle(FL_KEYBOARD);
    }

    std::unique_ptr<RecWindow> root;
    Fl_Slider* slider = nullptr;
    bool savedVisibleFocus = true;
};

TEST_F(SliderTest, APressOnTheKnobGrabsItWithoutMovingIt)
{
    // Knob 20 long over 180 of travel: at 50 it starts at x 12 + 90.
    slider->value(50);
    EXPECT_EQ(mouse(FL_PUSH, 112), 1);
    EXPECT_EQ(Fl_Slider::offcenter, 10);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_TRUE(callbackValues.empty());
    EXPECT_EQ(Fl::focus(), slider);
    // The knob follows the pointer's motion: 18 pixels are 10 units.
    mouse(FL_DRAG, 130);
    EXPECT_EQ(slider->value(), 60);
    mouse(FL_DRAG, 400);
    EXPECT_EQ(slider->value(), 100);
    // Held at the end, the grab point moved to the knob's far end: back
    // at 131 the knob ends there.
    mouse(FL_DRAG, 131);
    EXPECT_EQ(slider->value(), 55);
    mouse(FL_RELEASE, 131);
    EXPECT_EQ(callbackValues, (std::vector<double>{60, 100, 55}));
}

TEST_F(SliderTest, APressOnTheTrackPutsTheKnobAtThePointer)
{
    // Before the knob: it starts at the point.
    slider->value(50);
    mouse(FL_PUSH, 48);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(Fl_Slider::offcenter, 0);
    mouse(FL_RELEASE, 48);

    // Beyond it: it ends there.
    mouse(FL_PUSH, 194);
    EXPECT_EQ(Fl_Slider::offcenter, 20);
    EXPECT_EQ(slider->value(), 90);
    mouse(FL_RELEASE, 194);
    EXPECT_EQ(callbackValues, (std::vector<double>{20, 90}));
}

TEST_F(SliderTest, APressOutsideTheTrackIsNotTaken)
{
    Fl::e_x = 100;
    Fl::e_y = 11;
    EXPECT_EQ(slider->handle(FL_PUSH), 0);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, AKnobFillingTheTrackIgnoresTheMouse)
{
    slider->slider_size(1);
    Fl::e_x = 100;
    Fl::e_y = 20;
    EXPECT_EQ(slider->handle(FL_PUSH), 0);
    EXPECT_EQ(slider->handle(FL_DRAG), 0);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, AFillSliderJumpsToThePressUnlessAtTheFillsEnd)
{
    slider->type(FL_HOR_FILL_SLIDER);
    slider->slider_size(0);
    slider->value(25);
    // The fill ends at x 12 + 50: a press there grabs it.
    mouse(FL_PUSH, 62);
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(Fl_Slider::offcenter, 0);
    mouse(FL_DRAG, 72);
    EXPECT_EQ(slider->value(), 30);
    mouse(FL_RELEASE, 72);
    mouse(FL_PUSH, 162);
    EXPECT_EQ(slider->value(), 75);
}

TEST_F(SliderTest, ArrowKeysAlongTheSliderStepIt)
{
    slider->value(10);
    EXPECT_EQ(key(FL_Right), 1);
    EXPECT_EQ(slider->value(), 11);
    EXPECT_EQ(key(FL_Left), 1);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(key(FL_Up), 0);
    EXPECT_EQ(key(FL_Down), 0);
    EXPECT_EQ(key('a'), 0);
    EXPECT_EQ(callbackValues, (std::vector<double>{11, 10}));

    slider->type(FL_VERT_SLIDER);
    callbackValues.clear();
    EXPECT_EQ(key(FL_Up), 1);
    EXPECT_EQ(slider->value(), 9);
    EXPECT_EQ(key(FL_Left), 0);
    EXPECT_EQ(callbackValues, std::vector<double>{9});

    // Held at the range's end.
    slider->value(0);
    EXPECT_EQ(key(FL_Up), 1);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, ASliderDeletedByItsCallbackEndsTheKey)
{
    slider->callback([](Fl_Widget* w, void*) { delete w; });
    slider->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
    EXPECT_EQ(key(FL_Right), 1);
    EXPECT_EQ(root->children(), 0);
}

TEST_F(SliderTest, FocusRedrawsOnlyWithTheFocusFrameShown)
{
    slider->clear_damage();
    EXPECT_EQ(slider->handle(FL_FOCUS), 1);
    EXPECT_TRUE(slider->damage() & FL_DAMAGE_ALL);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    slider->clear_damage();
    EXPECT_EQ(slider->handle(FL_UNFOCUS), 0);
    EXPECT_EQ(slider->damage(), 0);
    EXPECT_EQ(slider->handle(FL_ENTER), 1);
    EXPECT_EQ(slider->handle(FL_MOVE), 0);
}

} // namespace
