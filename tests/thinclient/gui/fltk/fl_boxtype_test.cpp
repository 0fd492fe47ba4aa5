#include "thinclient/gui/fltk/fl_boxtype.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

class BoxTypeTest : public ::testing::Test {
protected:
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope{&painter};
};

void marker(int, int, int, int, Fl_Color) {}

struct Row {
    int code;
    Fl_Box_Draw_F* f;
    int dx, dy, dw, dh;
    bool set;
};

// The table before any scheme or definition function touched it.
const Row initialRows[] = {
    {0, fl_no_box, 0, 0, 0, 0, true},
    {1, fl_flat_box, 0, 0, 0, 0, true},
    {2, fl_up_box, 2, 2, 4, 4, true},
    {3, fl_down_box, 2, 2, 4, 4, true},
    {4, fl_up_frame, 2, 2, 4, 4, true},
    {5, fl_down_frame, 2, 2, 4, 4, true},
    {6, fl_thin_up_box, 1, 1, 2, 2, true},
    {7, fl_thin_down_box, 1, 1, 2, 2, true},
    {8, fl_thin_up_frame, 1, 1, 2, 2, true},
    {9, fl_thin_down_frame, 1, 1, 2, 2, true},
    {10, fl_engraved_box, 2, 2, 4, 4, true},
    {11, fl_embossed_box, 2, 2, 4, 4, true},
    {12, fl_engraved_frame, 2, 2, 4, 4, true},
    {13, fl_embossed_frame, 2, 2, 4, 4, true},
    {14, fl_rectbound, 1, 1, 2, 2, true},
    {15, fl_rectbound, 1, 1, 5, 5, false},
    {16, fl_border_frame, 1, 1, 2, 2, true},
    {17, fl_border_frame, 1, 1, 5, 5, false},
    {18, fl_rectbound, 1, 1, 2, 2, false},
    {19, fl_rectbound, 1, 1, 2, 2, false},
    {20, fl_border_frame, 1, 1, 2, 2, false},
    {21, fl_flat_box, 0, 0, 0, 0, false},
    {22, fl_up_box, 3, 3, 6, 6, false},
    {23, fl_down_box, 3, 3, 6, 6, false},
    {24, fl_up_box, 0, 0, 0, 0, false},
    {25, fl_down_box, 0, 0, 0, 0, false},
    {26, fl_rectbound, 1, 1, 2, 2, false},
    {27, fl_rectbound, 1, 1, 2, 2, false},
    {28, fl_border_frame, 1, 1, 2, 2, false},
    {29, fl_flat_box, 0, 0, 0, 0, false},
    {30, fl_up_box, 1, 1, 2, 2, false},
    {31, fl_up_box, 1, 1, 2, 2, false},
    {32, fl_up_box, 2, 2, 4, 4, false},
    {33, fl_up_box, 2, 2, 4, 4, false},
    {34, fl_up_box, 4, 4, 8, 8, false},
    {35, fl_down_box, 2, 2, 4, 4, false},
    {36, fl_up_frame, 2, 2, 4, 4, false},
    {37, fl_down_frame, 2, 2, 4, 4, false},
    {38, fl_up_box, 2, 2, 4, 4, false},
    {39, fl_down_box, 2, 2, 4, 4, false},
    {40, fl_up_box, 2, 2, 4, 4, false},
    {41, fl_down_box, 2, 2, 4, 4, false},
    {42, fl_up_box, 2, 2, 4, 4, false},
    {43, fl_down_box, 2, 2, 4, 4, false},
    {44, fl_up_frame, 2, 2, 4, 4, false},
    {45, fl_down_frame, 2, 2, 4, 4, false},
    {46, fl_up_frame, 1, 1, 2, 2, false},
    {47, fl_down_frame, 1, 1, 2, 2, false},
    {48, fl_up_box, 1, 1, 2, 2, false},
    {49, fl_down_box, 1, 1, 2, 2, false},
    {50, fl_up_box, 2, 2, 4, 4, false},
    {51, fl_down_box, 2, 2, 4, 4, false},
    {52, fl_up_box, 2, 2, 4, 4, false},
    {53, fl_down_box, 2, 2, 4, 4, false},
    {54, fl_up_frame, 2, 2, 4, 4, false},
    {55, fl_down_frame, 2, 2, 4, 4, false},
    {56, fl_up_box, 2, 2, 4, 4, false},
    {57, fl_down_box, 2, 2, 4, 4, false},
    {58, fl_up_box, 2, 2, 4, 4, false},
    {59, fl_down_box, 2, 2, 4, 4, false},
    {60, fl_up_box, 1, 1, 2, 2, false},
    {61, fl_down_box, 1, 1, 2, 2, false},
    {62, fl_up_frame, 1, 1, 2, 2, false},
    {63, fl_down_frame, 1, 1, 2, 2, false},
    {64, fl_up_frame, 1, 1, 2, 2, false},
    {65, fl_down_frame, 1, 1, 2, 2, false},
    {66, fl_up_box, 1, 1, 2, 2, false},
    {67, fl_down_box, 1, 1, 2, 2, false},
    {68, fl_up_box, 2, 2, 4, 4, false},
    {69, fl_down_box, 2, 2, 4, 4, false},
    {70, fl_up_box, 1, 1, 2, 2, false},
    {71, fl_down_box, 1, 1, 2, 2, false},
    {72, fl_no_box, 0, 0, 18, 0, false},
    {73, fl_no_box, 0, 0, 0, 18, false},
    {74, fl_no_box, 0, 0, 18, 18, false},
    {75, fl_up_box, 3, 3, 6, 6, false},
    {76, fl_down_box, 3, 3, 6, 6, false},
    {77, fl_up_box, 3, 3, 6, 6, false},
    {78, fl_down_box, 3, 3, 6, 6, false},
    {79, fl_up_box, 3, 3, 6, 6, false},
    {80, fl_down_box, 3, 3, 6, 6, false},
    {81, fl_up_box, 3, 3, 6, 6, false},
    {82, fl_down_box, 3, 3, 6, 6, false},
    {83, nullptr, 0, 0, 0, 0, false},
    {200, nullptr, 0, 0, 0, 0, false},
    {271, nullptr, 0, 0, 0, 0, false},
};

