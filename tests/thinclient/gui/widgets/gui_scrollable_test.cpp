// The scroll bar mix-in on a small owner that records its scroll calls:
// bar geometry, presses, auto-repeat on the frame clock, slider drags,
// panning and its hand-over, wheel steps, the make-visible chain and the
// form style lookup.
#include "thinclient/gui/widgets/gui_scrollable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_date.h"
#include "colour_painter.h"
#include "support/assert_text.h"
#include "support/fake_clock.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/gui_form_control_services.h"
#include "thinclient/gui/widgets/gui_scrollable_group.h"
#include "widgets_test_support.h"

namespace {

using gui::Scrollable;
using Push = gui::Scrollable::Push;
using SRect = gui::Scrollable::SRect;

const char* regionName(Push p)
{
    static const char* const names[] = {"NONE",    "LINE_LEFT", "LINE_RIGHT", "H_SLIDER",  "PAGE_LEFT", "PAGE_RIGHT",
                                        "LINE_UP", "LINE_DOWN", "V_SLIDER",   "PAGE_UP",   "PAGE_DOWN", "PAN"};
    return names[int(p)];
}

// A scrollable owner whose scroll calls only record and store the position.
class Pane : public gui::Widget<Fl_Group>, public Scrollable {
public:
    Pane(int x, int y, int w, int h) : gui::Widget<Fl_Group>(nullptr, gui::ws0x0)
    {
        resize(x, y, w, h);
        box(FL_NO_BOX);
        auto style = adt::SharedPtr<gui::ScrollBarStyle>(new gui::ScrollBarStyle(gui::ScrollBarStyle::defaultStyleRef()));
        style->width = 18;
        style->buttonWidth = 0;
        style->navButtonPaddingHorz = 2;
        style->navButtonPaddingVert = 2;
        style->lineCountScrolledByMouseWheel = 1;
        style->visibilityMode = 0;
        _barStyle = style;
        _styleLookedUp = true;
    }
    void doHorzScroll(int pos) override
    {
        calls.push_back("h " + std::to_string(pos) + " " + regionName(_lastScrollRegion));
        _hPos = pos;
        if (nested) {
            nested = false;
            scrollDoHorzScroll(pos - 1);
        }
    }
    void doVertScroll(int pos) override
    {
        calls.push_back("v " + std::to_string(pos) + " " + regionName(_lastScrollRegion));
        _vPos = pos;
    }
    int makeRectVisible(const gui::ScrollRect& r) override { return makeWidgetVisible(r); }
    int handle(int event) override
    {
        if (const int taken = scroll_handle(*this, event))
            return taken;
        return Fl_Group::handle(event);
    }
    void draw() override {}

    void horz(int total, int page, int pos)
    {
        _hTotal = total;
        _hPage = page;
        _hPos = pos;
    }
    void vert(int total, int page, int pos)
    {
        _vTotal = total;
        _vPage = page;
        _vPos = pos;
    }
    gui::ScrollBarStyle& style() { return *_barStyle; }
    SRect area() const { return SRect{x(), y(), w(), h()}; }

