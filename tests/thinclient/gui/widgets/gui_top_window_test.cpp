// The shared docking decisions of top-level hosts: docks under the pointer,
// the edge zones of the area they leave, the sides allowed, and a dragged
// window's edges and centre.
#include "thinclient/gui/widgets/gui_top_window.h"

#include <gtest/gtest.h>

#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using gui::Dock;
using gui::TopWindow;

class TopWindowTest : public WidgetsTest {
protected:
    static Dock* dock(Dock& d, int x, int y, int w, int h)
    {
        d.resize(x, y, w, h);
        d.show();
        return &d;
    }
    static int side(int px, int py, int aw = 800, int ah = 600, unsigned char allowed = 255, Dock* top = nullptr,
                    Dock* right = nullptr, Dock* left = nullptr, Dock* bottom = nullptr)
    {
        return TopWindow::defaultDocking(px, py, 0, 0, 0, aw, ah, allowed, top, right, left, bottom, 64);
    }
};

TEST_F(TopWindowTest, EdgeZonesWithoutDocks)
{
    struct Row {
        int px, py;
        int side;
    } rows[] = {
        {790, 300, gui::DockRight}, {400, 590, gui::DockBottom}, {10, 300, gui::DockLeft},
        {400, 10, gui::DockTop},    {400, 300, gui::DockFloating}, {736, 300, gui::DockRight},
        {735, 300, gui::DockFloating},
    };
    for (const Row& r : rows)
        EXPECT_EQ(side(r.px, r.py), r.side) << r.px << "," << r.py;
}

TEST_F(TopWindowTest, SmallAreasAndRefusedSidesFloat)
{
    EXPECT_EQ(side(95, 300, 100, 600), gui::DockFloating) << "width 100: no right zone";
    EXPECT_EQ(side(5, 300, 100, 600), gui::DockFloating) << "nor a left one";
    EXPECT_EQ(side(5, 300, 101, 600), gui::DockLeft);
    EXPECT_EQ(side(790, 300, 800, 600, gui::DockLeft | gui::DockTop), gui::DockFloating);
}

TEST_F(TopWindowTest, VisibleDocksTakeThePointerAndNarrowTheArea)
{
    Dock right(gui::waRight, 100), left(gui::waLeft, 100), top(gui::waTop, 100), bottom(gui::waBottom, 100);
    EXPECT_EQ(side(790, 300, 800, 600, 255, nullptr, dock(right, 700, 0, 100, 600)), gui::DockRight);
    EXPECT_EQ(side(650, 300, 800, 600, 255, nullptr, &right), gui::DockFloating)
        << "no right edge zone next to a right dock";
    // Right of a left dock 100 wide the area is 100 + 700: its right zone
    // starts at 736.
    EXPECT_EQ(side(736, 300, 800, 600, 255, nullptr, nullptr, dock(left, 0, 0, 100, 600)), gui::DockRight);
    EXPECT_EQ(side(735, 300, 800, 600, 255, nullptr, nullptr, &left), gui::DockFloating);
    EXPECT_EQ(side(120, 300, 800, 600, 255, nullptr, nullptr, &left), gui::DockFloating)
        << "the left dock is present: no left zone";
    EXPECT_EQ(side(50, 300, 800, 600, 255, nullptr, nullptr, &left), gui::DockLeft);
    right.hide();
    EXPECT_EQ(side(790, 300, 800, 600, 255, nullptr, &right), gui::DockRight) << "a hidden dock is no dock";
    EXPECT_EQ(side(760, 300, 800, 600, 255, nullptr, &right), gui::DockRight);
    EXPECT_EQ(side(400, 30, 800, 600, 255, dock(top, 0, 0, 800, 40)), gui::DockTop);
    EXPECT_EQ(side(400, 60, 800, 600, 255, &top), gui::DockFloating);
    EXPECT_EQ(side(400, 550, 800, 600, 255, nullptr, nullptr, nullptr, dock(bottom, 0, 540, 800, 60)),
              gui::DockBottom);
    EXPECT_EQ(side(400, 500, 800, 600, 255, nullptr, nullptr, nullptr, &bottom), gui::DockFloating);
}

TEST_F(TopWindowTest, DraggedWindowByItsEdges)
{
    auto drag = [](int l, int t, int r, int b) {
        gui::DockDragInfo d;
        d.left = l;
        d.top = t;
        d.right = r;
        d.bottom = b;
        d.x = (l + r) / 2;
        d.y = t + 5;
        return d;
    };
    struct Row {
        gui::DockDragInfo drag;
        int side;
    } rows[] = {
        {drag(600, 200, 760, 300), gui::DockRight},
        {drag(300, 450, 500, 560), gui::DockBottom},
        {drag(20, 200, 200, 300), gui::DockLeft},
        {drag(300, 10, 500, 100), gui::DockTop},
        {drag(300, 200, 500, 300), gui::DockFloating},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TopWindow::defaultDockingEx(r.drag, 0, 0, 0, 800, 600, 255, nullptr, nullptr, nullptr, nullptr,
                                              64),
                  r.side)
            << r.drag.left << "," << r.drag.top;

    Dock left(gui::waLeft, 100);
    left.resize(0, 0, 100, 600);
    left.show();
    gui::DockDragInfo kept = drag(300, 200, 500, 300);
    kept.docking = gui::DockLeft;
    kept.refX = 140;
    kept.x = 150;
    EXPECT_EQ(TopWindow::defaultDockingEx(kept, 0, 0, 0, 800, 600, 255, nullptr, nullptr, &left, nullptr, 64),
              gui::DockLeft)
        << "the side in effect holds near where it was chosen";
    kept.x = 140 + 64;
    EXPECT_EQ(TopWindow::defaultDockingEx(kept, 0, 0, 0, 800, 600, 255, nullptr, nullptr, &left, nullptr, 64),
              gui::DockFloating);
}

} // namespace
} // namespace widgets_test
