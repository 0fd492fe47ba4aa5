// The shared tab line layouts on plain slots, as tables: wrapped lines
// (wrapping, justification, the active line, line height, tabs above and
// below), the scrolling line (the scroll buttons' hysteresis, clipped and
// pushed-out tabs, the tabs before the start), the slide line, the header
// bottom line, the tab size and the drag displacement. Rows run for both
// tab set families where they agree and per family where they differ.
#include "thinclient/gui/single_tabs/gui_tab_line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gui::TabSlot;

struct Family {
    const char* name;
    const gui::TabLineRules& rules;
};

std::vector<Family> bothFamilies()
{
    return {{"tabs", gui::tabsLineRules()}, {"single", gui::singleTabsLineRules()}};
}

std::vector<TabSlot> tabs(std::initializer_list<int> widths, int h = 20)
{
    std::vector<TabSlot> out;
    for (int w : widths) {
        TabSlot s;
        s.w = w;
        s.h = h;
        out.push_back(s);
    }
    return out;
}

// "x,y wxh" of every slot, hidden ones too.
std::string geometry(const std::vector<TabSlot>& slots)
{
    std::string out;
    for (const TabSlot& s : slots) {
        if (!out.empty())
            out += " | ";
        out += std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
    }
    return out;
}

std::string linesText(const gui::TabLines& lines)
{
    std::string out;
    for (const std::vector<int>& line : lines) {
        out += "[";
        for (size_t i = 0; i < line.size(); ++i)
            out += (i ? " " : "") + std::to_string(line[i]);
        out += "]";
    }
    return out;
}

// Wrapped lines -----------------------------------------------------------------

struct MultiRow {
    const char* name;
    std::vector<int> widths;
    std::vector<int> heights;  // empty: all 20
    int active;                // -1: none
    int hidden;                // -1: none
    bool fixedOrder;
    bool top;
    const char* lines;
    int lineHeight;
    const char* geometry;
};

void runMulti(const MultiRow& r, const gui::TabLineRules& rules)
{
    SCOPED_TRACE(r.name);
    std::vector<TabSlot> slots;
    for (size_t i = 0; i < r.widths.size(); ++i) {
        TabSlot s;
        s.w = r.widths[i];
        s.h = r.heights.empty() ? 20 : r.heights[i];
        s.active = int(i) == r.active;
        s.visible = int(i) != r.hidden;
        slots.push_back(s);
    }
    gui::TabLines lines;
    const int h = gui::multiLineArrange(slots, 100, r.fixedOrder, rules, lines);
    EXPECT_EQ(linesText(lines), r.lines);
    EXPECT_EQ(h, r.lineHeight);
    // The client rectangle as the tab line has it after its top margin.
    const int ch = h * int(lines.size());
    gui::multiLinePlace(slots, lines, h, 0, 0, ch, r.top);
    EXPECT_EQ(geometry(slots), r.geometry);
}

TEST(TabLineLayout, WrappedLinesWhereBothFamiliesAgree)
{
    const MultiRow rows[] = {
        {"one line keeps the natural widths", {30, 30, 30}, {}, 0, -1, false, true, "[0 1 2]", 21,
         "0,0 30x20 | 31,0 30x20 | 62,0 30x20"},
        // 40 + 40 fit, the third wraps; the line filled last lies next to the
        // pages; each justified line ends one pixel short of 100.
        {"two lines, justified", {40, 40, 40}, {}, -1, -1, false, true, "[2][0 1]", 21,
         "0,0 49x20 | 50,0 49x20 | 0,21 99x20"},
        {"the active line moves next to the pages", {40, 40, 40}, {}, 0, -1, false, true, "[0 1][2]", 21,
         "0,21 49x20 | 50,21 49x20 | 0,0 99x20"},
        {"a fixed line order keeps it", {40, 40, 40}, {}, 0, -1, true, true, "[2][0 1]", 21,
         "0,0 49x20 | 50,0 49x20 | 0,21 99x20"},
        {"tabs below: line 0 on top, next ones below", {40, 40, 40}, {}, -1, -1, false, false, "[2][0 1]", 21,
         "0,21 49x20 | 50,21 49x20 | 0,0 99x20"},
        {"a tab wider than the line stays alone in it", {150, 30}, {}, -1, -1, false, true, "[1][0]", 21,
         "0,0 99x20 | 0,21 99x20"},
        {"heights 24 and 24: rows 25 apart, tabs 24 high", {60, 60}, {24, 24}, -1, -1, false, true, "[1][0]", 25,
         "0,0 99x24 | 0,25 99x24"},
    };
    for (const Family& f : bothFamilies()) {
        SCOPED_TRACE(f.name);
        for (const MultiRow& r : rows)
            runMulti(r, f.rules);
    }
}