    std::vector<std::string> calls;
    bool nested = false;
};

std::string str(const SRect& r)
{
    return widgets_test::bounds(r.x, r.y, r.w, r.h);
}

using Calls = std::vector<std::string>;

// root (0,0 400x300) > pane (0,0 200x100); frames as the frame loop runs
// them, on the replaceable clock.
class ScrollableTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        widgets_test::WidgetsTest::SetUp();
        root = std::make_unique<Fl_Window>(0, 0, 400, 300);
        root->end();
        pane = new Pane(0, 0, 200, 100);
        root->add(pane);
        root->show();
        core::frameTick = uint32_t(adt::Clock());
    }
    void TearDown() override
    {
        root.reset();
        Fl::e_state = 0;
        Fl::e_keysym = 0;
        widgets_test::WidgetsTest::TearDown();
    }

    void frameAfter(int64_t ms)
    {
        GuiMainLoopProcessTimers();
        clock.advance(ms);
        core::frameTick = uint32_t(adt::Clock());
        GuiMainLoopProcessTimers();
    }
    void mouseAt(int x, int y)
    {
        mouse::_prevMouseX = Fl::e_x;
        mouse::_prevMouseY = Fl::e_y;
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }
    int press(int x, int y, int button = FL_LEFT_MOUSE)
    {
        mouseAt(x, y);
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = button == FL_LEFT_MOUSE ? FL_BUTTON1 : FL_BUTTON3;
        return Fl::handle(FL_PUSH, root.get());
    }
    int dragTo(int x, int y)
    {
        mouseAt(x, y);
        return Fl::handle(FL_DRAG, root.get());
    }
    int release(int x, int y)
    {
        mouseAt(x, y);
        Fl::e_state = 0;
        return Fl::handle(FL_RELEASE, root.get());
    }

    vuro_test::FakeClock clock;
    std::unique_ptr<Fl_Window> root;
    Pane* pane = nullptr;
};

TEST_F(ScrollableTest, AnAxisHasABarWhenItCanScrollOrIsScrolled)
{
    struct Row {
        int total, page, pos;
        bool bar;
    };
    const Row rows[] = {
        {100, 100, 0, false}, {100, 100, 5, true}, {200, 100, 0, true}, {0, 100, 5, false}, {100, 0, 5, false},
    };
    for (const Row& r : rows) {
        pane->horz(r.total, r.page, r.pos);
        pane->vert(r.total, r.page, r.pos);
        EXPECT_EQ(r.bar, pane->hasHorzBar()) << r.total << " " << r.page << " " << r.pos;
        EXPECT_EQ(r.bar, pane->hasVertBar()) << r.total << " " << r.page << " " << r.pos;
        EXPECT_EQ(r.bar, pane->scroll_inside(*pane, 190, 95));
    }
}

TEST_F(ScrollableTest, BarButtonAndSliderRectangles)
{
    // Bar area 0,0 200x100, width 18 unless the thin mode cuts it to 8.
    struct Row {
        const char* what;
        int buttonWidth;
        int visibilityMode;
        int hPos;
        const char* bar;
        const char* left;
        const char* right;
        const char* slider;
    };
    const Row rows[] = {
        // Buttons fit the bar: 18 - 2 x 2 square, one pixel after the start,
        // two before the end; slider at least as long as the bar is thick.
        {"fit", 0, 0, 0, "0,82 200x18", "1,84 14x14", "184,84 14x14", "18,82 18x18"},
        // At the end the slider ends one thickness before the bar's end.
        {"end", 0, 0, 900, "0,82 200x18", "1,84 14x14", "184,84 14x14", "164,82 18x18"},
        {"narrow buttons", 12, 0, 0, "0,82 200x18", "3,85 12x12", "185,85 12x12", "18,82 18x18"},
        // Thin: 8 thick, no buttons, the track still keeps 8 free at each end.
        {"thin", 0, 2, 0, "0,92 200x8", "0,0 0x0", "0,0 0x0", "8,92 18x8"},
    };
    pane->vert(0, 0, 0);
    for (const Row& r : rows) {
        pane->style().buttonWidth = r.buttonWidth;
        pane->style().visibilityMode = uint8_t(r.visibilityMode);
        pane->horz(1000, 100, r.hPos);
        SRect bar, left, right, slider;
        pane->h_rect(pane->area(), bar);
        pane->h_l(pane->area(), left);
        pane->h_r(pane->area(), right);
        pane->h_m(pane->area(), slider);
        EXPECT_EQ(r.bar, str(bar)) << r.what;
        EXPECT_EQ(r.left, str(left)) << r.what;
        EXPECT_EQ(r.right, str(right)) << r.what;
        EXPECT_EQ(r.slider, str(slider)) << r.what;
    }
}

