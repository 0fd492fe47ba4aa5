#include "thinclient/gui/widgets/gui_widget.h"

#include <gtest/gtest.h>

#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/gui_text_widget.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using GuiWidgetTest = WidgetsTest;

class Box : public gui::Widget<Fl_Box> {
public:
    explicit Box(gui::WidgetSize size = gui::ws0x0, const char* label = nullptr) : gui::Widget<Fl_Box>(label, size)
    {
    }
};

class GroupWidget : public gui::Widget<Fl_Group> {
public:
    GroupWidget() : gui::Widget<Fl_Group>("caption", gui::ws320x240) {}
};

// Calculates a size of its own: set_calc_size must apply it.
class Sized : public Box {
public:
    int calc_w() override { return 70; }
    int calc_h() override { return 15; }
};

// A wider left inset must reach every value derived from the insets.
class WideLeft : public Box {
public:
    int client_dx() const override { return 9; }
    int client_dw() const override { return 12; }
};

class Text : public gui::TextWidget<Fl_Box> {
public:
    explicit Text(const char* label) : gui::TextWidget<Fl_Box>(label, gui::ws120x20) {}
};

class Other : public Box {
public:
    void poke() { ++pokes; }
    int pokes = 0;
};

class Unrelated : public Box {
public:
    void poke() { ++pokes; }
    int pokes = 0;
};

TEST_F(GuiWidgetTest, SizeClassesGiveTheirDefaultSizes)
{
    const struct {
        gui::WidgetSize size;
        int w;
        int h;
    } rows[] = {
        {gui::ws0x0, 0, 0},       {gui::ws10x10, 10, 10},   {gui::ws15x15, 15, 15},   {gui::ws15x17, 15, 17},
        {gui::ws18x18, 18, 18},   {gui::ws120x20, 120, 20}, {gui::ws100x26, 100, 26}, {gui::ws120x30, 120, 30},
        {gui::ws640x40, 640, 40}, {gui::ws320x240, 320, 240}, {gui::ws640x480, 640, 480},
    };
    for (const auto& row : rows) {
        Box box(row.size);
        EXPECT_EQ(bounds(0, 0, row.w, row.h), bounds(&box)) << "size class " << int(row.size);
    }
}

TEST_F(GuiWidgetTest, ConstructionLeavesNoGroupOpenAndJoinsNone)
{
    Fl_Group outer(0, 0, 100, 100);
    ASSERT_EQ(&outer, Fl_Group::current());
    GroupWidget group;
    Box box;
    EXPECT_EQ(nullptr, Fl_Group::current());
    EXPECT_EQ(0, outer.children());
    EXPECT_EQ(nullptr, group.parent());
    EXPECT_EQ(nullptr, box.parent());
    // The group's own label is centred, not put on top as the toolkit does.
    EXPECT_EQ(Fl_Align(0), group.align());
    EXPECT_EQ(gui::waNone, gui::widgetAlignOf(&box));
    EXPECT_EQ(unsigned(gui::anDefault), gui::widgetAnchorsOf(&box));
    EXPECT_EQ(nullptr, box.ranking());
    EXPECT_EQ(0, box.inset_x);
    EXPECT_EQ(0, box.inset_y);
}

TEST_F(GuiWidgetTest, AlignmentAndAnchorsChangeOnlyTheirOwnBits)
{
    Box box;
    box.layoutFlags = 0;
    box.set_flag(Fl_Widget::INACTIVE);
    box.widgetAnchors(gui::anRight | gui::anBottom);
    box.widgetAlign(gui::waClient);
    EXPECT_EQ(gui::waClient, gui::widgetAlignOf(&box));
    EXPECT_EQ(unsigned(gui::anRight | gui::anBottom), gui::widgetAnchorsOf(&box));
    box.widgetAnchors(unsigned(gui::anLeft) | unsigned(gui::waTop));
    EXPECT_EQ(gui::waClient, gui::widgetAlignOf(&box));
    EXPECT_EQ(unsigned(gui::anLeft), gui::widgetAnchorsOf(&box));
    EXPECT_TRUE(box.flags() & Fl_Widget::INACTIVE);
    EXPECT_EQ(0, box.layoutFlags);
}

TEST_F(GuiWidgetTest, ClientAreaTakesTheBoxAndTheInsets)
{
    Box box;
    box.resize(10, 20, 100, 50);
    box.box(_FL_SHADOW_BOX);
    box.inset_x = 3;
    box.inset_y = 4;
    EXPECT_EQ(4, box.client_dx());
    EXPECT_EQ(5, box.client_dy());
    EXPECT_EQ(11, box.client_dw());
    EXPECT_EQ(13, box.client_dh());
    int x, y, w, h;
    box.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(14, 25, 89, 37), bounds(x, y, w, h));

    box.client_size(40, 30);
    EXPECT_EQ(bounds(10, 20, 51, 43), bounds(&box));
    box.client_rect(x, y, w, h);
    EXPECT_EQ(40, w);
    EXPECT_EQ(30, h);

    box.box(FL_NO_BOX);
    box.inset_x = box.inset_y = 0;
    box.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(&box), bounds(x, y, w, h));
}

TEST_F(GuiWidgetTest, InsetOverridesReachTheClientRectAndSize)
{
    WideLeft box;
    box.resize(0, 0, 100, 20);
    int x, y, w, h;
    box.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(9, 0, 88, 20), bounds(x, y, w, h));
    box.client_size(50, 10);
    EXPECT_EQ(62, box.w());
}

