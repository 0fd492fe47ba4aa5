// Hot boxes: placement on the anchors, the proposed rectangles with their
// 8-pixel floor, what the host is told per drag, cursors and drawing.
#include "thinclient/gui/widgets/gui_hotbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using gui::Hotbox;
using gui::HotboxType;
using Calls = std::vector<std::string>;

class Host : public gui::Group, public gui::HotboxHost {
public:
    Host() : gui::Group(nullptr, gui::ws640x480) {}
    void notifyHotboxBeginResizing(Fl_Widget*) override { journal.push_back("begin"); }
    void notifyHotboxResize(Fl_Widget*, Fl_Widget*, int x, int y, int w, int h) override
    {
        journal.push_back("resize " + bounds(x, y, w, h));
    }
    void notifyHotboxEndResizing(Fl_Widget*) override { journal.push_back("end"); }

    std::vector<std::string> journal;
};

class HotboxTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        target = new Leaf(100, 50);
        target->position(40, 30);
        host << target;
    }
    void mouse(int event, int x, int y, Hotbox& box)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        box.handle(event);
    }
    // A whole drag from the hot box's centre, moved by (dx, dy).
    std::vector<std::string> drag(HotboxType type, int dx, int dy)
    {
        auto* box = new Hotbox(type);
        host << box;
        box->associate(target);
        host.journal.clear();
        const int cx = box->x() + 3;
        const int cy = box->y() + 3;
        mouse(FL_PUSH, cx, cy, *box);
        mouse(FL_DRAG, cx + dx, cy + dy, *box);
        mouse(FL_RELEASE, cx + dx, cy + dy, *box);
        EXPECT_FALSE(box->dragging());
        return host.journal;
    }

    Host host;
    Leaf* target = nullptr;
};

TEST_F(HotboxTest, EachTypeSitsOnItsAnchorPoint)
{
    struct Row {
        HotboxType type;
        int cx, cy;
    } rows[] = {
        {HotboxType::TopLeft, 41, 31},     {HotboxType::Top, 90, 31},     {HotboxType::TopRight, 139, 31},
        {HotboxType::Right, 139, 55},      {HotboxType::BottomRight, 139, 79}, {HotboxType::Bottom, 90, 79},
        {HotboxType::BottomLeft, 41, 79},  {HotboxType::Left, 41, 55},    {HotboxType(9), 0, 0},
    };
    for (const Row& row : rows) {
        Hotbox box(row.type);
        host << box;
        box.associate(target);
        EXPECT_EQ(bounds(&box), bounds(row.cx - 3, row.cy - 3, 6, 6)) << int(row.type);
        EXPECT_TRUE(box.visible());
        EXPECT_EQ(box.host(), &host);
        host.remove(box);
    }
}

TEST_F(HotboxTest, AHiddenWidgetHidesTheHotbox)
{
    Hotbox box(HotboxType::Top);
    target->hide();
    box.associate(target);
    EXPECT_FALSE(box.visible());
    EXPECT_EQ(box.host(), nullptr) << "outside a host group";
    target->show();
    box.update();
    EXPECT_TRUE(box.visible());
}

TEST_F(HotboxTest, DragsProposeRectanglesNoSmallerThanEight)
{
    struct Row {
        HotboxType type;
        int dx, dy;
        std::string proposed;
    } rows[] = {
        {HotboxType::TopLeft, 20, 0, bounds(60, 30, 80, 50)},
        {HotboxType::TopLeft, 95, 0, bounds(132, 30, 8, 50)},
        {HotboxType::Bottom, 0, -70, bounds(40, 30, 100, 8)},
        {HotboxType::Top, 5, 10, bounds(40, 40, 100, 40)},
        {HotboxType::TopRight, 7, -4, bounds(40, 26, 107, 54)},
        {HotboxType::Right, -150, 3, bounds(40, 30, 8, 50)},
        {HotboxType::BottomRight, 10, 10, bounds(40, 30, 110, 60)},
        {HotboxType::BottomLeft, -10, 2, bounds(30, 30, 110, 52)},
        {HotboxType::Left, 93, 0, bounds(132, 30, 8, 50)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(drag(row.type, row.dx, row.dy), (Calls{"begin", "resize " + row.proposed, "end"}))
            << int(row.type) << " by " << row.dx << "," << row.dy;
}

TEST_F(HotboxTest, EscapeAndStopCancelWithoutAResizeAndCustomBoxesEndAtOnce)
{
    Hotbox box(HotboxType::Right);
    host << box;
    box.associate(target);
    mouse(FL_PUSH, 139, 55, box);
    mouse(FL_DRAG, 150, 55, box);
    EXPECT_EQ(box.dragW(), 111);
    Fl::e_keysym = FL_Escape;
    box.handle(FL_KEYDOWN);
    Fl::e_keysym = 0;
    mouse(FL_RELEASE, 150, 55, box);
    EXPECT_EQ(host.journal, (Calls{"begin", "end"}));

    host.journal.clear();
    box.beginDrag();
    box.stopDrag();
    box.applyDrag();
    EXPECT_EQ(host.journal, (Calls{"begin", "end"}));

    host.journal.clear();
    Hotbox custom(HotboxType(12));
    host << custom;
    custom.associate(target);
    custom.beginDrag();
    EXPECT_FALSE(custom.dragging());
    EXPECT_EQ(host.journal, (Calls{"begin", "end"}));
    host.remove(box);
    host.remove(custom);
}

TEST_F(HotboxTest, CursorsAndDrawing)
{
    EXPECT_EQ(gui::hotboxCursor(HotboxType::Right), FL_CURSOR_W);
    EXPECT_EQ(gui::hotboxCursor(HotboxType::Left), FL_CURSOR_E);
    EXPECT_EQ(gui::hotboxCursor(HotboxType::TopLeft), FL_CURSOR_NW);
    EXPECT_EQ(gui::hotboxCursor(HotboxType::BottomRight), FL_CURSOR_SE);
    EXPECT_EQ(gui::hotboxCursor(HotboxType(8)), FL_CURSOR_ARROW);

    Hotbox box(HotboxType::TopLeft);
    box.resize(10, 20, 6, 6);
    ColourRecording rec;
    box.draw();
    EXPECT_EQ(rec.calls(), (Calls{"000000/7F rect 10 20 6 6", "FFCC00/7F rect 11 21 4 4",
                                  "996666/7F fillRect 12 22 2 2"}));
}

} // namespace
} // namespace widgets_test