TEST_F(ScrollableTest, VerticalBarLeavesTheCornerToTheHorizontalOne)
{
    pane->horz(1000, 100, 0);
    pane->vert(500, 100, 0);
    SRect bar, top, bottom, slider;
    pane->v_rect(pane->area(), bar);
    pane->v_t(pane->area(), top);
    pane->v_b(pane->area(), bottom);
    pane->v_m(pane->area(), slider);
    EXPECT_EQ("182,0 18x82", str(bar));
    EXPECT_EQ("184,1 14x14", str(top));
    // The bottom button ends one pixel before the bar's end.
    EXPECT_EQ("184,67 14x14", str(bottom));
    EXPECT_EQ("182,18 18x18", str(slider));
    pane->vert(500, 100, 200);
    pane->v_m(pane->area(), slider);
    // 18 + 200 x 46 / 500
    EXPECT_EQ("182,36 18x18", str(slider));
}

TEST_F(ScrollableTest, ArrowClickScrollsByTheStepOnRelease)
{
    pane->horz(1000, 100, 50);
    pane->_hStep = 7;
    EXPECT_EQ(1, press(5, 90));
    EXPECT_TRUE(pane->_pressActive);
    EXPECT_TRUE(pane->calls.empty());
    frameAfter(400);
    EXPECT_TRUE(pane->calls.empty());
    release(5, 90);
    EXPECT_EQ(Calls{"h 43 LINE_LEFT"}, pane->calls);
    EXPECT_FALSE(pane->_pressActive);
    EXPECT_EQ(Push::NONE, pane->_push);
    // A release off the button scrolls nothing.
    pane->calls.clear();
    press(190, 90);
    release(100, 50);
    EXPECT_TRUE(pane->calls.empty());
}

TEST_F(ScrollableTest, HeldArrowRepeatsOneUnitAfterHalfASecondThenEveryTenth)
{
    pane->horz(1000, 100, 50);
    pane->_hStep = 7;
    press(5, 90);
    frameAfter(499);
    EXPECT_TRUE(pane->calls.empty());
    frameAfter(1);
    EXPECT_EQ(Calls{"h 49 LINE_LEFT"}, pane->calls);
    frameAfter(99);
    EXPECT_EQ(1u, pane->calls.size());
    frameAfter(1);
    frameAfter(100);
    release(5, 90);
    EXPECT_EQ((Calls{"h 49 LINE_LEFT", "h 48 LINE_LEFT", "h 47 LINE_LEFT", "h 40 LINE_LEFT"}), pane->calls);
    // No timer is left behind.
    frameAfter(1000);
    EXPECT_EQ(4u, pane->calls.size());
}

TEST_F(ScrollableTest, RepeatEndsWhenTheButtonIsFoundUp)
{
    pane->horz(1000, 100, 50);
    press(190, 90);
    Fl::e_state = 0;
    frameAfter(500);
    EXPECT_TRUE(pane->calls.empty());
    EXPECT_FALSE(pane->_pressActive);
}

TEST_F(ScrollableTest, TrackPressPagesAtOnceAndRepeatsUntilTheStart)
{
    // Vertical bar 182,0 18x100; top button ends at 15, slider at 34.
    pane->vert(1000, 100, 250);
    EXPECT_EQ(1, press(190, 25));
    EXPECT_EQ(Calls{"v 150 PAGE_UP"}, pane->calls);
    frameAfter(500);
    frameAfter(100);
    frameAfter(100);
    EXPECT_EQ((Calls{"v 150 PAGE_UP", "v 50 PAGE_UP", "v 0 PAGE_UP"}), pane->calls);
    release(190, 25);
    EXPECT_EQ(3u, pane->calls.size());
}

TEST_F(ScrollableTest, DraggingOutOfThePageSegmentPausesThePaging)
{
    pane->vert(1000, 100, 250);
    press(190, 25);
    dragTo(100, 25);
    frameAfter(500);
    frameAfter(100);
    EXPECT_EQ(Calls{"v 150 PAGE_UP"}, pane->calls);
    // Back above the slider (now at 27): paging goes on.
    dragTo(190, 20);
    frameAfter(100);
    EXPECT_EQ((Calls{"v 150 PAGE_UP", "v 50 PAGE_UP"}), pane->calls);
    release(190, 20);
}

