// The split button's part boxes for every combination of parts in its four
// layouts, its pointer states, tooltips, callbacks and toggling through
// built events; ribbon lines and groups laid out.
#include "thinclient/gui/menus/gui_ribbon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus_test_support.h"
#include "common/svg_renderer.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace menus_test {
namespace {

using gui::SplitButton;

std::string str(const core::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

constexpr int Image = 1;
constexpr int Caption = 2;
constexpr int Arrow = 4;

class SplitButtonTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        fl_font(Fl_Font(0), FL_NORMAL_SIZE);
        tw = 0;
        fl_measure("Ab", tw, th);
    }
    SplitButton* make(SplitButton::LayoutType type, int parts, bool autoSize, int w = 0, int h = 0)
    {
        auto* b = new SplitButton((parts & Caption) ? "Ab" : "", type);
        b->box(FL_NO_BOX);
        b->labelfont(Fl_Font(0));
        b->labelsize(FL_NORMAL_SIZE);
        if (parts & Image)
            b->imageId(19);
        if (parts & Arrow)
            b->arrowInfo({SplitButton::ArrowType::atDown, 5});
        b->autoSize(autoSize);
        root->add(b);
        b->resize(100, 100, w, h);
        b->relayout();
        b->layout();
        return b;
    }
    std::string boxes(const SplitButton& b)
    {
        return str(b.imageBox()) + " | " + str(b.textBox()) + " | " + str(b.arrowBox());
    }
    void move(SplitButton& b, int dx, int dy) { mouse(FL_MOVE, b.x() + dx, b.y() + dy); }

    int tw = 0;
    int th = 0;
};

std::string row(std::vector<int> i, std::vector<int> t, std::vector<int> a)
{
    auto one = [](const std::vector<int>& v) {
        return v.empty() ? std::string("0,0,0,0")
                         : std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                               std::to_string(v[3]);
    };
    return one(i) + " | " + one(t) + " | " + one(a);
}

// Insets 2 on every side (no box), image 16, arrow size 5 (box 7), pixel
// width 1; tw and th are the caption's measured size.
TEST_F(SplitButtonTest, VerticalAutoSizeBoxes)
{
    const int M = std::max({20, tw + 8, 11});
    const int c = 20, e = th + 4;
    struct Row {
        int parts;
        std::string expected;
    } rows[] = {
        {Image, row({0, 0, 20, 20}, {}, {})},
        {Caption, row({}, {0, 0, tw + 8, th + 4}, {})},
        {Arrow, row({}, {}, {0, 0, 11, 11})},
        {Image | Caption, row({0, 0, 20, c}, {0, c, std::max(20, tw + 8), c + th + 2}, {})},
        {Image | Arrow, row({0, 0, 20, c}, {}, {0, c, 20, c + 9})},
        {Caption | Arrow, row({}, {0, 0, std::max(tw + 8, 11), e}, {0, e, std::max(tw + 8, 11), e + 9})},
        {Image | Caption | Arrow, row({0, 0, M, c}, {0, c, M, c + th + 2}, {0, c + th + 2, M, c + th + 2 + 9})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.parts);
        SplitButton* b = make(SplitButton::Vertical, r.parts, true);
        EXPECT_EQ(boxes(*b), r.expected);
        const core::Size s = b->calculateSplitButtonSize();
        EXPECT_EQ(b->w(), s.w);
        EXPECT_EQ(b->h(), s.h);
        EXPECT_EQ(b->w(), std::max({b->imageBox().right, b->textBox().right, b->arrowBox().right}))
            << "as wide as the widest box";
    }
}

TEST_F(SplitButtonTest, HorizontalAutoSizeBoxes)
{
    struct Row {
        int parts;
        std::string expected;
    } rows[] = {
        {Image, row({0, 0, 20, 20}, {}, {})},
        {Caption, row({}, {0, 0, tw + 8, th + 4}, {})},
        {Arrow, row({}, {}, {0, 0, 11, 11})},
        {Image | Caption, row({0, 0, 20, 4 + std::max(16, th)}, {20, 0, 20 + tw + 6, 4 + std::max(16, th)}, {})},
        {Image | Arrow, row({0, 0, 20, 20}, {}, {20, 0, 29, 20})},
        {Caption | Arrow, row({}, {0, 0, tw + 8, 4 + std::max(th, 7)}, {tw + 8, 0, tw + 17, 4 + std::max(th, 7)})},
        {Image | Caption | Arrow, row({0, 0, 20, 4 + std::max(16, th)}, {20, 0, tw + 26, 4 + std::max(16, th)},
                                      {tw + 26, 0, tw + 35, 4 + std::max(16, th)})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.parts);
        SplitButton* b = make(SplitButton::Horizontal, r.parts, true);
        EXPECT_EQ(boxes(*b), r.expected);
        const core::Size s = b->calculateSplitButtonSize();
        EXPECT_EQ(b->w(), s.w);
        EXPECT_EQ(b->h(), s.h);
    }
}