TEST(TabLineLayout, WrappedLinesWhereTheFamiliesDiffer)
{
    // The extra per button is rounded for the general tab set (20 / 3 -> 7,
    // the last takes -1) and truncated for the single-line one (6, the last
    // takes +2).
    runMulti({"rounded extra", {20, 30, 30, 30}, {}, -1, -1, false, true, "[3][0 1 2]", 21,
              "0,0 26x20 | 27,0 36x20 | 64,0 35x20 | 0,21 99x20"},
             gui::tabsLineRules());
    runMulti({"truncated extra", {20, 30, 30, 30}, {}, -1, -1, false, true, "[3][0 1 2]", 21,
              "0,0 25x20 | 26,0 35x20 | 62,0 37x20 | 0,21 99x20"},
             gui::singleTabsLineRules());
    // Line height: the general set grows it only past a child's height as it
    // goes (24 then 25 -> 25), the single set takes the tallest + 1.
    runMulti({"stepwise height", {30, 30}, {24, 25}, -1, -1, false, true, "[0 1]", 25, "0,0 30x24 | 31,0 30x24"},
             gui::tabsLineRules());
    runMulti({"tallest + 1", {30, 30}, {24, 25}, -1, -1, false, true, "[0 1]", 26, "0,0 30x25 | 31,0 30x25"},
             gui::singleTabsLineRules());
    // A hidden tab: out of the lines and unsized for the general set, kept
    // in the line and counted in the wrapping for the single-line set.
    runMulti({"hidden left out", {40, 40, 40}, {}, -1, 1, false, true, "[0 2]", 21,
              "0,0 40x20 | 0,0 40x20 | 41,0 40x20"},
             gui::tabsLineRules());
    runMulti({"hidden counted", {40, 40, 40}, {}, -1, 1, false, true, "[2][0 1]", 21,
              "0,0 59x20 | 0,0 40x20 | 0,21 99x20"},
             gui::singleTabsLineRules());
}

// The scrolling line ------------------------------------------------------------

// Children: forward (0), back (1), then the tabs; the navigation buttons
// start hidden or shown.
std::vector<TabSlot> scrollLine(std::initializer_list<int> widths, bool naviShown, int hidden = -1)
{
    std::vector<TabSlot> slots = tabs({17, 17});
    for (TabSlot& s : slots) {
        s.tab = false;
        s.h = 17;
        s.visible = naviShown;
    }
    for (int w : widths) {
        TabSlot s;
        s.w = w;
        s.h = 20;
        slots.push_back(s);
    }
    if (hidden >= 0)
        slots[size_t(hidden)].visible = false;
    return slots;
}

gui::ScrollLineInput scrollInput(int anchor, int cw = 200)
{
    gui::ScrollLineInput in;
    in.cw = cw;
    in.lineHeight = 20;
    in.first = 2;
    in.anchor = anchor;
    in.forwardIndex = 0;
    in.backIndex = 1;
    return in;
}

// Activating a tab of the scrolling line: the anchor moves so that it comes
// into view, by one when it is the last shown one.
TEST(TabLineLayout, TheAnchorBringsTheActivatedTabIntoView)
{
    struct Row {
        int index, anchor, lastShown, expected;
    } rows[] = {
        {2, 4, 7, 2},  // left of the view: it starts the view
        {5, 4, 7, 4},  // in view
        {7, 4, 7, 5},  // the last shown, maybe cut: one step on
        {4, 4, 4, 4},  // the last shown and the anchor at once
        {9, 4, 7, 7},  // right of the view: the last shown starts it
    };
    for (const Row& r : rows)
        EXPECT_EQ(gui::anchorShowing(r.index, r.anchor, r.lastShown), r.expected) << r.index;
}