TEST_F(ScrollableTest, SliderDragWithBothBarsMovesTotalOverWidthLessThreeThicknesses)
{
    // 1460 / (200 - 3 x 18) = 10 units per pixel.
    pane->horz(1460, 100, 0);
    pane->vert(500, 100, 0);
    EXPECT_EQ(1, press(25, 90));
    EXPECT_EQ(Push::H_SLIDER, pane->_push);
    dragTo(35, 95);
    dragTo(30, 95);
    dragTo(500, 95);
    EXPECT_EQ((Calls{"h 100 H_SLIDER", "h 50 H_SLIDER", "h 1360 H_SLIDER"}), pane->calls);
    release(500, 95);
    EXPECT_EQ(Push::NONE, pane->_push);
}

TEST_F(ScrollableTest, ThirdButtonPansTheContentAgainstThePointer)
{
    pane->horz(1000, 100, 100);
    // Not consumed: the owner may still open a menu.
    EXPECT_EQ(0, pane->scroll_handle(*pane, (mouseAt(100, 50), Fl::e_keysym = FL_Button + 3, FL_PUSH)));
    EXPECT_EQ(Push::PAN, pane->_push);
    Fl::e_state = FL_BUTTON3;
    mouseAt(90, 50);
    // 10 x 100 / (200 - 36) = 6 units to the right per 10 pixels to the left.
    EXPECT_EQ(1, pane->scroll_handle(*pane, FL_DRAG));
    EXPECT_EQ(Calls{"h 106 PAN"}, pane->calls);
    Fl::e_state = 0;
    mouseAt(80, 50);
    EXPECT_EQ(1, pane->scroll_handle(*pane, FL_DRAG));
    EXPECT_EQ(Push::NONE, pane->_push);
    EXPECT_EQ(1u, pane->calls.size());
}

TEST_F(ScrollableTest, PanAtTheStartHandsTheDragToTheEnclosingScrollable)
{
    root->remove(pane);
    auto* outer = new gui::ScrollableGroup();
    outer->resize(0, 0, 300, 200);
    auto* content = new gui::Group(nullptr, gui::ws0x0);
    content->resize(0, 0, 300, 1000);
    outer->add(content);
    content->add(pane);
    root->add(outer);
    outer->layout();
    ASSERT_TRUE(outer->hasVertBar());
    pane->horz(1000, 100, 0);

    mouseAt(100, 50);
    Fl::e_keysym = FL_Button + 3;
    pane->scroll_handle(*pane, FL_PUSH);
    outer->scroll_handle(*outer, FL_PUSH);
    Fl::e_state = FL_BUTTON3;
    // Right and up: the pane is at its start and has no vertical bar.
    mouseAt(110, 20);
    EXPECT_EQ(1, pane->scroll_handle(*pane, FL_DRAG));
    EXPECT_TRUE(pane->calls.empty());
    // 30 x 200 / (200 - 36) pixels down in the outer group.
    EXPECT_EQ(36, outer->_vOffset);
    delete pane;
    pane = nullptr;
}

TEST_F(ScrollableTest, WheelStyleScrollMovesTheLineCountAndMayPassTheEndByOne)
{
    pane->style().lineCountScrolledByMouseWheel = 3;
    pane->vert(1000, 100, 10);
    EXPECT_TRUE(pane->scrollDoVertScroll(11));
    EXPECT_TRUE(pane->scrollDoVertScroll(12));
    pane->_vPos = 899;
    EXPECT_TRUE(pane->scrollDoVertScroll(900));
    EXPECT_FALSE(pane->scrollDoVertScroll(901));
    EXPECT_EQ((Calls{"v 13 NONE", "v 10 NONE", "v 901 NONE"}), pane->calls);
    pane->vert(100, 100, 0);
    EXPECT_FALSE(pane->scrollDoVertScroll(5));
}