TEST_F(SplitButtonTest, VerticalFixedSizeBoxes)
{
    ASSERT_LT(th + 11, 32) << "the caption fits below the image with the arrow under it";
    struct Row {
        int parts;
        int w, h;
        std::string expected;
    } rows[] = {
        {Image, 60, 50, row({0, 0, 60, 50}, {}, {})},
        {Caption, 60, 50, row({}, {0, 0, 60, 50}, {})},
        {Arrow, 60, 50, row({}, {}, {0, 0, 60, 50})},
        {Image | Caption, 60, 50, row({0, 0, 60, 18}, {0, 18, 60, 50}, {})},
        {Image | Arrow, 60, 50, row({0, 0, 60, 41}, {}, {0, 41, 60, 50})},
        {Image | Arrow, 60, 25, row({0, 0, 51, 25}, {}, {51, 0, 60, 25})},
        {Caption | Arrow, 60, 50, row({}, {0, 0, 60, 41}, {0, 41, 60, 50})},
        {Caption | Arrow, 60, th + 12, row({}, {0, 0, 51, th + 12}, {51, 0, 60, th + 12})},
        {Image | Caption | Arrow, 60, 50, row({0, 0, 60, 18}, {0, 18, 60, 41}, {0, 41, 60, 50})},
        {Image | Caption | Arrow, 60, 30, row({0, 0, 60, 18}, {0, 18, 51, 30}, {51, 18, 60, 30})},
        {Image | Caption, 60, 10, row({0, 0, 60, 18}, {}, {})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.parts) + " " + std::to_string(r.w) + "x" + std::to_string(r.h));
        SplitButton* b = make(SplitButton::Vertical, r.parts, false, r.w, r.h);
        EXPECT_EQ(boxes(*b), r.expected);
        EXPECT_EQ(b->w(), r.w) << "a fixed button keeps its size";
    }
}

TEST_F(SplitButtonTest, HorizontalFixedSizeBoxes)
{
    struct Row {
        int parts;
        int w;
        std::string expected;
    } rows[] = {
        {Image, 80, row({0, 0, 80, 30}, {}, {})},
        {Caption, 80, row({}, {0, 0, 80, 30}, {})},
        {Arrow, 80, row({}, {}, {0, 0, 80, 30})},
        {Image | Caption, 80, row({0, 0, 18, 30}, {18, 0, 80, 30}, {})},
        {Image | Arrow, 80, row({0, 0, 69, 30}, {}, {69, 0, 80, 30})},
        {Caption | Arrow, 80, row({}, {0, 0, 69, 30}, {69, 0, 80, 30})},
        {Image | Caption | Arrow, 80, row({0, 0, 18, 30}, {18, 0, 69, 30}, {69, 0, 80, 30})},
        {Image | Caption | Arrow, 28, row({0, 0, 18, 30}, {}, {18, 0, 28, 30})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.parts) + " w " + std::to_string(r.w));
        SplitButton* b = make(SplitButton::Horizontal, r.parts, false, r.w, 30);
        EXPECT_EQ(boxes(*b), r.expected);
    }
}

TEST_F(SplitButtonTest, DrawSpaces)
{
    SplitButton* h = make(SplitButton::Horizontal, Image | Caption | Arrow, false, 80, 30);
    EXPECT_EQ(str(h->imageDrawSpace()), "102,102,116,128");
    EXPECT_EQ(str(h->textDrawSpace()), "118,102,167,128");
    EXPECT_EQ(str(h->arrowDrawSpace()), "171,102,178,128");
    SplitButton* beside = make(SplitButton::Vertical, Image | Arrow, false, 60, 25);
    EXPECT_EQ(str(beside->imageDrawSpace()), "102,102,149,123") << "the arrow beside the image";
    EXPECT_EQ(str(beside->arrowDrawSpace()), "153,102,158,123");
    SplitButton* below = make(SplitButton::Vertical, Image | Caption | Arrow, false, 60, 50);
    EXPECT_EQ(str(below->imageDrawSpace()), "102,102,158,116");
    EXPECT_EQ(str(below->textDrawSpace()), "102,118,158,139");
    EXPECT_EQ(str(below->arrowDrawSpace()), "102,141,158,148");
}