TEST(TabLineLayout, ScrollButtonsAppearPast34PixelsAndGoOnlyWhenTheTabsFit)
{
    struct Row {
        int tabsWidth;
        bool shownBefore;
        bool shownAfter;
    } rows[] = {
        {220, false, false}, // 34 over the width is not yet past it
        {235, false, true},  {220, true, true}, {201, true, true},
        {200, true, false}, // fits: they go
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.tabsWidth) + (r.shownBefore ? " shown" : " hidden"));
        std::vector<TabSlot> slots = scrollLine({r.tabsWidth - 100, 100}, r.shownBefore);
        const gui::ScrollLineResult res = gui::scrollableArrange(slots, scrollInput(2), gui::tabsLineRules());
        EXPECT_EQ(res.scrollButtonsShown, r.shownAfter);
        EXPECT_EQ(slots[0].visible, r.shownAfter);
        EXPECT_EQ(slots[1].visible, r.shownAfter);
    }
    // The single-line set has no such margin: hidden buttons come back as
    // soon as the tabs are wider than the line.
    std::vector<TabSlot> slots = scrollLine({120, 100}, false);
    EXPECT_TRUE(gui::scrollableArrange(slots, scrollInput(2), gui::singleTabsLineRules()).scrollButtonsShown);
}

struct ScrollRow {
    const char* name;
    std::vector<int> widths;
    int hidden;
    int anchor;
    const char* tabsGeometry;
    int lastShown;
    int clipped;    // child index, -1 none
    int nextHidden; // child index, -1 none
};

void runScroll(const ScrollRow& r, const gui::TabLineRules& rules)
{
    SCOPED_TRACE(r.name);
    std::vector<TabSlot> slots = scrollLine({}, true);
    for (int w : r.widths) {
        TabSlot s;
        s.w = w;
        s.h = 20;
        slots.push_back(s);
    }
    if (r.hidden >= 0)
        slots[size_t(r.hidden)].visible = false;
    const gui::ScrollLineResult res = gui::scrollableArrange(slots, scrollInput(r.anchor), rules);
    ASSERT_TRUE(res.scrollButtonsShown);
    // Back at 200 - 34, forward right of it.
    EXPECT_EQ(slots[1].x, 166);
    EXPECT_EQ(slots[0].x, 183);
    std::vector<TabSlot> tabSlots(slots.begin() + 2, slots.end());
    EXPECT_EQ(geometry(tabSlots), r.tabsGeometry);
    EXPECT_EQ(res.lastShown, r.lastShown);
    for (int i = 2; i < int(slots.size()); ++i) {
        EXPECT_EQ(slots[size_t(i)].clipped, i == r.clipped) << i;
        EXPECT_EQ(slots[size_t(i)].nextHidden, i == r.nextHidden) << i;
    }
}

TEST(TabLineLayout, ScrollingLineWhereBothFamiliesAgree)
{
    // Room for tabs: 200 - 34 = 166; a tab ending within 13 of it overflows.
    const ScrollRow rows[] = {
        {"pushed out with 22 pixels left", {48, 48, 48, 48, 48}, -1, 2,
         "0,0 48x20 | 48,0 48x20 | 96,0 48x20 | 200,0 48x20 | 200,0 48x20", 4, -1, 6},
        {"narrowed to the room less 14 with 46 left", {40, 40, 40, 40, 60}, -1, 2,
         "0,0 40x20 | 40,0 40x20 | 80,0 40x20 | 120,0 32x20 | 200,0 60x20", 5, 5, 6},
    };
    for (const Family& f : bothFamilies()) {
        SCOPED_TRACE(f.name);
        for (const ScrollRow& r : rows)
            runScroll(r, f.rules);
    }
}