TEST_F(BoxTypeTest, InitialTableHoldsPlaceholdersMarginsAndSetFlags)
{
    for (const Row& r : initialRows) {
        const Fl_Boxtype t = Fl_Boxtype(r.code);
        EXPECT_EQ(Fl::get_boxtype(t), r.f) << r.code;
        EXPECT_EQ(Fl::box_dx(t), r.dx) << r.code;
        EXPECT_EQ(Fl::box_dy(t), r.dy) << r.code;
        EXPECT_EQ(Fl::box_dw(t), r.dw) << r.code;
        EXPECT_EQ(Fl::box_dh(t), r.dh) << r.code;
        // The set flag shows in whether an internal definition is taken.
        fl_internal_boxtype(t, marker);
        EXPECT_EQ(Fl::get_boxtype(t) == marker, !r.set) << r.code;
        // Margins are never touched by it.
        EXPECT_EQ(Fl::box_dw(t), r.dw) << r.code;
    }
    EXPECT_EQ(FL_FREE_BOXTYPE, 75);
    EXPECT_EQ(_FL_VURO_UP_BOX, 60);
    EXPECT_EQ(_FL_VURO_HOVER_BORDER_BOX, 71);
    EXPECT_EQ(_FL_GLEAM_ROUND_DOWN_BOX, 59);
    EXPECT_EQ(FL_NO_BOX_RESERVE_RIGHT_BOTTOM, 74);
}

