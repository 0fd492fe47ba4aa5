#include "thinclient/gui/widgets/gui_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/gui_form_control_services.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using GroupTest = WidgetsTest;

// A manager whose answer the test sets; it counts its passes and draws.
class ScriptedLayout : public gui::Layout {
public:
    gui::LayoutType layoutType() const override { return gui::ltHorz; }
    bool layout(gui::Group*) override
    {
        ++passes;
        return answer;
    }
    void draw(gui::Group*) override { ++draws; }

    int passes = 0;
    int draws = 0;
    bool answer = false;
};

class Focusable : public Leaf {
public:
    Focusable() : Leaf(10, 10) {}
    int handle(int event) override { return event == FL_FOCUS ? 1 : 0; }
};

Leaf* leaf(gui::Group& g, int w, int h, unsigned align)
{
    auto* l = new Leaf(w, h);
    l->widgetAlign(align);
    g << l;
    return l;
}

int pendingTimeoutsFor(void* data)
{
    int n = 0;
    for (const SDLTimer& t : timers)
        n += t.callback && t.argument == data;
    for (const SDLTimer& t : newTimers)
        n += t.callback && t.argument == data;
    return n;
}

TEST_F(GroupTest, ConstructionInAParentOrNone)
{
    Fl_Group open(0, 0, 10, 10);
    gui::Group parent(nullptr, gui::ws320x240);
    auto* child = new gui::Group(&parent, gui::ws120x20);
    gui::Group loose(nullptr, gui::ws100x26);
    EXPECT_EQ(&parent, child->parent());
    EXPECT_EQ(nullptr, loose.parent());
    EXPECT_EQ(0, open.children());
    EXPECT_EQ(nullptr, Fl_Group::current());
    EXPECT_EQ(bounds(0, 0, 100, 26), bounds(&loose));
    EXPECT_EQ(FL_NO_BOX, loose.box());
    EXPECT_EQ(nullptr, loose.getLayout());
    EXPECT_EQ(gui::ltNone, loose.layoutType());
    EXPECT_FALSE(loose.shrinkable());
}

TEST_F(GroupTest, DockedChildrenShareTheClientArea)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(10, 5, 200, 100);
    Leaf* client = leaf(g, 5, 5, gui::waClient);
    Leaf* right = leaf(g, 40, 5, gui::waRight);
    Leaf* top = leaf(g, 5, 10, gui::waTop);
    Leaf* centre = leaf(g, 20, 10, gui::waCenter);
    Leaf* left = leaf(g, 30, 5, gui::waLeft);
    Leaf* bottom = leaf(g, 5, 20, gui::waBottom);
    Leaf* client2 = leaf(g, 7, 7, gui::waClient);
    EXPECT_TRUE(g.doFixedLayout());
    EXPECT_EQ(bounds(10, 5, 200, 10), bounds(top));
    EXPECT_EQ(bounds(10, 85, 200, 20), bounds(bottom));
    EXPECT_EQ(bounds(10, 15, 30, 70), bounds(left));
    EXPECT_EQ(bounds(170, 15, 40, 70), bounds(right));
    EXPECT_EQ(bounds(40, 15, 130, 70), bounds(client));
    EXPECT_EQ(bounds(40, 15, 130, 70), bounds(client2));
    // Centred in the whole client area, whatever the docked children cover.
    EXPECT_EQ(bounds(100, 50, 20, 10), bounds(centre));
    for (Leaf* l : {client, right, top, centre, left, bottom, client2})
        EXPECT_EQ(1, l->layouts);
}

