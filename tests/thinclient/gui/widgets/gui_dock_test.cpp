// Dock areas: room given on insert, windows sharing the dock's length,
// user resizes passed on to neighbours, the splitter drag, collapse and
// expand, and wheel events kept from the host.
#include "thinclient/gui/widgets/gui_dock.h"
#include "thinclient/gui/widgets/gui_dock_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/theme.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using gui::Dock;
using gui::DockableWindow;

struct Panel : DockableWindow {
    explicit Panel(const char* title) : DockableWindow(title, gui::Window::Resizable) {}
    // Docked, the window keeps the place its dock gives it.
    int dockState() const override
    {
        auto* dock = dynamic_cast<Dock*>(parent());
        if (!dock)
            return gui::DockFloating;
        switch (gui::widgetAlignOf(dock)) {
        case gui::waLeft:
            return gui::DockLeft;
        case gui::waRight:
            return gui::DockRight;
        case gui::waTop:
            return gui::DockTop;
        default:
            return gui::DockBottom;
        }
    }
    void onSetVisible() override { events += "+"; }
    void onClearVisible() override { events += "-"; }
    std::string events;
};

class DockTest : public WidgetsTest {
protected:
    // Windows keep their caption inside the viewport: give them one.
    void SetUp() override
    {
        WidgetsTest::SetUp();
        savedW = fl_viewport_w;
        savedH = fl_viewport_h;
        fl_viewport_w = 1280;
        fl_viewport_h = 1024;
    }
    void TearDown() override
    {
        for (Panel* p : panels)
            delete p;
        panels.clear();
        fl_viewport_w = savedW;
        fl_viewport_h = savedH;
        WidgetsTest::TearDown();
    }
    int32_t savedW = 0;
    int32_t savedH = 0;
    Panel* panel(int w, int h)
    {
        auto* p = new Panel("Панель");
        p->resize(0, 0, w, h);
        // Docked windows are shown ones.
        p->set_visible();
        panels.push_back(p);
        return p;
    }
    // A shown dock of the given size holding windows of the given docked heights
    // (vertical docks) or widths, laid out once.
    void fill(Dock& dock, int w, int h, const std::vector<int>& sizes)
    {
        dock.show();
        dock.resize(0, 0, w, h);
        for (int s : sizes) {
            Panel* p = panel(dock.isVertical() ? 100 : s, dock.isVertical() ? s : 100);
            dock.add(p);
        }
        relayout(dock);
    }
    static void relayout(Dock& dock)
    {
        dock.layoutFlags |= Fl_Widget::LAYOUT_SELF;
        dock.layout();
    }
    std::string heights(const Dock& dock)
    {
        std::string out;
        for (int i = 0; i < dock.children(); ++i)
            out += (out.empty() ? "" : " ") + std::to_string(dock.child(i)->h());
        return out;
    }
    void mouse(Fl_Widget* target, int event, int button, int x, int y)
    {
        Fl::e_keysym = FL_Button + button;
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        target->handle(event);
        Fl::e_state = 0;
    }
    std::vector<Panel*> panels;
};

TEST_F(DockTest, SplitterWidthFollowsTheTheme)
{
    const int saved = theme::splitterSize;
    theme::splitterSize = 0;
    EXPECT_EQ(Dock(gui::waLeft, 100).splitterWidth, 11);
    theme::splitterSize = 4;
    EXPECT_EQ(Dock(gui::waLeft, 100).splitterWidth, 5);
    theme::splitterSize = saved;

    Dock left(gui::waLeft, 100), right(gui::waRight, 100);
    EXPECT_FALSE(left.visible());
    EXPECT_LT(left.layoutLeft, right.layoutRight) << "hosts order docks by these keys";
    EXPECT_EQ(left.layoutLeft, 100 - 32768);
    EXPECT_EQ(right.layoutRight, 32767 - 100);
}