TEST_F(BoxTypeTest, SettingAndCopyingEntries)
{
    Fl::set_boxtype(FL_FREE_BOXTYPE, marker, 5, 6, 7, 8);
    EXPECT_EQ(Fl::get_boxtype(FL_FREE_BOXTYPE), marker);
    EXPECT_EQ(Fl::box_dx(FL_FREE_BOXTYPE), 5);
    EXPECT_EQ(Fl::box_dy(FL_FREE_BOXTYPE), 6);
    EXPECT_EQ(Fl::box_dw(FL_FREE_BOXTYPE), 7);
    EXPECT_EQ(Fl::box_dh(FL_FREE_BOXTYPE), 8);
    // set_boxtype sets the flag: an internal definition no longer applies.
    fl_internal_boxtype(FL_FREE_BOXTYPE, fl_flat_box);
    EXPECT_EQ(Fl::get_boxtype(FL_FREE_BOXTYPE), marker);

    // Copying takes the flag along, whichever way it is.
    Fl::set_boxtype(FL_HOVER_BOX, FL_UP_BOX);
    EXPECT_EQ(Fl::get_boxtype(FL_HOVER_BOX), fl_up_box);
    EXPECT_EQ(Fl::box_dw(FL_HOVER_BOX), 4);
    fl_internal_boxtype(FL_HOVER_BOX, marker);
    EXPECT_EQ(Fl::get_boxtype(FL_HOVER_BOX), fl_up_box);

    Fl::set_boxtype(FL_UP_BOX, _FL_VURO_UP_BOX);
    EXPECT_EQ(Fl::box_dx(FL_UP_BOX), 1);
    EXPECT_EQ(Fl::box_dw(FL_UP_BOX), 2);
    fl_internal_boxtype(FL_UP_BOX, marker);
    EXPECT_EQ(Fl::get_boxtype(FL_UP_BOX), marker);

    // Codes beyond the table are neither read nor written.
    Fl::set_boxtype(Fl_Boxtype(300), marker, 1, 1, 1, 1);
    EXPECT_EQ(Fl::get_boxtype(Fl_Boxtype(300)), nullptr);
    EXPECT_EQ(Fl::box_dw(Fl_Boxtype(300)), 0);

    fl_reset_boxtypes();
    EXPECT_EQ(Fl::get_boxtype(FL_UP_BOX), fl_up_box);
    EXPECT_EQ(Fl::box_dx(FL_UP_BOX), 2);
}

TEST_F(BoxTypeTest, PressedLookOfABoxType)
{
    const struct {
        Fl_Boxtype up, down;
    } cases[] = {
        {FL_NO_BOX, FL_NO_BOX},
        {FL_FLAT_BOX, FL_FLAT_BOX},
        {FL_UP_BOX, FL_DOWN_BOX},
        {FL_DOWN_BOX, FL_DOWN_BOX},
        {FL_THIN_UP_FRAME, FL_THIN_DOWN_FRAME},
        {FL_BORDER_BOX, _FL_SHADOW_BOX},
        {FL_HOVER_BOX, FL_HOVER_FRAME},
        {_FL_VURO_BORDER_BOX, _FL_VURO_HOVER_BORDER_BOX},
        // The free codes start odd, so their pairs do not follow the up/down
        // alternation of the table: fl_down leaves 75 alone.
        {FL_FREE_BOXTYPE, FL_FREE_BOXTYPE},
        {Fl_Boxtype(76), Fl_Boxtype(77)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fl_down(c.up), c.down) << c.up;
}

TEST_F(BoxTypeTest, DrawBoxSkipsTypeZeroAndEmptyEntries)
{
    fl_draw_box(FL_NO_BOX, 0, 0, 10, 10, FL_RED);
    fl_draw_box(Fl_Boxtype(83), 0, 0, 10, 10, FL_RED);
    fl_draw_box(Fl_Boxtype(271), 0, 0, 10, 10, FL_RED);
    fl_draw_box(FL_NO_BOX_RESERVE_RIGHT, 0, 0, 10, 10, FL_RED);
    // Even an entry 0 given a drawing: type 0 never draws.
    Fl::set_boxtype(FL_NO_BOX, fl_flat_box, 0, 0, 0, 0);
    fl_draw_box(FL_NO_BOX, 0, 0, 10, 10, FL_RED);
    EXPECT_TRUE(painter.calls.empty());

    fl_draw_box(FL_FLAT_BOX, 1, 2, 3, 4, FL_RED);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"fillRect 1 2 3 4"});
}