TEST_F(SplitButtonTest, SameImageSettingsCauseNoRelayout)
{
    SplitButton* b = make(SplitButton::Vertical, Image | Caption, true);
    ASSERT_EQ(b->layoutFlags, 0);
    b->imageId(19);
    b->imageSize(0);
    EXPECT_EQ(b->layoutFlags, 0);
    const int w = b->w();
    b->imageSize(1);
    EXPECT_EQ(b->w(), 0) << "auto size waits for the next layout";
    b->layout();
    EXPECT_GT(b->w(), w) << "a larger icon widens the button";
    EXPECT_EQ(b->imageBox().right - b->imageBox().left, 24 + 4);
}

struct Calls {
    std::vector<std::string> log;
    static void main(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("main"); }
    static void drop(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("drop"); }
};

TEST_F(SplitButtonTest, PointerStatesTooltipsAndCallbacks)
{
    Calls calls;
    SplitButton* b = make(SplitButton::Horizontal, Image | Caption | Arrow, true);
    b->tooltip("Основная");
    b->dropDownTooltip("Список", true);
    b->callback(&Calls::main, &calls);
    b->dropDownCallback(&Calls::drop, &calls);
    b->when(FL_WHEN_RELEASE);
    settle();
    const int imageX = 5, textX = b->textBox().left + 3, arrowX = b->arrowBox().left + 3;

    struct Row {
        int event;
        int x;
        SplitButton::State state;
        const char* tooltip;
    } rows[] = {
        {FL_MOVE, imageX, SplitButton::MainHover, "Основная"},
        {FL_MOVE, textX, SplitButton::DropHover, "Список"},
        {FL_MOVE, arrowX, SplitButton::DropHover, "Список"},
        {FL_MOVE, imageX, SplitButton::MainHover, "Основная"},
        {FL_PUSH, imageX, SplitButton::MainPushed, "Основная"},
        // The release calls back and idles; the pointer still over the part
        // lights it again.
        {FL_RELEASE, imageX, SplitButton::MainHover, "Основная"},
        {FL_PUSH, arrowX, SplitButton::DropPushed, "Список"},
        {FL_RELEASE, arrowX, SplitButton::DropHover, "Список"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.event) + " at " + std::to_string(r.x));
        mouse(r.event, b->x() + r.x, b->y() + 5);
        EXPECT_EQ(b->state(), r.state);
        EXPECT_STREQ(b->actualTooltip(), r.tooltip);
    }
    EXPECT_EQ(calls.log, (std::vector<std::string>{"main", "drop"}));
    mouse(FL_MOVE, b->x() + 3, b->y() + 3);
    EXPECT_TRUE(b->drawEdges());
    mouse(FL_MOVE, b->x() - 30, b->y() - 30);
    EXPECT_EQ(b->state(), SplitButton::Idle);
    EXPECT_FALSE(b->drawEdges());
}

TEST_F(SplitButtonTest, ToggleThroughItsTogglePartOnly)
{
    Calls calls;
    SplitButton* b = make(SplitButton::Horizontal, Image | Caption | Arrow, true);
    b->type(FL_TOGGLE_BUTTON);
    b->callback(&Calls::main, &calls);
    b->dropDownCallback(&Calls::drop, &calls);
    b->when(FL_WHEN_RELEASE);
    settle();
    auto click = [&](int x) {
        mouse(FL_PUSH, b->x() + x, b->y() + 5);
        mouse(FL_RELEASE, b->x() + x, b->y() + 5);
    };
    const int arrowX = b->arrowBox().left + 3;
    EXPECT_EQ(b->necessaryForToggleButtonPart(), SplitButton::MainPushed);
    click(arrowX);
    EXPECT_EQ(b->value(), 0) << "the drop-down part does not toggle";
    click(5);
    EXPECT_EQ(b->value(), 1);
    EXPECT_EQ(b->actualState(), SplitButton::MainPushed) << "an idle toggled button shows its part pushed";
    mouse(FL_MOVE, b->x() + arrowX, b->y() + 5);
    EXPECT_EQ(b->actualState(), SplitButton::State(SplitButton::DropHover | SplitButton::MainPushed));

    b->necessaryForToggleButtonPart(SplitButton::DropPushed);
    EXPECT_EQ(b->flags() & (SplitButton::ToggleMain | SplitButton::ToggleDrop), SplitButton::ToggleDrop);
    click(5);
    EXPECT_EQ(b->value(), 1) << "now the main part does not toggle";
    click(arrowX);
    EXPECT_EQ(b->value(), 0);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"drop", "main", "main", "drop"}));

    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { b->necessaryForToggleButtonPart(SplitButton::MainHover); })
                  .rfind("Something else was intended in ", 0),
              0u);
}