TEST_F(DockTest, InsertGivesRoomToHiddenAndCollapsedDocks)
{
    Dock dock(gui::waRight, 100);
    const int s = dock.splitterWidth;
    dock.add(panel(150, 80));
    EXPECT_EQ(dock.w(), 150 + s) << "a hidden dock takes the widest window";
    dock.show();
    dock.add(panel(250, 80));
    EXPECT_EQ(dock.w(), 150 + s) << "a visible dock keeps its size";

    dock.toggle();
    EXPECT_TRUE(dock.isCollapsed());
    EXPECT_EQ(dock.w(), s);
    Panel* third = panel(200, 80);
    dock.add(third);
    EXPECT_EQ(dock.w(), 200 + s) << "a collapsed dock opens for the new window, the one visible";
    EXPECT_FALSE(dock.child(0)->visible()) << "windows hidden by the collapse stay hidden";
    EXPECT_TRUE(third->visible());

    Panel* stranger = panel(100, 80);
    Panel* lost = panel(100, 80);
    dock.insert(lost, gui::InsertAfter, stranger);
    EXPECT_EQ(lost->parent(), nullptr) << "after a window that is not here";
    dock.insert(lost, gui::InsertBefore, third);
    EXPECT_EQ(dock.find(lost), 2);
    for (int i = dock.children() - 1; i >= 0; --i)
        dock.remove(i);
}

TEST_F(DockTest, WindowsShareTheLength)
{
    Dock dock(gui::waLeft, 100);
    fill(dock, 200, 602, {300, 300, 300});
    EXPECT_EQ(heights(dock), "200 200 200");
    EXPECT_EQ(dock.child(0)->w(), 200 - dock.splitterWidth) << "the client width, left of the splitter";
    int cx, cy, cw, ch;
    dock.client_rect(cx, cy, cw, ch);
    EXPECT_EQ(dock.child(0)->x(), cx);
    EXPECT_EQ(dock.child(1)->y(), cy + 200);
    auto* first = static_cast<Panel*>(dock.child(0));
    auto* last = static_cast<Panel*>(dock.child(2));
    EXPECT_TRUE(first->resizeableOnlyH());
    EXPECT_FALSE(first->resizeableOnlyW());
    EXPECT_TRUE(last->resizeableOnlyH() && last->resizeableOnlyW()) << "the last has no free edge";
    for (int i = dock.children() - 1; i >= 0; --i)
        dock.remove(i);

    Dock small(gui::waRight, 100);
    fill(small, 200, 602, {100, 150});
    EXPECT_EQ(heights(small), "100 500") << "the last takes what remains";
    for (int i = small.children() - 1; i >= 0; --i)
        small.remove(i);

    Dock tight(gui::waLeft, 100);
    fill(tight, 200, 62, {300, 300, 300});
    const int least = first->_captionHeight + first->borderDY();
    EXPECT_GE(tight.child(0)->h(), least) << "never below the caption";
    EXPECT_LT(tight.child(0)->h(), 300);
    for (int i = tight.children() - 1; i >= 0; --i)
        tight.remove(i);
}