TEST_F(GroupTest, DockingOrderFollowsTheDesignOffsetsLaterFirstAmongEquals)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(0, 0, 100, 100);
    Leaf* a = leaf(g, 5, 10, gui::waTop);
    Leaf* b = leaf(g, 5, 20, gui::waTop);
    Leaf* c = leaf(g, 5, 5, gui::waTop);
    a->layoutTop = 3;
    b->layoutTop = 3;
    c->layoutTop = 1;
    Leaf* r1 = leaf(g, 10, 5, gui::waRight);
    Leaf* r2 = leaf(g, 20, 5, gui::waRight);
    r1->layoutRight = 0;
    r2->layoutRight = 9;
    g.doFixedLayout();
    EXPECT_EQ(0, c->y());
    EXPECT_EQ(5, b->y());
    EXPECT_EQ(25, a->y());
    EXPECT_EQ(bounds(90, 35, 10, 65), bounds(r1));
    EXPECT_EQ(bounds(70, 35, 20, 65), bounds(r2));
}

TEST_F(GroupTest, AnchorsKeepTheDesignDistancesToTheFullClientArea)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(0, 0, 100, 100);
    leaf(g, 5, 30, gui::waTop);
    Leaf* stretched = leaf(g, 30, 10, gui::waNone);
    stretched->resize(60, 0, 30, 10);
    stretched->widgetAnchors(gui::anLeft | gui::anRight);
    stretched->layoutRight = 10;
    Leaf* moved = leaf(g, 30, 10, gui::waCustom);
    moved->resize(60, 0, 30, 10);
    moved->widgetAnchors(gui::anRight);
    moved->layoutRight = 10;
    Leaf* tall = leaf(g, 10, 10, gui::waNone);
    tall->resize(0, 20, 10, 10);
    tall->widgetAnchors(gui::anTop | gui::anBottom | gui::anLeft);
    tall->layoutBottom = 5;
    Leaf* sunk = leaf(g, 10, 10, gui::waNone);
    sunk->resize(0, 20, 10, 10);
    sunk->widgetAnchors(gui::anBottom);
    sunk->layoutBottom = 5;

    g.doFixedLayout();
    EXPECT_EQ(bounds(60, 0, 30, 10), bounds(stretched));
    EXPECT_EQ(bounds(60, 0, 30, 10), bounds(moved));
    EXPECT_EQ(bounds(0, 20, 10, 75), bounds(tall));
    EXPECT_EQ(bounds(0, 85, 10, 10), bounds(sunk));

    // Shrunk below the left edge plus the right distance: width 0, never
    // negative; anchored right alone the child moves instead.
    g.resize(0, 0, 50, 100);
    g.doFixedLayout();
    EXPECT_EQ(bounds(60, 0, 0, 10), bounds(stretched));
    EXPECT_EQ(bounds(10, 0, 30, 10), bounds(moved));
}

TEST_F(GroupTest, NothingToDockReturnsFalseAndStillLaysOutTheChildren)
{
    gui::Group empty(nullptr, gui::ws320x240);
    EXPECT_FALSE(empty.doFixedLayout());

    gui::Group g(nullptr, gui::ws320x240);
    Leaf* plain = leaf(g, 10, 10, gui::waNone);
    Leaf* hidden = leaf(g, 10, 10, gui::waClient);
    hidden->clear_visible();
    EXPECT_FALSE(g.doFixedLayout());
    EXPECT_EQ(1, plain->layouts);
    EXPECT_EQ(0, hidden->layouts);
    EXPECT_EQ(bounds(0, 0, 10, 10), bounds(hidden));
}

TEST_F(GroupTest, FormControlMarginsAreKeptFreeAroundTheirChild)
{
    static Fl_Widget* control = nullptr;
    struct Controls {
        static bool margins(Fl_Widget* w, int& l, int& t, int& r, int& b)
        {
            if (w != control)
                return false;
            l = t = r = b = 5;
            return true;
        }
        static bool designRect(Fl_Widget*, int&, int&, int&, int&) { return false; }
    };
    static const gui::FormControlServices services{.controlMargins = Controls::margins, .controlDesignRect = Controls::designRect};
    gui::installFormControlServices(&services);

    gui::Group g(nullptr, gui::ws0x0);
    g.resize(0, 0, 100, 100);
    control = leaf(g, 10, 10, gui::waClient);
    g.doFixedLayout();
    EXPECT_EQ(bounds(5, 5, 90, 90), bounds(control));

    Leaf other(1, 1);
    int l = 1, t = 2, r = 3, b = 4;
    g.margins_rect(&other, l, t, r, b);
    g.margins_rect(nullptr, l, t, r, b);
    EXPECT_EQ(bounds(1, 2, 3, 4), bounds(l, t, r, b));
    control = nullptr;
}

