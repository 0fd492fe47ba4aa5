// What both tab sets share of their tab lines: the three line layouts
// (wrapped lines, one scrolling line, the slide line), the header bottom
// line with the swipe indicator, the navigation buttons' face, the tab
// button's size, its default-look state bits and the neighbour a dragged
// tab pushes aside. The general tab set (gui::Tabs) and the single-line tab
// set (gui::SingleTabs) grew apart in a few numbers and rules; those come in
// as TabLineRules, one table per family. The layouts work on plain slots so
// that the widgets copy their geometry in and out once per layout.
#pragma once

#include <functional>
#include <vector>

class Fl_Group;
class Fl_Widget;

namespace gui {

class Group;
class PagesStyle;
class Slider;

// Vertical margin 0 when shown, 2 otherwise; noRelayout leaves the line's
// layout marks alone. Nothing for a null line.
void displayTabLineBox(Group* line, bool show, bool noRelayout);

// One child of a tab line as the layouts see it.
struct TabSlot {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool visible = true;
    // A tab button; false for the navigation buttons.
    bool tab = true;
    // Kept at the right end of the scrolling line (single-line tab set only).
    bool pinned = false;
    bool active = false;
    // Never pushed aside by a dragged tab.
    bool fixed = false;
    // Outputs of the scrolling and slide layouts.
    bool clipped = false;
    bool nextHidden = false;
};

// A child's place and visibility into its slot (the rest of the slot reset),
// and back: moved, shown or hidden as the slot says.
void readSlotGeometry(const Fl_Widget& w, TabSlot& s);
void writeSlotGeometry(Fl_Widget& w, const TabSlot& s);

// Where the families differ.
struct TabLineRules {
    // Wrapped lines: the line height grows to a child's height + 1 only when
    // it is below that height (true), or is the tallest child + 1 (false).
    bool lineHeightStepwise;
    // Wrapped lines: hidden children are sized, counted and kept in lines.
    bool wrapHidden;
    // Justification: the extra per button is rounded (true) or truncated.
    bool roundExtra;
    // Scrolling line: the scroll buttons appear once the visible widths less
    // this much per leading navigation slot exceed the client width.
    int naviAllowance;
    // Scrolling line: hidden tabs count in the sums that find the start.
    bool startCountsHidden;
    // Scrolling line: the tabs before the start all lie at one x left of the
    // line (true) or side by side up to its left edge (false).
    bool stackBeforeStart;
    // Scrolling line: tabs after an overflowing one run on from the right
    // edge (true) or all wait at the right edge (false).
    bool runOnAfterOverflow;
    // Scrolling line: the mark and the last shown index go to the child
    // right after the overflowing one (true) or to the next visible tab.
    bool markNextByIndex;
    // Scrolling line: navigation buttons of a line below the pages sit at
    // its bottom (false: at the top inset, as above the pages).
    bool naviAlignBottom;
    // Tab size: negative paddings count as 0.
    bool clampPaddings;
    // Drag: a neighbour is reached at this part of the dragged tab's width.
    double dragReach;
    // Drag: hidden tabs are never pushed aside.
    bool dragVisibleOnly;
    // Slide look, hovered tab: filled white when the style has no header
    // colour (else left unfilled).
    bool slideFillUnset;
    // Slide look, hovered tab without an edge colour: outlined in the
    // darkened background (else the background) when the style has a line
    // colour.
    bool slideOutlineDarkened;
};

// gui::Tabs.
const TabLineRules& tabsLineRules();
// gui::SingleTabs.
const TabLineRules& singleTabsLineRules();

constexpr int tabNaviButtonSize = 17;

using TabLines = std::vector<std::vector<int>>;

// Wrapped lines, first half: line height, sizes, wrapping into lines at
// client width cw, justification of several lines, the active tab's line
// moved next to the pages unless fixedLineOrder. Returns the line height;
// the content height is that times the number of lines.
int multiLineArrange(std::vector<TabSlot>& slots, int cw, bool fixedLineOrder, const TabLineRules& rules,
                     TabLines& lines);
// Wrapped lines, second half: line 0 next to the pages, 1-pixel gaps.
void multiLinePlace(std::vector<TabSlot>& slots, const TabLines& lines, int lineHeight, int cx, int cy, int ch,
                    bool tabsTop);

// The tallest child, 0 at least.
int tabLineHeight(const std::vector<TabSlot>& slots);

struct ScrollLineInput {
    int cx = 0;
    int cy = 0;
    int cw = 0;
    // Top margin above the tabs when they are on top, else 0.
    int yoff = 0;
    int lineHeight = 0;
    // Child index of the first tab button.
    int first = 2;
    int anchor = 0;
    // Child indexes of the navigation buttons, -1 when absent.
    int backIndex = -1;
    int forwardIndex = -1;
    int dropDownIndex = -1;
    // y of navigation buttons aligned at the top; bottom aligned ones sit
    // at naviBottom - their height.
    int naviTop = 0;
    int naviBottom = 0;
    bool tabsTop = true;
    // Tabs keep their places (a drag is running).
    bool frozen = false;
};

struct ScrollLineResult {
    bool scrollButtonsShown = false;
    int anchor = 0;
    int lastShown = -1;
};

// The scrolling line: all slots in one line, the scroll buttons shown or
// hidden, the start found with running sums of the widths.
ScrollLineResult scrollableArrange(std::vector<TabSlot>& slots, const ScrollLineInput& in, const TabLineRules& rules);

// The anchor that brings the child at index into view of a scrolling line
// whose last wholly shown child is lastShown.
int anchorShowing(int index, int anchor, int lastShown);

// The slide line: from the anchor on, cut to the width left; the rest off
// screen. The scroll buttons are hidden.
ScrollLineResult slideArrange(std::vector<TabSlot>& slots, const ScrollLineInput& in);

struct TabRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct HeaderLineInput {
    // The tab line's left x and width; y0 the line's top.
    int x = 0;
    int w = 0;
    int y0 = 0;
    int width = 0;
    // Segments left out (the style's flag).
    bool noSegments = false;
    bool slide = false;
    // The active tab: shown at all, or drawn flat (no gap under it).
    bool activeShown = true;
    bool activeFlat = false;
    TabRect active;
    // Slide only: its neighbours when they are in view, and the swipe's
    // progress towards the previous and the next page.
    bool hasPrev = false;
    TabRect prev;
    bool hasNext = false;
    TabRect next;
    double toPrev = 0;
    double toNext = 0;
};

struct HeaderLineShape {
    TabRect segments[2];
    int count = 0;
    bool indicator = false;
    TabRect indicatorRect;
};

// The header bottom line: a gap under the active tab, or the swipe
// indicator that follows the slide.
HeaderLineShape headerLineShape(const HeaderLineInput& in);

struct TabButtonMetrics {
    int textWidth = 0;
    int fontHeight = 0;
    bool icon = false;
    // Room beside the caption (the button's height).
    int extra = 0;
    int horzFrame = 0;
    int vertFrame = 0;
    int paddingLeft = 0;
    int paddingRight = 0;
    int paddingTop = 0;
    int paddingBottom = 0;
    int currentHeight = 0;
};

// The tab button's natural size from its caption and the style.
void tabButtonSize(const TabButtonMetrics& m, const TabLineRules& rules, int& w, int& h);

// State bits of the default look (PagesStyle::drawPagesTabButton).
unsigned tabButtonState(bool active, bool tabsTop, bool hovered, bool nextToPages);

// Drag: the neighbour the tab at index self, now at x, pushes into the home
// slot; homeX follows. Returns its index, or -1 when none moves.
int displacedTab(std::vector<TabSlot>& slots, int self, int x, int& homeX, const TabLineRules& rules);

// Slide look: a hovered inactive tab's fill and outline (one pixel shorter).
void drawSlideHoverTab(int x, int y, int w, int h, const PagesStyle& s, const TabLineRules& rules);

// The swipe's part of a tab set's events: a push, a release, a drag, and the
// events that stop a swipe, passed on to the group as well. Answers what the
// set answers, or -1 for any other event. resetButtons runs on a push and
// at the end of a swipe.
int tabSetSlideEvent(Fl_Group& set, Slider& slider, int event, const std::function<void()>& resetButtons);

// Face of a navigation button: grey fill and the arrow (1 back, 2 forward,
// 3 up, 4 down).
void drawTabNaviButton(const Fl_Widget& b, bool hover, int direction);

} // namespace gui
