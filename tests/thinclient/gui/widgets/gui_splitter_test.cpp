// The splitter: placing itself beside its widget, click to collapse and
// restore, drags within the allowed range, the fallback target of a hidden
// widget, and its hover and grip drawing.
#include "thinclient/gui/widgets/gui_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "colour_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_horz_layout.h"
#include "thinclient/gui/widgets/theme.h"
#include "widgets_test_support.h"

namespace {

using widgets_test::bounds;

gui::Group* panelOf(int w, int h, unsigned align)
{
    auto* g = new gui::Group(nullptr, gui::ws0x0);
    g->resize(0, 0, w, h);
    g->widgetAlign(align);
    return g;
}

// root window (0,0 400x300) > area (0,0 400x300, docking) > panel, splitter, rest
class SplitterTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        widgets_test::WidgetsTest::SetUp();
        savedW = fl_viewport_w;
        savedH = fl_viewport_h;
        fl_viewport_w = 800 * fl_pixel_width;
        fl_viewport_h = 600 * fl_pixel_width;
        root = std::make_unique<Fl_Window>(0, 0, 400, 300);
        root->end();
        area = new gui::Group(nullptr, gui::ws0x0);
        area->resize(0, 0, 400, 300);
        root->add(area);
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        Fl::e_state = 0;
        fl_viewport_w = savedW;
        fl_viewport_h = savedH;
        widgets_test::WidgetsTest::TearDown();
    }

    // A docked panel with its splitter and a client-aligned rest.
    gui::Splitter* dock(gui::Group* panel)
    {
        *area << panel;
        auto* rest = panelOf(10, 10, gui::waClient);
        *area << rest;
        auto* s = new gui::Splitter(nullptr);
        s->associate(panel);
        // Docked children are ordered by their design offsets: the bar's lie
        // beyond the panel's.
        s->layoutLeft = s->layoutTop = s->layoutRight = s->layoutBottom = 100;
        layout();
        return s;
    }
    void layout()
    {
        area->relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
        area->layout();
    }
    void mouseAt(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }
    void click(gui::Splitter* s, int x, int y)
    {
        mouseAt(x, y);
        Fl::e_state = FL_BUTTON1;
        s->handle(FL_PUSH);
        s->handle(FL_RELEASE);
        Fl::e_state = 0;
    }
    void drag(gui::Splitter* s, int fromX, int fromY, int toX, int toY)
    {
        mouseAt(fromX, fromY);
        Fl::e_state = FL_BUTTON1;
        s->handle(FL_PUSH);
        // The drag begins with the first drag event: the press coordinate
        // is the pointer's there.
        s->handle(FL_DRAG);
        mouseAt(toX, toY);
        s->handle(FL_DRAG);
        s->handle(FL_RELEASE);
        Fl::e_state = 0;
    }

    std::unique_ptr<Fl_Window> root;
    gui::Group* area = nullptr;
    int32_t savedW = 0;
    int32_t savedH = 0;
};

TEST_F(SplitterTest, ThicknessComesFromTheThemeOrTheDefaultWidgetHeight)
{
    gui::Splitter plain(nullptr);
    EXPECT_EQ(10, gui::Splitter::defaultSize());
    EXPECT_EQ(FL_UP_BOX, plain.box());
    EXPECT_EQ(gui::waNone, gui::widgetAlignOf(&plain));
    theme::splitterSize = 6;
    gui::Splitter themed(nullptr);
    EXPECT_EQ(bounds(0, 0, 6, 6), bounds(&themed));
    EXPECT_EQ(6, gui::Splitter::defaultSize());
}