TEST_F(DockTest, UserResizesArePassedToNeighbours)
{
    struct Case {
        const char* name;
        int window;
        int change;
        int floor; // minimum height of the second window
        const char* after;
    };
    const Case cases[] = {
        {"growing takes from the next", 0, 40, 0, "240 160 200"},
        {"the next gives down to its floor, the third the rest", 0, 40, 180, "240 180 180"},
        {"shrinking gives to the next", 1, -30, 0, "200 170 230"},
        {"shrinking below the floor takes from the one before", 1, -30, 190, "180 190 230"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dock dock(gui::waLeft, 100);
        fill(dock, 200, 602, {200, 200, 200});
        dock.child(1)->minH = int16_t(c.floor);
        Fl_Widget* w = dock.child(c.window);
        static_cast<DockableWindow*>(w)->updateSize(w->x(), w->y(), w->w(), w->h() + c.change);
        relayout(dock);
        EXPECT_EQ(heights(dock), c.after);
        for (int i = dock.children() - 1; i >= 0; --i)
            dock.remove(i);
    }
    Dock dock(gui::waLeft, 100);
    fill(dock, 200, 602, {200, 200, 200});
    Fl_Widget* last = dock.child(2);
    EXPECT_FALSE(static_cast<DockableWindow*>(last)->updateSize(last->x(), last->y(), last->w(), 150));
    relayout(dock);
    EXPECT_EQ(heights(dock), "200 200 200") << "the last window has no edge of its own";
    for (int i = dock.children() - 1; i >= 0; --i)
        dock.remove(i);
}

TEST_F(DockTest, SplitterDragResizesAndCollapses)
{
    gui::Group host(nullptr, gui::ws640x480);
    host.resize(0, 0, 800, 600);
    Dock* dock = new Dock(gui::waRight, 100);
    host.Fl_Group::add(*dock);
    dock->show();
    dock->resize(600, 0, 200, 600);
    Panel* p = panel(189, 100);
    dock->add(p);
    int sx, sy, sw, sh;
    dock->splitterRect(sx, sy, sw, sh);
    EXPECT_EQ(sx, 600) << "on the inner edge";
    // The drag starts where the first drag event finds the pointer.
    const int grab = sx + sw / 2;
    mouse(dock, FL_PUSH, 1, grab, 300);
    mouse(dock, FL_DRAG, 1, grab, 300);
    EXPECT_TRUE(dock->dragging());
    mouse(dock, FL_DRAG, 1, -500, 300);
    EXPECT_EQ(dock->dragPos, host.x()) << "the feedback stops at the host's edge";
    mouse(dock, FL_DRAG, 1, grab - 50, 300);
    mouse(dock, FL_RELEASE, 1, grab - 50, 300);
    EXPECT_FALSE(dock->dragging());
    EXPECT_EQ(dock->w(), 250);

    dock->minSize = 100;
    dock->splitterRect(sx, sy, sw, sh);
    mouse(dock, FL_PUSH, 1, sx + 2, 300);
    mouse(dock, FL_DRAG, 1, sx + 2, 300);
    mouse(dock, FL_RELEASE, 1, 900, 300);
    EXPECT_EQ(dock->w(), 100) << "never below the minimum";

    dock->minSize = 0;
    dock->resize(700, 0, 100, 600);
    dock->splitterRect(sx, sy, sw, sh);
    mouse(dock, FL_PUSH, 1, sx + 2, 300);
    mouse(dock, FL_DRAG, 1, sx + 2, 300);
    mouse(dock, FL_RELEASE, 1, 795, 300);
    EXPECT_TRUE(dock->isCollapsed());
    EXPECT_FALSE(p->visible());
    EXPECT_EQ(p->events, "-");
    EXPECT_EQ(dock->minW, 0);

    dock->setSize(150);
    EXPECT_TRUE(p->visible());
    dock->toggle();
    EXPECT_TRUE(dock->isCollapsed());
    p->setExpanded();
    EXPECT_FALSE(dock->isCollapsed());
    EXPECT_EQ(dock->w(), 150);
    EXPECT_EQ(p->events, "-+-+");
    dock->remove(p);
}

TEST_F(DockTest, SplitterClickTogglesOnlyRightAndBottomDocks)
{
    struct Case {
        unsigned side;
        bool toggles;
    };
    for (const Case& c : {Case{gui::waBottom, true}, Case{gui::waRight, true}, Case{gui::waTop, false},
                          Case{gui::waLeft, false}}) {
        SCOPED_TRACE(c.side);
        Dock dock(c.side, 100);
        dock.show();
        dock.resize(0, 0, 300, 300);
        Panel* p = panel(100, 100);
        dock.add(p);
        int sx, sy, sw, sh;
        dock.splitterRect(sx, sy, sw, sh);
        mouse(&dock, FL_PUSH, 1, sx + sw / 2, sy + sh / 2);
        mouse(&dock, FL_RELEASE, 1, sx + sw / 2, sy + sh / 2);
        runTimers();
        EXPECT_EQ(dock.isCollapsed(), c.toggles);
        if (c.toggles) {
            EXPECT_EQ(dock.across(), dock.splitterWidth);
            dock.toggle();
            EXPECT_EQ(dock.across(), 300) << "the second toggle restores the size";
        }
        dock.remove(p);
    }
}

TEST_F(DockTest, RelocateMovesPastTheWindowUnderThePointer)
{
    Dock dock(gui::waLeft, 100);
    fill(dock, 200, 602, {200, 200, 200});
    Fl_Widget* a = dock.child(0);
    Fl_Widget* b = dock.child(1);
    Fl_Widget* c = dock.child(2);
    auto pointAt = [](Fl_Widget* w) {
        Fl::e_x = Fl::e_x_root = w->x() + 5;
        Fl::e_y = Fl::e_y_root = w->y() + w->h() / 2;
    };
    pointAt(c);
    dock.relocate(static_cast<DockableWindow*>(a));
    EXPECT_EQ(dock.find(a), 2) << "moving down it goes after the window";
    EXPECT_EQ(dock.find(b), 0);
    relayout(dock);
    pointAt(b);
    dock.relocate(static_cast<DockableWindow*>(a));
    EXPECT_EQ(dock.find(a), 0) << "moving up it goes before the window";
    pointAt(a);
    dock.relocate(static_cast<DockableWindow*>(a));
    EXPECT_EQ(dock.find(a), 0) << "over itself nothing changes";
    for (int i = dock.children() - 1; i >= 0; --i)
        dock.remove(i);
}

TEST_F(DockTest, DockedWindowsSwallowTheWheel)
{
    Panel* p = panel(100, 100);
    EXPECT_EQ(p->handle(FL_MOUSEWHEEL), 1);
}

// A host with docks made on first request and a docking decision the test
// sets.
struct Host : gui::Group, gui::DockHost {
    Host() : gui::Group(nullptr, gui::ws640x480) { resize(0, 0, 800, 600); }
    ~Host() override
    {
        for (gui::Dockable* d : floating)
            d->dockFree();
    }
    void registerFloatingWindow(gui::Dockable* w) override
    {
        floating.push_back(w);
        ++registrations;
    }
    void unregisterFloatingWindow(gui::Dockable* w) override
    {
        floating.erase(std::remove(floating.begin(), floating.end(), w), floating.end());
    }
    Dock* dockSite(gui::Docking side) override
    {
        const int index = side == gui::DockLeft ? 0 : side == gui::DockRight ? 1 : -1;
        if (index < 0)
            return nullptr;
        if (!docks[index]) {
            docks[index] = new Dock(index == 0 ? gui::waLeft : gui::waRight, 100);
            Fl_Group::add(*docks[index]);
        }
        return docks[index];
    }
    gui::Docking determineDockingEx(const gui::DockDragInfo& drag) override
    {
        lastDrag = drag;
        return decision;
    }
    std::vector<gui::Dockable*> floating;
    int registrations = 0;
    Dock* docks[2] = {nullptr, nullptr};
    gui::Docking decision = gui::Docking(0);
    gui::DockDragInfo lastDrag;
};

std::vector<adt::SharedPtr<gui::OverFrame>> overlays;

class DockWindowTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        static const gui::OverFrameServices services{
            .registerOverFrame = [](adt::SharedPtr<gui::OverFrame> f) { overlays.push_back(f); },
        };
        gui::installOverFrameServices(&services);
    }
    void TearDown() override
    {
        overlays.clear();
        WidgetsTest::TearDown();
    }
    // One move of a caption drag with the pointer at (x, y).
    static void captionMove(gui::GenericDockWindow& w, int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        w._state = (w._state & ~unsigned(gui::Window::ZoneMask)) | gui::Window::ZoneCaption;
        w.updatePosition(w.x(), w.y());
    }
};

