// The flat slider: thumb and track geometry and colours per state, the
// wheel's unclamped steps, the lightness helpers and the release callback.
#include "thinclient/gui/widgets/gui_value_slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using Calls = std::vector<std::string>;
using SliderTest = WidgetsTest;

Calls drawn(FL_Vuro_Slider& s)
{
    ColourRecording rec;
    s.clear_damage(FL_DAMAGE_ALL);
    s.draw();
    return rec.calls();
}

TEST_F(SliderTest, HorizontalThumbAndTrackFollowTheValue)
{
    FL_Vuro_Slider s(0, 0, 100, 10);
    s.color(0xFFFFFF00u);
    s.bounds(0, 100);
    struct Row {
        double value;
        int position;
    } rows[] = {{0, 0}, {100, 95}, {250, 95}, {-7, 0}, {50, 48}};
    for (const Row& row : rows) {
        s.value(row.value);
        const int p = row.position;
        // Five pixels of thumb; the part before reaches 2 pixels under it,
        // the part after starts 2 pixels before its end.
        const Calls expected = {
            "FFFFFF/FF fillRect 0 0 100 10",
            "clip 0 0 100 10",
            "FFFFFF/FF fillRect 0 0 100 10",
            "808080/FF fillRect 0 4 " + std::to_string(p + 2) + " 3",
            "808080/FF fillRect " + std::to_string(p + 3) + " 5 " + std::to_string(97 - p) + " 1",
            "unclip",
            "808080/FF fillRect " + std::to_string(p) + " 0 5 10",
        };
        EXPECT_EQ(drawn(s), expected) << row.value;
    }
    s.bounds(3, 3);
    s.value(3);
    s.clear_damage();
    EXPECT_EQ(drawn(s).back(), "808080/FF fillRect 48 0 5 10") << "an empty range puts the thumb in the middle";
}

TEST_F(SliderTest, HoverAndPressColourTheThumbAndTheFirstTrackPart)
{
    FL_Vuro_Slider s(0, 0, 100, 10);
    s.bounds(0, 100);
    s.value(0);
    s.handle(FL_ENTER);
    Calls c = drawn(s);
    EXPECT_EQ(c[3], "367EB0/FF fillRect 0 4 2 3");
    EXPECT_EQ(c[4], "808080/FF fillRect 3 5 97 1");
    EXPECT_EQ(c[6], "367EB0/FF fillRect 0 0 5 10");
    s.pushed = 1;
    c = drawn(s);
    EXPECT_EQ(c[3], "1F4969/FF fillRect 0 4 2 3");
    EXPECT_EQ(c[6], "1F4969/FF fillRect 0 0 5 10");
    s.handle(FL_LEAVE);
    s.pushed = 0;
    EXPECT_EQ(drawn(s)[6], "808080/FF fillRect 0 0 5 10");
}

TEST_F(SliderTest, VerticalHasItsMinimumAtTheTopAndOtherTypesNoThumb)
{
    FL_Vuro_Slider s(0, 0, 10, 100);
    s.type(FL_VERT_SLIDER);
    s.color(0xFFFFFF00u);
    s.bounds(0, 100);
    s.value(0);
    EXPECT_EQ(drawn(s), (Calls{"FFFFFF/FF fillRect 0 0 10 100", "clip 0 0 10 100", "FFFFFF/FF fillRect 0 0 10 100",
                               "808080/FF fillRect 4 0 3 2", "808080/FF fillRect 5 3 1 97", "unclip",
                               "808080/FF fillRect 0 0 10 5"}));
    s.type(FL_HOR_NICE_SLIDER);
    EXPECT_EQ(drawn(s), (Calls{"FFFFFF/FF fillRect 0 0 10 100", "clip 0 0 10 100", "FFFFFF/FF fillRect 0 0 10 100",
                               "unclip"}));
}

TEST_F(SliderTest, WheelStepsOneUnitPastStepAndRangeAndCallsBack)
{
    FL_Vuro_Slider s(0, 0, 100, 10);
    s.bounds(0, 5);
    s.step(10);
    s.value(5);
    int calls = 0;
    s.callback([](Fl_Widget*, void* data) { ++*static_cast<int*>(data); }, &calls);
    Fl::e_x = 50;
    Fl::e_y = 5;
    Fl::e_dy = -1;
    EXPECT_EQ(s.handle(FL_MOUSEWHEEL), 1);
    EXPECT_EQ(s.value(), 6);
    Fl::e_dy = 1;
    s.handle(FL_MOUSEWHEEL);
    s.handle(FL_MOUSEWHEEL);
    EXPECT_EQ(s.value(), 4);
    EXPECT_EQ(calls, 3);
    Fl::e_dy = 0;
}

TEST_F(SliderTest, LightnessHelpers)
{
    struct Row {
        Fl_Color in, darker, brighter;
    } rows[] = {
        {0x80808000u, 0x66666600u, 0x99999900u},
        {0xFF000000u, 0xCC000000u, 0xFF333300u},
        {0x367EB000u, 0x2A618900u, 0x4F96C900u},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FL_Vuro_Slider::makeDarker(row.in), row.darker) << std::hex << row.in;
        EXPECT_EQ(FL_Vuro_Slider::makeBrighten(row.in), row.brighter) << std::hex << row.in;
    }
}

TEST_F(SliderTest, ValueSliderRunsItsReleaseCallbackForTheLeftButtonFirst)
{
    gui::ValueSlider slider("Zoom", 0);
    EXPECT_EQ(bounds(&slider), bounds(0, 0, 100, 26));
    EXPECT_STREQ(slider.label(), "Zoom");
    EXPECT_EQ(slider.parent(), nullptr);
    std::vector<std::string> journal;
    slider.releaseCallback(
        [](Fl_Widget* w, void* data) {
            auto* j = static_cast<std::vector<std::string>*>(data);
            j->push_back(static_cast<FL_Vuro_Slider*>(w)->pushed ? "released while pushed" : "after");
        },
        &journal);
    slider.handle(FL_PUSH);
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    slider.handle(FL_RELEASE);
    Fl::e_keysym = FL_Button + 3;
    slider.handle(FL_RELEASE);
    Fl::e_keysym = 0;
    EXPECT_EQ(journal, std::vector<std::string>{"released while pushed"});
    EXPECT_EQ(slider.pushed, 0);
}

} // namespace
} // namespace widgets_test