TEST_F(SplitterTest, PlacesItselfBesideItsWidgetByTheWidgetsAlignment)
{
    struct Row {
        unsigned align;
        int index;
        bool vertical;
        const char* bar;
    };
    // The panel is the first child: the bar goes after a left or top panel
    // and before a right or bottom one, and docks on the same side.
    const Row rows[] = {
        {gui::waLeft, 1, true, "100,0 10x300"},
        {gui::waRight, 0, true, "290,0 10x300"},
        {gui::waTop, 1, false, "0,100 400x10"},
        {gui::waBottom, 0, false, "0,190 400x10"},
    };
    for (const Row& r : rows) {
        area->clear();
        gui::Splitter* s = dock(panelOf(100, 100, r.align));
        EXPECT_EQ(r.index, area->find(s)) << r.bar;
        EXPECT_EQ(r.align, gui::widgetAlignOf(s)) << r.bar;
        EXPECT_EQ(r.vertical, s->vertical) << r.bar;
        EXPECT_EQ(r.bar, bounds(s));
    }
    auto* loose = panelOf(50, 50, gui::waNone);
    *area << loose;
    gui::Splitter hidden(nullptr);
    hidden.associate(loose);
    EXPECT_EQ(bounds(-1, -1, 0, 0), bounds(&hidden));
    EXPECT_EQ(nullptr, hidden.parent());
}

TEST_F(SplitterTest, InsideAHorizontalLayoutItKeepsWithThePreviousItem)
{
    area->setLayout(new gui::HorzLayout());
    auto* item = panelOf(80, 50, gui::waNone);
    *area << item;
    gui::Splitter s(nullptr);
    s.rank();
    s.ranking()->flags = gui::Ranking::newLine;
    s.associate(item);
    EXPECT_EQ(gui::ltHorz, s.layoutKind);
    EXPECT_TRUE(s.vertical);
    EXPECT_EQ(10, s.w());
    EXPECT_FALSE(s.ranking()->isNewLine());
    EXPECT_TRUE(s.ranking()->isKeepWithPrevious());
    EXPECT_EQ(gui::lrContent, s.ranking()->horzRanging);
    EXPECT_EQ(gui::lrStretch, s.ranking()->vertRanging);
}

TEST_F(SplitterTest, ClickCollapsesToTheMinimumAndASecondClickRestores)
{
    auto* panel = panelOf(120, 100, gui::waLeft);
    gui::Splitter* s = dock(panel);
    s->minSize = 30;
    click(s, 125, 10);
    EXPECT_EQ(30, panel->w());
    EXPECT_EQ(120, s->getRestore());
    layout();
    click(s, s->x() + 5, 10);
    EXPECT_EQ(120, panel->w());
    // A press and release without the button in the event state is no click.
    mouseAt(s->x() + 5, 10);
    s->handle(FL_PUSH);
    s->handle(FL_RELEASE);
    EXPECT_EQ(120, panel->w());
}

TEST_F(SplitterTest, DragResizesTheWidgetAndStopsAtItsMinimum)
{
    auto* panel = panelOf(120, 100, gui::waLeft);
    panel->minW = 40;
    gui::Splitter* s = dock(panel);
    drag(s, 125, 10, 205, 10);
    EXPECT_EQ(200, panel->w());
    EXPECT_FALSE(s->dragging());
    EXPECT_EQ(-1, s->pressCoord);
    layout();
    // Far to the left: the panel keeps its minimum width.
    drag(s, 205, 10, 0, 10);
    EXPECT_EQ(40, panel->w());
    EXPECT_EQ(40, s->getRestore());
}

TEST_F(SplitterTest, GhostBarFollowsThePointerWithinTheRange)
{
    auto* panel = panelOf(120, 100, gui::waTop);
    gui::Splitter* s = dock(panel);
    mouseAt(10, 105);
    Fl::e_state = FL_BUTTON1;
    s->handle(FL_PUSH);
    s->handle(FL_DRAG);
    mouseAt(10, 150);
    s->handle(FL_DRAG);
    EXPECT_TRUE(s->dragging());
    EXPECT_EQ(145, s->dragPos);
    mouseAt(10, 1000);
    s->handle(FL_DRAG);
    // The parent's bottom less the bar.
    EXPECT_EQ(290, s->dragPos);
    // A move ends the drag without resizing.
    s->handle(FL_MOVE);
    EXPECT_FALSE(s->dragging());
    EXPECT_EQ(100, panel->h());
}