TEST_F(GroupTest, ClientAreaShrinksByTheManagersMargins)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(0, 0, 100, 80);
    g.box(FL_BORDER_BOX);
    g.inset_x = 2;
    g.inset_y = 2;
    auto* layout = new ScriptedLayout;
    layout->_marginLeft = 3;
    layout->_marginRight = 4;
    layout->_marginTop = 5;
    layout->_marginBottom = 6;
    g.setLayout(layout);
    int x, y, w, h;
    g.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(6, 8, 100 - 13, 80 - 17), bounds(x, y, w, h));
    g.setLayout(nullptr);
    g.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(3, 3, 94, 74), bounds(x, y, w, h));
}

TEST_F(GroupTest, RemoveAllKeepsTheChildrenAlive)
{
    gui::Group g(nullptr, gui::ws320x240);
    Leaf a(1, 1);
    Leaf b(1, 1);
    g << a << &b;
    g.removeAll();
    EXPECT_EQ(0, g.children());
    EXPECT_EQ(nullptr, a.parent());
    EXPECT_EQ(nullptr, b.parent());
}

TEST_F(GroupTest, SizeConstraintsCombineTheDockedChildren)
{
    struct Child {
        unsigned align;
        unsigned anchors;
        int w, h, minW, maxW, minH;
        bool visible;
    };
    const struct {
        const char* name;
        unsigned groupAlign;
        int ownMinW, ownMaxW, ownMinH, ownMaxH;
        std::vector<Child> children;
        int minW, maxW, minH, maxH;
    } rows[] = {
        {"client child's minimum, no maximum", gui::waNone, 0, 100, 0, 0,
         {{gui::waClient, gui::anDefault, 10, 10, 50, 0, 0, true}}, 50, 0, 0, 0},
        {"client child's maximum", gui::waNone, 0, 100, 0, 0,
         {{gui::waClient, gui::anDefault, 10, 10, 0, 80, 0, true}}, 0, 80, 0, 0},
        {"top then left", gui::waNone, 0, 0, 0, 0,
         {{gui::waTop, gui::anDefault, 10, 20, 70, 0, 0, true}, {gui::waLeft, gui::anDefault, 30, 10, 0, 0, 40, true}},
         100, 0, 40, 0},
        {"a client group sums every docked child's limits", gui::waClient, 0, 0, 0, 0,
         {{gui::waTop, gui::anDefault, 10, 20, 70, 90, 15, true}, {gui::waLeft, gui::anDefault, 30, 10, 5, 0, 40, true}},
         75, 0, 55, 0},
        {"own limits raised, a maximum below the minimum lifted", gui::waNone, 30, 120, 0, 10,
         {{gui::waClient, gui::anDefault, 10, 10, 60, 50, 40, true}}, 60, 60, 40, 40},
        {"fixed, hidden and centred children add nothing", gui::waNone, 0, 0, 0, 0,
         {{gui::waNone, gui::anDefault, 10, 10, 99, 0, 99, true},
          {gui::waTop, gui::anDefault, 10, 10, 99, 0, 99, false},
          {gui::waCenter, gui::anDefault, 10, 10, 99, 0, 99, true},
          {gui::waNone, gui::anRight, 10, 10, 99, 0, 99, true}},
         0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        gui::Group g(nullptr, gui::ws320x240);
        g.widgetAlign(row.groupAlign);
        g.minW = int16_t(row.ownMinW);
        g.maxW = int16_t(row.ownMaxW);
        g.minH = int16_t(row.ownMinH);
        g.maxH = int16_t(row.ownMaxH);
        for (const Child& c : row.children) {
            Leaf* l = leaf(g, c.w, c.h, c.align);
            l->widgetAnchors(c.anchors);
            l->minW = int16_t(c.minW);
            l->maxW = int16_t(c.maxW);
            l->minH = int16_t(c.minH);
            if (!c.visible)
                l->clear_visible();
        }
        int minW, maxW, minH, maxH;
        g.get_size_constraints(minW, maxW, minH, maxH);
        EXPECT_EQ(bounds(row.minW, row.maxW, row.minH, row.maxH), bounds(minW, maxW, minH, maxH)) << row.name;
    }
}

TEST_F(GroupTest, LayoutPassDocksOnlyForItsOwnOrSizeMarks)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(0, 0, 100, 100);
    Leaf* client = leaf(g, 10, 10, gui::waClient);
    g.layout();
    EXPECT_EQ(bounds(0, 0, 100, 100), bounds(client));
    EXPECT_EQ(0, g.layoutFlags);

    // Unmarked and the viewport not damaged: nothing at all.
    client->resize(0, 0, 10, 10);
    g.layoutFlags = 0;
    client->layoutFlags = 0;
    const int layouts = client->layouts;
    g.layout();
    EXPECT_EQ(layouts, client->layouts);

    // A descendant's mark lays out the marked children where they are.
    client->layoutFlags = Fl_Widget::LAYOUT_X;
    g.layoutFlags = Fl_Widget::LAYOUT_CHILD;
    g.layout();
    EXPECT_EQ(layouts + 1, client->layouts);
    EXPECT_EQ(bounds(0, 0, 10, 10), bounds(client));
    EXPECT_EQ(0, g.layoutFlags);

    // A damaged viewport docks everything again.
    fl_viewport_damage = true;
    g.layout();
    EXPECT_EQ(bounds(0, 0, 100, 100), bounds(client));
    EXPECT_EQ(0, g.layoutFlags);
}