TEST(TabLineLayout, ScrollingLineWhereTheFamiliesDiffer)
{
    // After an overflow the general set runs the rest on from the right edge,
    // the single-line set stacks them there.
    runScroll({"run on", {48, 48, 48, 48, 48, 48}, -1, 2,
               "0,0 48x20 | 48,0 48x20 | 96,0 48x20 | 200,0 48x20 | 200,0 48x20 | 248,0 48x20", 4, -1, 6},
              gui::tabsLineRules());
    runScroll({"stacked", {48, 48, 48, 48, 48, 48}, -1, 2,
               "0,0 48x20 | 48,0 48x20 | 96,0 48x20 | 200,0 48x20 | 200,0 48x20 | 200,0 48x20", 4, -1, 6},
              gui::singleTabsLineRules());
    // The anchor on the last tab: the start is the first tab from which the
    // widths up to the anchor fit in 152. The tabs before it lie left of the
    // line, all at one x for the general set, side by side for the other.
    runScroll({"one x before the start", {48, 48, 48, 48, 48}, -1, 6,
               "-96,0 48x20 | -96,0 48x20 | 0,0 48x20 | 48,0 48x20 | 96,0 48x20", 6, -1, -1},
              gui::tabsLineRules());
    runScroll({"side by side before the start", {48, 48, 48, 48, 48}, -1, 6,
               "-96,0 48x20 | -48,0 48x20 | 0,0 48x20 | 48,0 48x20 | 96,0 48x20", 6, -1, -1},
              gui::singleTabsLineRules());
    // A hidden tab counts in the start's sums only for the general set.
    runScroll({"hidden counted", {48, 48, 48, 48, 48, 48}, 5, 7,
               "-144,0 48x20 | -144,0 48x20 | -144,0 48x20 | 0,0 48x20 | 0,0 48x20 | 48,0 48x20", 7, -1, -1},
              gui::tabsLineRules());
    runScroll({"hidden skipped", {48, 48, 48, 48, 48, 48}, 5, 7,
               "-96,0 48x20 | -48,0 48x20 | 0,0 48x20 | 0,0 48x20 | 48,0 48x20 | 96,0 48x20", 7, -1, -1},
              gui::singleTabsLineRules());
}

TEST(TabLineLayout, TheStartOfALongLineIsFoundWithRunningSums)
{
    // 1,000 tabs of 10 and the anchor on the last: 15 of them fit in 152.
    std::vector<TabSlot> slots = scrollLine({}, true);
    for (int i = 0; i < 1000; ++i)
        slots.push_back(tabs({10}).front());
    const int last = int(slots.size()) - 1;
    const gui::ScrollLineResult res = gui::scrollableArrange(slots, scrollInput(last), gui::tabsLineRules());
    EXPECT_EQ(res.lastShown, last);
    EXPECT_EQ(slots[size_t(last - 14)].x, 0) << "the first tab shown";
    EXPECT_EQ(slots[size_t(last)].x, 140);
    EXPECT_LT(slots[size_t(last - 15)].x, 0);
}

TEST(TabLineLayout, TheDropDownTakesTheRightEndAndTheAnchorIsKeptInRange)
{
    // Children: drop-down, forward, back, tabs.
    std::vector<TabSlot> slots = tabs({17, 17, 17, 60, 60, 60, 60});
    for (int i = 0; i < 3; ++i)
        slots[size_t(i)].tab = false;
    gui::ScrollLineInput in = scrollInput(99);
    in.first = 3;
    in.dropDownIndex = 0;
    in.forwardIndex = 1;
    in.backIndex = 2;
    const gui::ScrollLineResult res = gui::scrollableArrange(slots, in, gui::tabsLineRules());
    EXPECT_EQ(res.anchor, 6);
    EXPECT_EQ(slots[0].x, 183);
    EXPECT_EQ(slots[1].x, 166);
    EXPECT_EQ(slots[2].x, 149);
    // Room 149, limit 135: the last two tabs fit.
    EXPECT_EQ(slots[5].x, 0);
    EXPECT_EQ(slots[6].x, 60);
}

// The slide line ----------------------------------------------------------------