TEST_F(GuiWidgetTest, CalcSizeIsAppliedOnlyWhenItDiffers)
{
    Fl_Group parent(0, 0, 300, 300);
    Fl_Group::current(nullptr);
    Box plain;
    Sized sized;
    parent.add(plain);
    parent.add(sized);
    plain.resize(5, 6, 40, 30);
    sized.resize(5, 6, 40, 30);
    plain.layoutFlags = sized.layoutFlags = parent.layoutFlags = 0;

    plain.set_calc_size();
    EXPECT_EQ(bounds(5, 6, 40, 30), bounds(&plain));
    EXPECT_EQ(0, plain.layoutFlags);
    EXPECT_EQ(0, parent.layoutFlags);

    int w = 0, h = 0;
    sized.calc_size(w, h);
    EXPECT_EQ(70, w);
    EXPECT_EQ(15, h);
    sized.set_calc_size();
    EXPECT_EQ(bounds(5, 6, 70, 15), bounds(&sized));
    EXPECT_EQ(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H, sized.layoutFlags);
    EXPECT_NE(0, parent.layoutFlags);
}

TEST_F(GuiWidgetTest, RankReplacesAnyRecordWithADefaultOne)
{
    Box box;
    gui::Ranking* first = box.rank();
    first->column = 3;
    first->flags = gui::Ranking::newLine;
    gui::Ranking* second = box.rank();
    EXPECT_EQ(second, box.ranking());
    EXPECT_EQ(-1, second->column);
    EXPECT_EQ(-1, second->row);
    EXPECT_EQ(0u, second->flags);
    EXPECT_EQ(gui::laDefault, second->horzAlign);
    // Installing the same record again keeps it.
    EXPECT_EQ(second, box.ranking(second));
    EXPECT_EQ(second, box.ranking());
    EXPECT_EQ(-1, box.ranking()->column);
}

TEST_F(GuiWidgetTest, BelowMouseIsTheWidgetItselfOnly)
{
    GroupWidget group;
    Box child;
    group.add(child);
    Fl::belowmouse_ = &child;
    EXPECT_FALSE(group.is_below_mouse());
    EXPECT_TRUE(child.is_below_mouse());
    EXPECT_EQ(&group, child.getParentGroup());
    EXPECT_EQ(nullptr, group.getParentGroup());
    Fl::belowmouse_ = nullptr;
    group.remove(child);
}

TEST_F(GuiWidgetTest, ADestroyedWidgetReceivesNoSignal)
{
    int calls = 0;
    struct Counter {
        static void handler(core::Signal& s) { ++*static_cast<int*>(s.data); }
    };
    core::Signal signal;
    auto* box = new Box;
    signal.attach(box, Counter::handler, &calls);
    signal.call(box);
    EXPECT_EQ(1, calls);
    delete box;
    signal.call(nullptr);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(nullptr, signal.receiver);
}

TEST_F(GuiWidgetTest, TimeoutTrampolinesCallTheMemberOfTheirObject)
{
    Other other;
    Unrelated unrelated;
    gui::Widget<Fl_Box>::widgetTimeout<Other, &Other::poke>(&other);
    gui::Widget<Fl_Box>::widgetTimeout<Other, &Other::poke>(nullptr);
    EXPECT_EQ(1, other.pokes);

    gui::Widget<Fl_Box>::widgetTimeoutCast<Other, &Other::poke>(static_cast<Fl_Widget*>(&other));
    gui::Widget<Fl_Box>::widgetTimeoutCast<Other, &Other::poke>(static_cast<Fl_Widget*>(&unrelated));
    gui::Widget<Fl_Box>::widgetTimeoutCast<Other, &Other::poke>(nullptr);
    EXPECT_EQ(2, other.pokes);
    EXPECT_EQ(0, unrelated.pokes);
}

TEST_F(GuiWidgetTest, TextWidgetMeasuresItsCaptionAsOneLine)
{
    fltk_test::MeasuringFonts fonts;
    // Face 0 measures 6 pixels per byte; at size 14 a line is 16 high.
    const struct {
        const char* label;
        int w;
    } rows[] = {
        {"Ab", 2 * 6 + 4},
        {"a\nbc", 4 * 6 + 4},
        {"Да", 4 * 6 + 4},
        {"", 4},
        {nullptr, 4},
    };
    for (const auto& row : rows) {
        Text text(row.label);
        text.labelfont(0);
        text.labelsize(14);
        text.inset_x = 2;
        text.inset_y = 2;
        fl_font(1, 20);
        EXPECT_EQ(row.w, text.calc_w()) << (row.label ? row.label : "(null)");
        EXPECT_EQ(0, fl_font());
        EXPECT_EQ(14, fl_size());
        EXPECT_EQ(16 + 4, text.calc_h());
    }
}

TEST_F(GuiWidgetTest, TextWidgetFitsItselfToItsCaption)
{
    fltk_test::MeasuringFonts fonts;
    Text text("Caption");
    text.labelfont(1);
    text.labelsize(12);
    text.box(FL_BORDER_BOX);
    text.inset_x = 10;
    text.inset_y = 2;
    text.set_calc_size();
    EXPECT_EQ(bounds(0, 0, 7 * 8 + 2 + 20, 14 + 2 + 4), bounds(&text));
}

} // namespace
} // namespace widgets_test