TEST_F(GroupTest, OnlyAManagedParentKeepsSelfSizingWidgetsFromSizingThemselves)
{
    Leaf alone(1, 1);
    EXPECT_TRUE(gui::isFixedLayoutParent(&alone));
    Fl_Group toolkit(0, 0, 10, 10);
    Fl_Group::current(nullptr);
    Leaf inToolkit(1, 1);
    toolkit.add(inToolkit);
    EXPECT_TRUE(gui::isFixedLayoutParent(&inToolkit));
    gui::Group g(nullptr, gui::ws320x240);
    Leaf child(1, 1);
    g << child;
    EXPECT_TRUE(gui::isFixedLayoutParent(&child));
    g.setLayout(new ScriptedLayout);
    EXPECT_FALSE(gui::isFixedLayoutParent(&child));
}

TEST_F(GroupTest, OnlyChildrenAppendedUnderAManagerAreManaged)
{
    gui::Group g(nullptr, gui::ws320x240);
    Leaf before(1, 1);
    Leaf plain(1, 1);
    Leaf after(1, 1);
    g << before;
    auto* layout = new ScriptedLayout;
    g.layoutFlags = 0;
    g.setLayout(layout);
    EXPECT_EQ(Fl_Widget::LAYOUT_SELF, g.layoutFlags & Fl_Widget::LAYOUT_SELF);
    g.add(plain);
    g << after;
    EXPECT_FALSE(before.flags() & gui::layoutManagedFlag);
    EXPECT_FALSE(plain.flags() & gui::layoutManagedFlag);
    EXPECT_TRUE(after.flags() & gui::layoutManagedFlag);
    EXPECT_EQ(gui::ltHorz, g.layoutType());
    EXPECT_TRUE(g.shrinkable());
}