TEST(TabLineLayout, SlideLineCutsTheLastTabAndPutsTheRestOffScreen)
{
    struct Row {
        int cw;
        int anchor;
        const char* geometry;
        int lastShown;
    } rows[] = {
        {100, 0, "0,0 48x20 | 48,0 48x20 | -48,-20 48x20", 3},
        {110, 0, "0,0 48x20 | 48,0 48x20 | 96,0 14x20", 4},
        {100, 3, "-48,-20 48x20 | 0,0 48x20 | 48,0 48x20", 4},
        {200, 9, "-48,-20 48x20 | -48,-20 48x20 | -48,-20 48x20", 9},
    };
    for (const Family& f : bothFamilies()) {
        SCOPED_TRACE(f.name);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.geometry);
            std::vector<TabSlot> slots = scrollLine({48, 48, 48}, true);
            gui::ScrollLineInput in = scrollInput(r.anchor, r.cw);
            const gui::ScrollLineResult res = gui::slideArrange(slots, in);
            EXPECT_FALSE(slots[0].visible);
            EXPECT_FALSE(slots[1].visible);
            EXPECT_EQ(geometry(std::vector<TabSlot>(slots.begin() + 2, slots.end())), r.geometry);
            EXPECT_EQ(res.lastShown, r.lastShown);
            EXPECT_EQ(res.anchor, std::max(2, r.anchor));
        }
    }
}

// The header bottom line --------------------------------------------------------

std::string shapeText(const gui::HeaderLineShape& s)
{
    std::string out;
    for (int i = 0; i < s.count; ++i)
        out += "(" + std::to_string(s.segments[i].x) + " " + std::to_string(s.segments[i].w) + ")";
    if (s.indicator)
        out += " indicator " + std::to_string(s.indicatorRect.x) + " " + std::to_string(s.indicatorRect.w) + " y" +
               std::to_string(s.indicatorRect.y) + " h" + std::to_string(s.indicatorRect.h);
    return out;
}