TEST_F(SplitButtonTest, MonolithLightsUpAsAWhole)
{
    Calls calls;
    SplitButton* b = make(SplitButton::Horizontal, Image | Caption, true);
    b->tooltip("Кнопка");
    b->callback(&Calls::main, &calls);
    b->when(FL_WHEN_RELEASE);
    settle();
    EXPECT_TRUE(b->monolithButton());
    mouse(FL_MOVE, b->x() + b->textBox().left + 3, b->y() + 5);
    EXPECT_EQ(b->state(), SplitButton::DropHover);
    EXPECT_STREQ(b->actualTooltip(), "Кнопка") << "a monolith has one tooltip";
    mouse(FL_PUSH, b->x() + b->textBox().left + 3, b->y() + 5);
    mouse(FL_RELEASE, b->x() + b->textBox().left + 3, b->y() + 5);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"main"}));
    EXPECT_EQ(b->necessaryForToggleButtonPart(), SplitButton::MainPushed);
    EXPECT_TRUE(b->togglePartPushed());
    EXPECT_EQ(vuro_test::assertText([&] { b->necessaryForToggleButtonPart(SplitButton::MainPushed); }),
              "ASSERT: !monolithButton()");
}

TEST_F(SplitButtonTest, IconToneFollowsTheMainPart)
{
    Calls calls;
    SplitButton* split = make(SplitButton::Horizontal, Image | Caption | Arrow, true);
    split->dropDownCallback(&Calls::drop, &calls);
    SplitButton* mono = make(SplitButton::Horizontal, Image | Caption | Arrow, true);
    mono->position(100, 200);
    gui::ButtonStyle style;
    style.flags |= gui::ButtonStyle::SvgIcon;
    style.svgColors[0] = 0x11223300;
    style.svgColors[1] = unsigned(-225);
    style.svgColors[2] = 0x44556600;
    settle();
    enum Where { OnImage, OnArrow, Away };
    struct Row {
        int event;
        Where where;
        int splitTone, monoTone;
    } rows[] = {
        {FL_MOVE, OnImage, 103, 103}, {FL_PUSH, OnImage, 235, 235}, {FL_RELEASE, Away, 76, 76},
        {FL_MOVE, OnArrow, 76, 103},  {FL_PUSH, OnArrow, 76, 235},  {FL_RELEASE, Away, 76, 76},
    };
    // One button at a time: a press belongs to the button that took it.
    for (SplitButton* b : {split, mono})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.event) + " where " + std::to_string(r.where));
            const int x = r.where == OnImage ? b->x() + 3 : r.where == OnArrow ? b->x() + b->w() - 3 : 5;
            mouse(r.event, x, b->y() + 5);
            const SvgParameters p = b->iconParameters(style);
            EXPECT_EQ(int(p.state), b == split ? r.splitTone : r.monoTone) << (b == split ? "split" : "monolith");
            EXPECT_EQ(int(p.set), 0x05) << "only the colours that are set";
            EXPECT_EQ(p.color, 0x11223300u);
            EXPECT_EQ(p.push_color, 0x44556600u);
        }
}

TEST(ResultUndefined, NamesTheSignatureAndThePlace)
{
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([] { gui::resultUndefined("/x/src/a.cpp", 7, "int f()"); }),
              "Result undefined in int f() at src/a.cpp:7");
}

// --- Ribbon lines and groups

class Line : public gui::RibbonLine {
public:
    Line() : gui::RibbonLine(nullptr, gui::ws0x0) {}
    bool allObjectsSameHeight() const override { return same; }
    int currentHorizontalOffset() const override { return offset; }
    bool same = false;
    int offset = 0;
};