TEST_F(GroupTest, AManagerThatChangedSomethingGetsAnotherPass)
{
    auto* g = new gui::Group(nullptr, gui::ws320x240);
    auto* layout = new ScriptedLayout;
    g->setLayout(layout);
    g->layoutFlags = Fl_Widget::LAYOUT_X;
    g->layout();
    EXPECT_EQ(0, layout->passes);

    layout->answer = true;
    g->layoutFlags = Fl_Widget::LAYOUT_W;
    g->layout();
    EXPECT_EQ(1, layout->passes);
    EXPECT_EQ(0, g->layoutFlags);
    EXPECT_EQ(1, pendingTimeoutsFor(g));

    layout->answer = false;
    runTimers();
    EXPECT_EQ(Fl_Widget::LAYOUT_SELF, g->layoutFlags & Fl_Widget::LAYOUT_SELF);
    g->layout();
    EXPECT_EQ(2, layout->passes);
    EXPECT_EQ(0, pendingTimeoutsFor(g));

    // A group going away takes its pending pass with it.
    layout->answer = true;
    g->relayout();
    g->layout();
    EXPECT_EQ(1, pendingTimeoutsFor(g));
    delete g;
    EXPECT_EQ(0, pendingTimeoutsFor(g));
}

TEST_F(GroupTest, LayoutLinesAreDrawnOnlyWhileSwitchedOn)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    gui::Group g(nullptr, gui::ws320x240);
    auto* layout = new ScriptedLayout;
    g.setLayout(layout);
    g.draw();
    EXPECT_EQ(0, layout->draws);
    gui::globalDrawLayoutLines = true;
    g.draw();
    EXPECT_EQ(1, layout->draws);
    gui::Group without(nullptr, gui::ws320x240);
    without.draw();
}

TEST_F(GroupTest, ArrowNavigationCanBeRefused)
{
    gui::Group g(nullptr, gui::ws320x240);
    Focusable a;
    Focusable b;
    g << a << b;
    Fl::focus_ = &a;
    g._noArrowNavigation = true;
    EXPECT_EQ(0, g.navigation(FL_Right));
    EXPECT_EQ(&a, Fl::focus());
    g._noArrowNavigation = false;
    EXPECT_NE(0, g.navigation(FL_Right));
    EXPECT_EQ(&b, Fl::focus());
    Fl::focus_ = nullptr;
}

TEST_F(GroupTest, SplitterRectangleIsTheClientChildAfterPendingLayout)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(5, 5, 100, 60);
    leaf(g, 10, 20, gui::waTop);
    Leaf* client = leaf(g, 10, 10, gui::waClient);
    client->minW = 30;
    client->minH = 12;
    int x, y, w, h, minW, minH;
    g.resizable_rect(x, y, w, h, minW, minH);
    EXPECT_EQ(bounds(5, 25, 100, 40), bounds(x, y, w, h));
    EXPECT_EQ(30, minW);
    EXPECT_EQ(12, minH);

    client->clear_visible();
    g.resizable_rect(x, y, w, h, minW, minH);
    EXPECT_EQ(bounds(5, 5, 100, 60), bounds(x, y, w, h));
    EXPECT_EQ(0, minW);
    EXPECT_EQ(0, minH);
}

TEST_F(GroupTest, InitChildAnchorsFillsWhatIsUnset)
{
    gui::Group g(nullptr, gui::ws320x240);
    Leaf bare(30, 20);
    Leaf anchored(30, 20);
    auto* toolkit = new Fl_Box(0, 0, 40, 10);
    bare.widgetAnchors(0);
    anchored.widgetAnchors(gui::anRight);
    anchored.designW = 7;
    toolkit->clear_flag(gui::anMask);
    g << bare << anchored << toolkit;
    g.initChildAnchors();
    EXPECT_EQ(unsigned(gui::anDefault), gui::widgetAnchorsOf(&bare));
    EXPECT_EQ(unsigned(gui::anRight), gui::widgetAnchorsOf(&anchored));
    EXPECT_EQ(0u, gui::widgetAnchorsOf(toolkit));
    EXPECT_EQ(30, bare.designW);
    EXPECT_EQ(20, bare.designH);
    EXPECT_EQ(7, anchored.designW);
    EXPECT_EQ(40, toolkit->designW);
}

} // namespace
} // namespace widgets_test