TEST_F(BoxTypeTest, FramesDrawOneLinePerLetterMovingInward)
{
    // Only the bottom line fits into one row; nothing without a size.
    fl_frame2("AAWWMMTT", 5, 7, 10, 1);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"line 5 7 14 7"});
    painter.calls.clear();
    fl_frame2("AAWWMMTT", 5, 7, 0, 5);
    fl_frame2("AAWWMMTT", 5, 7, 5, 0);
    fl_frame("HHWW", 5, 7, 0, 5);
    fl_frame("HHWW", 5, 7, -1, 5);
    EXPECT_TRUE(painter.calls.empty());

    fl_frame("ABCD", 0, 0, 4, 3);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"line 0 0 3 0", "line 0 2 0 1", "line 1 2 3 2",
                                                        "line 3 1 3 1"}));
    painter.calls.clear();
    // A string that does not fill its pass stops with its letters.
    fl_frame2("AB", 0, 0, 4, 4);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"line 0 3 3 3", "line 3 2 3 0"}));
    painter.calls.clear();
    // The colour of each line comes from the ramp letter.
    fl_frame("X", 0, 0, 2, 2);
    EXPECT_EQ(fl_color(), Fl::get_color(55));
}

TEST_F(BoxTypeTest, GrayRampsByLetter)
{
    const uchar inactive[24] = {43, 43, 44, 44, 44, 45, 45, 46, 46, 46, 47, 47,
                                48, 48, 48, 49, 49, 49, 50, 50, 51, 51, 52, 52};
    const uchar* g = fl_gray_ramp();
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(g['A' + i], 32 + i) << char('A' + i);

    class Inactive : public Fl_Widget {
    public:
        Inactive() : Fl_Widget(0, 0, 10, 10) { deactivate(); }
        void draw() override {}
    } widget;
    static const uchar* rampSeen = nullptr;
    static int activeSeen = -1;
    Fl::set_boxtype(FL_FREE_BOXTYPE, [](int, int, int, int, Fl_Color) {
        rampSeen = fl_gray_ramp();
        activeSeen = Fl::draw_box_active();
    }, 0, 0, 0, 0);
    widget.draw_box(FL_FREE_BOXTYPE, FL_RED);
    ASSERT_NE(rampSeen, nullptr);
    EXPECT_EQ(activeSeen, 0);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(rampSeen['A' + i], inactive[i]) << char('A' + i);
    EXPECT_EQ(Fl::draw_box_active(), 1);
    EXPECT_EQ(fl_gray_ramp()['A'], 32);
}

TEST_F(BoxTypeTest, ActiveStateSeenByTheBoxFunctions)
{
    static std::vector<int> states;
    states.clear();
    Fl::set_boxtype(FL_FREE_BOXTYPE, [](int, int, int, int, Fl_Color c) {
        states.push_back(Fl::draw_box_active());
        // Colours are dimmed while inactive.
        states.push_back(Fl::box_color(c) == c);
    }, 0, 0, 0, 0);
    class Plain : public Fl_Widget {
    public:
        Plain() : Fl_Widget(0, 0, 10, 10) { box(FL_FREE_BOXTYPE); }
        void draw() override {}
    } w;
    w.color(FL_RED);
    w.draw_box();
    w.deactivate();
    w.draw_box();
    w.draw_box(FL_FREE_BOXTYPE, FL_RED);
    w.draw_box(FL_FREE_BOXTYPE, 0, 0, 1, 1, FL_RED);
    w.draw_box(FL_FREE_BOXTYPE, FL_RED, true);
    w.activate();
    w.draw_box(FL_FREE_BOXTYPE, FL_RED, false);
    // fl_draw_box leaves the state alone.
    fl_draw_box(FL_FREE_BOXTYPE, 0, 0, 1, 1, FL_RED);
    EXPECT_EQ(states, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(Fl::draw_box_active(), 1);
    EXPECT_EQ(Fl::box_color(FL_RED), FL_RED);
    Fl::set_box_color(FL_RED);
    EXPECT_EQ(fl_color(), Fl::get_color(FL_RED));
}

TEST_F(BoxTypeTest, BorderBoxOutlinesInDark1AndFillsInside)
{
    fl_draw_box(FL_BORDER_BOX, 2, 3, 10, 6, FL_RED);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"rect 2 3 10 6", "fillRect 3 4 8 4"}));
}

} // namespace