TEST_F(SplitButtonTest, RibbonLineLaysOutLeftToRight)
{
    struct Row {
        const char* name;
        int offset;
        bool same;
        bool hideMiddle;
        std::vector<int> xs;
        std::vector<int> hs;
        int lineW, lineH;
    } rows[] = {
        {"plain", 0, false, false, {10, 45, 100}, {20, 30, 10}, 115, 30},
        {"scrolled", 7, false, false, {3, 38, 93}, {20, 30, 10}, 115, 30},
        {"same height", 0, true, false, {10, 45, 100}, {30, 30, 30}, 115, 30},
        {"hidden middle takes no room", 0, false, true, {10, 0, 45}, {20, 30, 10}, 60, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Line line;
        line.resize(10, 50, 40, 0);
        line.offset = r.offset;
        line.same = r.same;
        const int widths[] = {30, 50, 20};
        const int heights[] = {20, 30, 10};
        std::vector<gui::Delimiter*> kids;
        for (int i = 0; i < 3; ++i) {
            auto* d = new gui::Delimiter;
            d->resize(0, 0, widths[i], heights[i]);
            line.add(d);
            kids.push_back(d);
        }
        if (r.hideMiddle)
            kids[1]->hide();
        line.relayout();
        line.layout();
        for (int i = 0; i < 3; ++i) {
            if (!kids[i]->visible())
                continue;
            EXPECT_EQ(kids[i]->x(), r.xs[i]) << i;
            EXPECT_EQ(kids[i]->y(), 50);
            EXPECT_EQ(kids[i]->h(), r.hs[i]) << i;
        }
        EXPECT_EQ(line.w(), r.lineW);
        EXPECT_EQ(line.h(), r.lineH);
    }
    Line empty;
    empty.resize(0, 0, 10, 10);
    auto* d = new gui::Delimiter;
    d->hide();
    empty.add(d);
    empty.relayout();
    empty.layout();
    EXPECT_EQ(empty.h(), 0) << "no visible child: no height";
}

class Inner : public gui::RibbonGroup::InternalGroup {
public:
    Inner() : InternalGroup(nullptr, gui::ws0x0) {}
    void addWidgetToGroup(adt::UniquePtr<Fl_Widget> w) override { add(w.release()); }
    adt::UniquePtr<gui::Layout> newLayout(adt::UniquePtr<gui::Layout> layout) override
    {
        ++layouts;
        return layout;
    }
    int layouts = 0;
};

class Ribbon : public gui::RibbonGroup {
public:
    Ribbon() : RibbonGroup(nullptr, gui::ws0x0)
    {
        inner = new Inner;
        add(inner);
        minimized = new gui::Delimiter;
        add(minimized);
    }
    int groupNameMargin() const override { return 0; }
    void groupNameMargin(int) override {}
    int groupContentTopMargin() const override { return 0; }
    void groupContentTopMargin(int) override {}
    InternalGroup* internalGroup() override { return inner; }
    const InternalGroup* internalGroup() const override { return inner; }
    MinimizedState minimizedState() override { return state; }
    void onMinimizedButtonClick() override {}
    Fl_Widget* minimizedGroupWidget() override { return minimized; }
    void layoutMinimized() override { ++minimizedLayouts; }

    Inner* inner;
    Fl_Widget* minimized;
    MinimizedState state = Normal;
    int minimizedLayouts = 0;
};

TEST_F(SplitButtonTest, RibbonGroupLayoutByMinimizedState)
{
    Ribbon group;
    group.resize(0, 0, 10, 10);
    group.inner->resize(0, 0, 80, 40);
    group.inner->hide();
    group.state = gui::RibbonGroup::Minimized;
    group.relayout();
    group.layout();
    EXPECT_EQ(group.minimizedLayouts, 1);
    EXPECT_FALSE(group.inner->visible()) << "the concrete ribbon handles its minimized look";
    EXPECT_TRUE(group.minimized->visible());

    group.state = gui::RibbonGroup::Normal;
    group.relayout();
    group.layout();
    EXPECT_TRUE(group.inner->visible());
    EXPECT_FALSE(group.minimized->visible());
    EXPECT_EQ(group.w(), 80);
    EXPECT_EQ(group.h(), 40);

    group.newLayout(adt::UniquePtr<gui::Layout>());
    EXPECT_EQ(group.inner->layouts, 1);
}

} // namespace
} // namespace menus_test