TEST_F(ScrollableTest, HorizontalScrollClampsIntoRange)
{
    EXPECT_FALSE(pane->scrollDoHorzScroll(10));
    pane->horz(1000, 100, 10);
    EXPECT_TRUE(pane->scrollDoHorzScroll(5000));
    EXPECT_TRUE(pane->scrollDoHorzScroll(-5));
    EXPECT_TRUE(pane->scrollDoHorzScroll(0));
    EXPECT_EQ((Calls{"h 900 NONE", "h 0 NONE"}), pane->calls);
}

TEST_F(ScrollableTest, ANestedScrollCallBreaksTheInvariantAfterRunning)
{
    pane->horz(1000, 100, 50);
    pane->nested = true;
    EXPECT_EQ("ASSERT: _lastScrollRegion == Push::NONE",
              vuro_test::assertText([&] { pane->doHorzScrollEx(49, Push::LINE_LEFT); }));
    EXPECT_EQ((Calls{"h 49 LINE_LEFT", "h 48 NONE"}), pane->calls);
    EXPECT_EQ(Push::NONE, pane->_lastScrollRegion);
}

TEST_F(ScrollableTest, MakeVisibleScrollsTheOwnerOrPassesTheRectangleOn)
{
    pane->style().lineCountScrolledByMouseWheel = 1;
    pane->vert(1000, 100, 0);
    auto* child = new Fl_Group(0, 0, 10, 10);
    child->end();
    pane->add(child);
    // 20 below the bottom edge.
    EXPECT_EQ(1, gui::scrollRectToMakeItVisible(*child, gui::ScrollRect{0, 10, 100, 20, 20}));
    EXPECT_EQ(Calls{"v 20 NONE"}, pane->calls);
    // Inside: nobody above the pane takes it.
    EXPECT_EQ(0, gui::scrollRectToMakeItVisible(*child, gui::ScrollRect{0, 10, 10, 20, 20}));
    // Not a plain rectangle.
    EXPECT_EQ(0, gui::scrollRectToMakeItVisible(*child, gui::ScrollRect{1, 10, 100, 20, 20}));
    EXPECT_EQ(1u, pane->calls.size());
}

TEST_F(ScrollableTest, MakeVisibleMeasuresFromTheClientEdgeInWindowCoordinates)
{
    pane->resize(50, 40, 200, 100);
    pane->horz(1000, 100, 100);
    pane->vert(1000, 100, 100);
    pane->style().lineCountScrolledByMouseWheel = 1;
    // 30 below the bottom edge (140), 20 right of the right edge (250):
    // the horizontal target also leaves the thin bar's room.
    EXPECT_EQ(1, pane->makeWidgetVisible(gui::ScrollRect{0, 230, 150, 40, 20}));
    EXPECT_EQ((Calls{"h 128 NONE", "v 130 NONE"}), pane->calls);
    pane->calls.clear();
    pane->vert(1000, 100, 100);
    // Taller than the client area: its top goes one pixel below the client's
    // top edge.
    EXPECT_EQ(1, pane->makeWidgetVisible(gui::ScrollRect{0, 60, 30, 20, 300}));
    EXPECT_EQ(Calls{"v 89 NONE"}, pane->calls);
}

struct FormStyles {
    static std::map<Fl_Widget*, std::pair<gui::FormStyleAnswer, adt::SharedPtr<gui::ScrollBarStyle>>> answers;
    static gui::FormStyleAnswer answer(Fl_Widget* w, adt::SharedPtr<gui::ScrollBarStyle>& style)
    {
        auto it = answers.find(w);
        if (it == answers.end())
            return gui::FormStyleAnswer::NotProvider;
        style = it->second.second;
        return it->second.first;
    }
};
std::map<Fl_Widget*, std::pair<gui::FormStyleAnswer, adt::SharedPtr<gui::ScrollBarStyle>>> FormStyles::answers;