TEST_F(SplitterTest, AHiddenWidgetHandsTheDragToTheNearestDockedSibling)
{
    auto* first = panelOf(60, 100, gui::waLeft);
    first->layoutLeft = 0;
    auto* second = panelOf(80, 100, gui::waLeft);
    second->layoutLeft = 5;
    auto* panel = panelOf(100, 100, gui::waLeft);
    panel->layoutLeft = 20;
    *area << first;
    *area << second;
    gui::Splitter* s = dock(panel);
    s->layoutLeft = 30;
    panel->hide();
    EXPECT_EQ(first, s->validateSplitWidget());

    area->setLayout(new gui::HorzLayout());
    auto* inLayout = new gui::Splitter(nullptr);
    *area << inLayout;
    auto* item = panelOf(50, 50, gui::waNone);
    *area << item;
    inLayout->associate(item);
    item->hide();
    EXPECT_EQ(nullptr, inLayout->validateSplitWidget());
}

TEST_F(SplitterTest, HoverFillAndGrip)
{
    gui::Splitter s(nullptr);
    s.vertical = true;
    s.resize(100, 0, 10, 100);
    mouseAt(105, 50);
    Fl::belowmouse(&s);
    {
        widgets_test::ColourRecording rec;
        s.draw();
        ASSERT_FALSE(rec.calls().empty());
        EXPECT_EQ("DCDCDC/FF fillRect 100 0 10 100", rec.calls()[0]);
        // Grip squares of 2 every 4 pixels across the 10-pixel bar: 101,
        // 105; 36 along it from 32: 33, 37, ... 65: 9 rows.
        int squares = 0;
        for (const std::string& c : rec.calls())
            squares += c.rfind("A0A0A0/FF fillRect", 0) == 0;
        EXPECT_EQ(2 * 9, squares);
        EXPECT_NE(std::find(rec.calls().begin(), rec.calls().end(), "A0A0A0/FF fillRect 101 33 2 2"),
                  rec.calls().end());
        EXPECT_EQ("7F9DB9/FF rect 100 25 10 50", rec.calls().back());
    }
    Fl::belowmouse(nullptr);
    s.resize(100, 0, 3, 100);
    widgets_test::ColourRecording rec;
    s.draw();
    // No theme colour: no fill; too thin for a grip.
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(SplitterTest, GhostBarIsDrawnOnlyWhileDragging)
{
    gui::Splitter s(nullptr);
    s.vertical = true;
    s.resize(100, 0, 10, 100);
    s.dragPos = 140;
    {
        widgets_test::ColourRecording rec;
        s.draw_outside();
        EXPECT_TRUE(rec.calls().empty());
    }
    s.set_flag(gui::Splitter::draggingFlag);
    {
        // Two thirds of 7F9DB9 and one third of 00001F, at alpha 150.
        widgets_test::ColourRecording rec;
        s.draw_outside();
        EXPECT_EQ(std::vector<std::string>{"556986/96 fillRect 140 0 10 100"}, rec.calls());
    }
    theme::splitterGrabColor = 0x11223300u;
    widgets_test::ColourRecording rec;
    s.draw_outside();
    EXPECT_EQ(std::vector<std::string>{"112233/96 fillRect 140 0 10 100"}, rec.calls());
    s.clear_flag(gui::Splitter::draggingFlag);
}

TEST_F(SplitterTest, ItsCentreKeepsTheMouseFromScrollBarsBelow)
{
    gui::Splitter s(nullptr);
    s.vertical = true;
    s.resize(100, 0, 10, 200);
    mouseAt(105, 100);
    EXPECT_TRUE(s.is_force_draggable());
    mouseAt(105, 70);
    EXPECT_FALSE(s.is_force_draggable());
    // Clipped to the viewport: centred in the visible part.
    s.resize(100, -100, 10, 200);
    mouseAt(105, 50);
    EXPECT_TRUE(s.is_force_draggable());
}

} // namespace