TEST_F(DockWindowTest, DockingAndFloatingAgain)
{
    Host host;
    {
        gui::DockWindow window(&host, "Инспектор", gui::DockFloating, gui::Window::Resizable);
        EXPECT_EQ(host.registrations, 1);
        window.resize(100, 120, 180, 250);
        window.dockTo(gui::DockTop);
        EXPECT_EQ(window.dockState(), gui::DockFloating) << "the host has no top dock";

        window.dockTo(gui::DockLeft);
        Dock* left = host.docks[0];
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(window.dockState(), gui::DockLeft);
        EXPECT_EQ(window.parent(), left);
        EXPECT_TRUE(left->visible());
        EXPECT_EQ(left->w(), 180 + left->splitterWidth) << "room for the docked width";
        EXPECT_EQ(window.floatingX, 100);

        window.dockTo(gui::DockFloating);
        EXPECT_FALSE(left->visible()) << "the last window leaving hides the dock";
        EXPECT_EQ(window.dockState(), gui::DockFloating);
        EXPECT_NE(window.parent(), left);
        EXPECT_EQ(window.x(), 100);
        EXPECT_EQ(window.y(), 120);
        EXPECT_EQ(window.w(), 180) << "back with its docked size";
        EXPECT_EQ(window.h(), 250);
        if (window.parent())
            window.parent()->remove(window);
    }
    EXPECT_TRUE(host.floating.empty()) << "unregistered by its destruction";

    auto* orphan = new gui::DockWindow(&host, "Заметки", gui::DockFloating, 0);
    orphan->dockFree();
    delete orphan;
    EXPECT_EQ(host.floating.size(), 1u) << "a freed window no longer calls its host";
    host.floating.clear();
}