TEST_F(ScrollableTest, FormStyleLookupTakesTheOutermostProvidingForm)
{
    static const gui::FormControlServices services = {
        [](Fl_Widget*, int&, int&, int&, int&) { return false; },
        [](Fl_Widget*, int&, int&, int&, int&) { return false; }, &FormStyles::answer};
    gui::installFormControlServices(&services);
    root->remove(pane);
    auto* outer = new Fl_Group(0, 0, 300, 300);
    auto* inner = new Fl_Group(0, 0, 300, 300);
    inner->end();
    outer->end();
    outer->add(inner);
    inner->add(pane);
    root->add(outer);
    adt::SharedPtr<gui::ScrollBarStyle> near(new gui::ScrollBarStyle());
    adt::SharedPtr<gui::ScrollBarStyle> far(new gui::ScrollBarStyle());
    const adt::SharedPtr<gui::ScrollBarStyle> own = pane->_barStyle;

    FormStyles::answers = {{inner, {gui::FormStyleAnswer::Style, near}}, {outer, {gui::FormStyleAnswer::Style, far}}};
    pane->applyParentStyle();
    EXPECT_EQ(far.get(), pane->_barStyle.get());

    // A form without a scroll bar style node ends the search.
    pane->_barStyle = own;
    FormStyles::answers = {{inner, {gui::FormStyleAnswer::Style, near}}, {outer, {gui::FormStyleAnswer::Stop, nullptr}}};
    pane->applyParentStyle();
    EXPECT_EQ(near.get(), pane->_barStyle.get());
    pane->_barStyle = own;
    FormStyles::answers = {{inner, {gui::FormStyleAnswer::Stop, nullptr}}, {outer, {gui::FormStyleAnswer::Style, far}}};
    pane->applyParentStyle();
    EXPECT_EQ(own.get(), pane->_barStyle.get());
    EXPECT_TRUE(pane->_styleLookedUp);
    FormStyles::answers.clear();
}

TEST_F(ScrollableTest, BarSizesFollowThePointerAndTheThinMode)
{
    EXPECT_EQ(0, pane->scrollDrawVertSize(pane));
    pane->vert(1000, 100, 0);
    EXPECT_EQ(18, pane->scrollSize());
    mouseAt(10, 10);
    EXPECT_EQ(8, pane->scrollDrawVertSize(pane));
    mouseAt(190, 10);
    EXPECT_EQ(18, pane->scrollDrawVertSize(pane));
    EXPECT_EQ(8, pane->scrollDrawHorzSize(pane));
    pane->style().visibilityMode = 2;
    EXPECT_EQ(8, pane->scrollSize());
    pane->scrollAlwaysVisible(true);
    EXPECT_EQ(18, pane->scrollSize());
}

TEST_F(ScrollableTest, PartColoursComeFromTheStyle)
{
    gui::ScrollBarStyle& s = pane->style();
    s.sliderColor = 0x11111100u;
    s.sliderHoverColor = 0x22222200u;
    s.sliderColorWhenScrollHovered = 0x33333300u;
    s.navButtonColor = 0x44444400u;
    s.navButtonHoverColor = 0x55555500u;
    s.sliderAlpha = 200;
    s.navButtonAlpha = 100;
    s.trackAlpha = 50;
    EXPECT_EQ(0x11111100u, pane->getScrollColor(Scrollable::Part::SLIDER, false, false).color);
    EXPECT_EQ(0x33333300u, pane->getScrollColor(Scrollable::Part::SLIDER, true, false).color);
    EXPECT_EQ(0x22222200u, pane->getScrollColor(Scrollable::Part::SLIDER, true, true).color);
    EXPECT_EQ(200, pane->getScrollColor(Scrollable::Part::SLIDER, true, true).alpha);
    EXPECT_EQ(0x44444400u, pane->getScrollColor(Scrollable::Part::BUTTON, true, false).color);
    EXPECT_EQ(0x55555500u, pane->getScrollColor(Scrollable::Part::BUTTON, false, true).color);
    EXPECT_EQ(100, pane->getScrollColor(Scrollable::Part::BUTTON, false, true).alpha);
    EXPECT_EQ(s.color, pane->getScrollColor(Scrollable::Part::TRACK, true, true).color);
    EXPECT_EQ(50, pane->getScrollColor(Scrollable::Part::TRACK, true, true).alpha);
}

} // namespace