TEST(TabLineLayout, HeaderBottomLineHasAGapUnderTheActiveTab)
{
    struct Row {
        const char* name;
        int ax;
        int aw;
        bool shown;
        bool flat;
        bool noSegments;
        int width;
        const char* shape;
    } rows[] = {
        {"gap", 50, 40, true, false, false, 1, "(0 50)(90 110)"},
        {"at the left end", 0, 40, true, false, false, 1, "(40 160)"},
        {"ending within 9 of the left", -35, 40, true, false, false, 1, "(1 199)"},
        {"past the right end", 180, 40, true, false, false, 1, "(1 199)"},
        {"hidden", 50, 40, false, false, false, 1, "(1 199)"},
        {"flat", 50, 40, true, true, false, 1, "(1 199)"},
        {"segments left out by the style", 50, 40, true, false, true, 1, ""},
        {"no width", 50, 40, true, false, false, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::HeaderLineInput in;
        in.x = 0;
        in.w = 200;
        in.y0 = 19;
        in.width = r.width;
        in.active = gui::TabRect{r.ax, 0, r.aw, 20};
        in.activeShown = r.shown;
        in.activeFlat = r.flat;
        in.noSegments = r.noSegments;
        EXPECT_EQ(shapeText(gui::headerLineShape(in)), r.shape);
    }
}

TEST(TabLineLayout, TheSlideIndicatorFollowsTheSwipe)
{
    struct Row {
        const char* name;
        double toPrev;
        double toNext;
        const char* shape;
    } rows[] = {
        {"at rest", 0, 0, "(0 50)(89 111) indicator 50 40 y16 h4"},
        {"half way back", 0.5, 0, "(0 30)(69 131) indicator 30 40 y16 h4"},
        {"half way on", 0, 0.5, "(0 70)(109 91) indicator 70 40 y16 h4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::HeaderLineInput in;
        in.w = 200;
        in.y0 = 19;
        in.width = 1;
        in.slide = true;
        in.active = gui::TabRect{50, 0, 40, 20};
        in.hasPrev = true;
        in.prev = gui::TabRect{10, 0, 40, 20};
        in.hasNext = true;
        in.next = gui::TabRect{90, 0, 40, 20};
        in.toPrev = r.toPrev;
        in.toNext = r.toNext;
        EXPECT_EQ(shapeText(gui::headerLineShape(in)), r.shape);
    }
}

// Tab size and drag ---------------------------------------------------------------

TEST(TabLineLayout, TabSizeFromTheCaptionAndTheStyle)
{
    struct Row {
        const char* name;
        int text;
        bool icon;
        int extra;
        int pad;
        int currentH;
        int tabsW, tabsH, singleW, singleH;
    } rows[] = {
        {"text 50 on a 26 high button", 50, false, 26, 0, 26, 76, 26, 76, 26},
        {"a new button adds a height of 0", 50, false, 0, 0, 0, 50, 22, 50, 22},
        {"icon", 50, true, 26, 0, 26, 92, 26, 92, 26},
        {"at least 16 of content", 0, false, 0, 0, 0, 16, 22, 16, 22},
        {"negative paddings", 50, false, 0, -3, 0, 50, 22, 44, 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::TabButtonMetrics m;
        m.textWidth = r.text;
        m.fontHeight = 16;
        m.icon = r.icon;
        m.extra = r.extra;
        m.vertFrame = 6;
        m.paddingLeft = m.paddingRight = m.paddingTop = m.paddingBottom = r.pad;
        m.currentHeight = r.currentH;
        int w = 0, h = 0;
        gui::tabButtonSize(m, gui::tabsLineRules(), w, h);
        EXPECT_EQ(w, r.tabsW);
        EXPECT_EQ(h, r.tabsH);
        gui::tabButtonSize(m, gui::singleTabsLineRules(), w, h);
        EXPECT_EQ(w, r.singleW);
        EXPECT_EQ(h, r.singleH);
    }
}

TEST(TabLineLayout, DefaultLookStateBits)
{
    EXPECT_EQ(gui::tabButtonState(true, true, false, false), 26u);
    EXPECT_EQ(gui::tabButtonState(true, false, true, true), 18u);
    EXPECT_EQ(gui::tabButtonState(false, true, false, false), 9u);
    EXPECT_EQ(gui::tabButtonState(false, true, true, true), 29u);
    EXPECT_EQ(gui::tabButtonState(false, false, false, true), 17u);
    EXPECT_EQ(gui::tabButtonState(false, false, true, false), 5u);
}

TEST(TabLineLayout, ADraggedTabPushesItsNeighbourPastItsReach)
{
    // Three tabs of 40 side by side; the middle one is dragged from 40.
    struct Row {
        const char* name;
        double reach;
        int x;
        int displaced;
        int neighbourX;
        int homeX;
    } rows[] = {
        {"left, 70 %: not yet at 28 moved", 0.7, 12, -1, 0, 40},
        {"left, 70 %: past it at 29", 0.7, 11, 0, 40, 0},
        {"right, 70 %: past 30 % at 13", 0.7, 53, 2, 40, 80},
        {"right, 70 %: not at 12", 0.7, 52, -1, 80, 40},
        {"left, 40 %: past 60 % at 25", 0.4, 15, 0, 40, 0},
        {"right, 40 %: past 60 % at 25", 0.4, 65, 2, 40, 80},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<TabSlot> slots = tabs({40, 40, 40});
        for (int i = 0; i < 3; ++i)
            slots[size_t(i)].x = 40 * i;
        slots[1].x = r.x;
        gui::TabLineRules rules = gui::tabsLineRules();
        rules.dragReach = r.reach;
        int homeX = 40;
        const int d = gui::displacedTab(slots, 1, r.x, homeX, rules);
        EXPECT_EQ(d, r.displaced);
        EXPECT_EQ(homeX, r.homeX);
        if (d >= 0) {
            EXPECT_EQ(slots[size_t(d)].x, r.neighbourX);
        }
    }
    // A fixed neighbour is never pushed; a hidden one only by the single set.
    std::vector<TabSlot> slots = tabs({40, 40, 40});
    for (int i = 0; i < 3; ++i)
        slots[size_t(i)].x = 40 * i;
    slots[0].fixed = true;
    int homeX = 40;
    EXPECT_EQ(gui::displacedTab(slots, 1, 5, homeX, gui::tabsLineRules()), -1);
    slots[0].fixed = false;
    slots[0].visible = false;
    EXPECT_EQ(gui::displacedTab(slots, 1, 5, homeX, gui::tabsLineRules()), -1);
    EXPECT_EQ(gui::displacedTab(slots, 1, 5, homeX, gui::singleTabsLineRules()), 0);
}

} // namespace