TEST_F(DockWindowTest, CaptionDragDocksAndFloats)
{
    Host host;
    gui::DockWindow a(&host, "A", gui::DockFloating, gui::Window::Resizable);
    a.resize(300, 200, 180, 250);
    host.decision = gui::Docking(0);
    captionMove(a, 310, 210);
    EXPECT_EQ(a.dockState(), gui::DockFloating) << "no decision, no change";
    EXPECT_EQ(host.lastDrag.state, 3);

    host.decision = gui::DockTop;
    captionMove(a, 20, 210);
    EXPECT_EQ(a.dockState(), gui::DockFloating) << "outside the window's mask";

    host.decision = gui::DockRight;
    captionMove(a, 790, 210);
    EXPECT_EQ(a.dockState(), gui::DockRight);
    EXPECT_EQ(a.dragInfo.state, 0) << "the drag goes on from the docked place";
    EXPECT_EQ(Fl::pushed(), &a);

    captionMove(a, 790, 250);
    EXPECT_EQ(host.lastDrag.state, 1);
    EXPECT_EQ(host.lastDrag.right - host.lastDrag.left, 180);
    ASSERT_EQ(overlays.size(), 1u) << "the outline follows a drag along the dock";
    EXPECT_EQ(a.overFrame->x, 790 - a._captionHeight);
    captionMove(a, 790, 260);
    EXPECT_EQ(host.lastDrag.state, 2);
    EXPECT_EQ(overlays.size(), 1u) << "one outline for the whole drag";

    host.decision = gui::DockFloating;
    captionMove(a, 400, 300);
    EXPECT_EQ(a.dockState(), gui::DockFloating);
    EXPECT_EQ(a.x(), 400 - a._captionHeight);
    EXPECT_EQ(a.y(), 300 - a._captionHeight);
    EXPECT_FALSE(a.overFrame);
    Fl::pushed(nullptr);
    Fl::belowmouse(nullptr);
    if (a.parent())
        a.parent()->remove(a);
}

} // namespace
} // namespace widgets_test