namespace {

class ScrollableDrawTest : public ScrollableTest {
protected:
    void SetUp() override
    {
        ScrollableTest::SetUp();
        gui::ScrollBarStyle& s = pane->style();
        s.color = 0x10101000u;
        s.navButtonColor = 0x20202000u;
        s.navButtonHoverColor = 0x30303000u;
        s.sliderColor = 0x40404000u;
        s.sliderHoverColor = 0x50505000u;
        s.sliderColorWhenScrollHovered = 0x60606000u;
        s.sliderRound = 0;
        s.trackAlpha = 0x80;
        pane->vert(1000, 100, 0);
    }
    // The filled rectangles of one scroll_draw, with their colours.
    std::vector<std::string> fills()
    {
        widgets_test::ColourRecording rec;
        pane->scroll_draw(*pane, 200, 100);
        std::vector<std::string> out;
        for (const std::string& c : rec.calls()) {
            if (c.find("fillRect") != std::string::npos)
                out.push_back(c);
        }
        return out;
    }
};

TEST_F(ScrollableDrawTest, ABarAwayFromThePointerIsAThinStrip)
{
    mouseAt(10, 10);
    Fl::belowmouse(pane);
    // An 8-pixel strip at the right edge; the slider grows by the full
    // thickness at both ends and is inset by 2 across.
    EXPECT_EQ((Calls{"101010/80 fillRect 192 0 8 100", "404040/FF fillRect 194 0 4 54"}), fills());
}

TEST_F(ScrollableDrawTest, TheBarUnderThePointerIsDrawnFullWithHotColours)
{
    // Over the bottom button.
    mouseAt(190, 90);
    Fl::belowmouse(pane);
    EXPECT_EQ((Calls{"101010/80 fillRect 182 0 18 100", "202020/FF fillRect 184 1 14 14",
                     "303030/FF fillRect 184 85 14 14", "606060/FF fillRect 184 18 14 18"}),
              fills());
    // Over the slider.
    mouseAt(190, 20);
    EXPECT_EQ("505050/FF fillRect 184 18 14 18", fills().back());
}

TEST_F(ScrollableDrawTest, AlwaysVisibleBarsAreFullWithoutThePointer)
{
    mouseAt(10, 10);
    pane->scrollAlwaysVisible(true);
    EXPECT_EQ((Calls{"101010/80 fillRect 182 0 18 100", "202020/FF fillRect 184 1 14 14",
                     "202020/FF fillRect 184 85 14 14", "404040/FF fillRect 184 18 14 18"}),
              fills());
}

TEST_F(ScrollableDrawTest, TheNoBarsStyleShowsAndTakesNothing)
{
    const adt::SharedPtr<gui::ScrollBarStyle> none = gui::NoScrollBarStyle::instance();
    EXPECT_EQ(none.get(), gui::NoScrollBarStyle::instance().get());
    pane->_barStyle = none;
    mouseAt(199, 50);
    Fl::belowmouse(pane);
    EXPECT_EQ(0, pane->scrollSize());
    EXPECT_FALSE(pane->scroll_inside(*pane, 199, 50));
    press(199, 50);
    EXPECT_NE(pane, Fl::pushed());
    EXPECT_FALSE(pane->_pressActive);
    for (const std::string& c : fills())
        EXPECT_NE(std::string::npos, c.find("/00 ")) << "transparent: " << c;
}

TEST_F(ScrollableDrawTest, NoBarsDrawNothing)
{
    pane->vert(100, 100, 0);
    EXPECT_TRUE(fills().empty());
}

} // namespace
