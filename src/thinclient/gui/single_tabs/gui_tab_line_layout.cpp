#include "thinclient/gui/single_tabs/gui_tab_line_layout.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_slider.h"
#include "thinclient/gui/widgets/pages_style.h"

namespace gui {

const TabLineRules& tabsLineRules()
{
    static const TabLineRules r{
        /*lineHeightStepwise*/ true,
        /*wrapHidden*/ false,
        /*roundExtra*/ true,
        /*naviAllowance*/ tabNaviButtonSize,
        /*startCountsHidden*/ true,
        /*stackBeforeStart*/ true,
        /*runOnAfterOverflow*/ true,
        /*markNextByIndex*/ true,
        /*naviAlignBottom*/ false,
        /*clampPaddings*/ true,
        /*dragReach*/ 0.7,
        /*dragVisibleOnly*/ true,
        /*slideFillUnset*/ true,
        /*slideOutlineDarkened*/ true,
    };
    return r;
}

const TabLineRules& singleTabsLineRules()
{
    static const TabLineRules r{
        /*lineHeightStepwise*/ false,
        /*wrapHidden*/ true,
        /*roundExtra*/ false,
        /*naviAllowance*/ 0,
        /*startCountsHidden*/ false,
        /*stackBeforeStart*/ false,
        /*runOnAfterOverflow*/ false,
        /*markNextByIndex*/ false,
        /*naviAlignBottom*/ true,
        /*clampPaddings*/ false,
        /*dragReach*/ 0.4,
        /*dragVisibleOnly*/ false,
        /*slideFillUnset*/ false,
        /*slideOutlineDarkened*/ false,
    };
    return r;
}

void readSlotGeometry(const Fl_Widget& w, TabSlot& s)
{
    s = TabSlot{};
    s.x = w.x();
    s.y = w.y();
    s.w = w.w();
    s.h = w.h();
    s.visible = w.visible() != 0;
}

void writeSlotGeometry(Fl_Widget& w, const TabSlot& s)
{
    w.resize(s.x, s.y, s.w, s.h);
    if (s.visible && !w.visible())
        w.show();
    else if (!s.visible && w.visible())
        w.hide();
}

int anchorShowing(int index, int anchor, int lastShown)
{
    if (index < anchor)
        return index;
    if (index == lastShown && anchor < index)
        return anchor + 1;
    if (index > lastShown)
        return lastShown;
    return anchor;
}

void displayTabLineBox(Group* line, bool show, bool noRelayout)
{
    if (!line)
        return;
    line->inset_y = show ? 0 : 2;
    if (!noRelayout)
        line->relayout();
}

// Wrapped lines ----------------------------------------------------------------

int multiLineArrange(std::vector<TabSlot>& slots, int cw, bool fixedLineOrder, const TabLineRules& rules,
                     TabLines& lines)
{
    int h = 0;
    if (rules.lineHeightStepwise) {
        for (const TabSlot& s : slots)
            if (h < s.h)
                h = s.h + 1;
    } else {
        for (const TabSlot& s : slots)
            h = std::max(h, s.h);
        h += 1;
    }
    for (TabSlot& s : slots)
        if (s.visible || rules.wrapHidden)
            s.h = h - 1;

    lines.assign(1, {});
    int sum = 0;
    for (int i = 0; i < int(slots.size()); ++i) {
        const TabSlot& s = slots[size_t(i)];
        if (!s.visible && !rules.wrapHidden)
            continue;
        if (lines.back().empty() || sum + s.w < cw) {
            sum += s.w;
        } else {
            lines.emplace_back();
            sum = s.w;
        }
        lines.back().push_back(i);
    }

    const int count = int(lines.size());
    if (count > 1) {
        std::reverse(lines.begin(), lines.end());
        for (const std::vector<int>& line : lines) {
            int used = 0;
            int k = 0;
            for (int i : line) {
                const TabSlot& s = slots[size_t(i)];
                if (s.visible || rules.wrapHidden)
                    used += s.w;
                if (s.visible)
                    ++k;
            }
            if (k == 0)
                continue;
            int slack = cw - used;
            const int extra = rules.roundExtra ? (slack * 10 / k + 5) / 10 : slack / k;
            for (int i : line) {
                TabSlot& s = slots[size_t(i)];
                if (!s.visible)
                    continue;
                s.w += extra - 1;
                slack -= extra;
            }
            TabSlot& last = slots[size_t(line.back())];
            if (slack != 0 && last.visible)
                last.w += slack;
        }
    }

    if (!fixedLineOrder) {
        for (int r = 0; r < count; ++r) {
            const bool holdsActive =
                std::any_of(lines[size_t(r)].begin(), lines[size_t(r)].end(),
                            [&](int i) { return slots[size_t(i)].active; });
            if (holdsActive) {
                std::rotate(lines.begin(), lines.begin() + r, lines.begin() + r + 1);
                break;
            }
        }
    }
    return h;
}

void multiLinePlace(std::vector<TabSlot>& slots, const TabLines& lines, int lineHeight, int cx, int cy, int ch,
                    bool tabsTop)
{
    int y = tabsTop ? cy + ch - lineHeight : cy;
    for (const std::vector<int>& line : lines) {
        int x = cx;
        for (int i : line) {
            TabSlot& s = slots[size_t(i)];
            if (!s.visible)
                continue;
            s.x = x;
            s.y = y;
            x += s.w + 1;
        }
        y += tabsTop ? -lineHeight : lineHeight;
    }
}

int tabLineHeight(const std::vector<TabSlot>& slots)
{
    int h = 0;
    for (const TabSlot& s : slots)
        h = std::max(h, s.h);
    return h;
}

// The scrolling line ----------------------------------------------------------

namespace {

void place(TabSlot& s, int x, int y, int h, bool frozen)
{
    if (frozen)
        return;
    s.x = x;
    s.y = y;
    s.h = h;
}

void placeOut(TabSlot& s)
{
    s.x = -s.w;
    s.y = -s.h;
}

int naviY(const TabSlot& s, const ScrollLineInput& in, const TabLineRules& rules)
{
    return in.tabsTop || !rules.naviAlignBottom ? in.naviTop : in.naviBottom - s.h;
}

} // namespace

ScrollLineResult scrollableArrange(std::vector<TabSlot>& slots, const ScrollLineInput& in, const TabLineRules& rules)
{
    const int n = int(slots.size());
    const int F = in.first;
    const int y = in.cy + in.yoff;
    ScrollLineResult res;
    res.lastShown = n - 1;
    res.anchor = std::min(in.anchor, n - 1);

    int sum = 0;
    int pinned = 0;
    int end = n;
    for (const TabSlot& s : slots) {
        if (!s.visible)
            continue;
        if (s.pinned) {
            pinned += s.w;
            --end;
        } else {
            sum += s.w;
        }
    }
    const int room = in.cw - pinned;
    const bool overflow = sum - rules.naviAllowance * F > room;
    const int A = overflow ? room - tabNaviButtonSize * F : room - tabNaviButtonSize * (F - 2);
    for (int i : {in.backIndex, in.forwardIndex})
        if (i >= 0)
            slots[size_t(i)].visible = overflow;
    res.scrollButtonsShown = overflow;

    const int limit = overflow ? A - 14 : A;
    auto counted = [&](int i) {
        const TabSlot& s = slots[size_t(i)];
        return s.visible || rules.startCountsHidden ? s.w : 0;
    };
    // W(s), the widths from s to the anchor, only shrinks as s grows: one
    // total, less each child passed over.
    const int hi = std::min(in.anchor, n - 1);
    int widths = 0;
    for (int i = F; i <= hi; ++i)
        widths += counted(i);
    int start = -1;
    for (int s = F; s < n; ++s) {
        if ((s <= hi ? widths : 0) < limit) {
            start = s;
            break;
        }
        if (s <= hi)
            widths -= counted(s);
    }

    const int rightEnd = in.cx + in.cw;
    if (start < 0) {
        for (int i = F; i < n; ++i)
            place(slots[size_t(i)], in.cx, y, in.lineHeight, in.frozen);
    } else {
        int before = 0;
        for (int i = F; i < start; ++i)
            if (slots[size_t(i)].visible || rules.stackBeforeStart)
                before += slots[size_t(i)].w;
        int xb = in.cx - before;
        for (int i = F; i < start; ++i) {
            TabSlot& s = slots[size_t(i)];
            place(s, xb, y, in.lineHeight, in.frozen);
            if (!rules.stackBeforeStart && s.visible)
                xb += s.w;
        }

        const int stripEnd = in.cx + A;
        int x = in.cx;
        bool overflowed = false;
        bool markNext = false;
        int next = -1;
        for (int i = start; i < end; ++i) {
            TabSlot& s = slots[size_t(i)];
            if (s.tab) {
                s.clipped = false;
                s.nextHidden = false;
            }
            if (!s.visible)
                continue;
            if (markNext && !rules.markNextByIndex) {
                s.nextHidden = s.tab;
                markNext = false;
            }
            if (overflowed && !rules.runOnAfterOverflow) {
                place(s, rightEnd, y, in.lineHeight, in.frozen);
                continue;
            }
            if (!overflowed && (overflow || in.dropDownIndex >= 0) && x + s.w >= stripEnd - 13) {
                const int r = stripEnd - x;
                if (r > 30) {
                    if (!in.frozen) {
                        place(s, x, y, in.lineHeight, false);
                        s.w = r - 14;
                    }
                    s.clipped = true;
                    res.lastShown = i;
                } else {
                    res.lastShown = std::max(in.anchor, i - 1);
                    place(s, rightEnd, y, in.lineHeight, in.frozen);
                }
                x = rightEnd;
                overflowed = true;
                markNext = true;
                next = i + 1;
                continue;
            }
            place(s, x, y, in.lineHeight, in.frozen);
            x += s.w;
        }
        if (rules.markNextByIndex && next >= 0 && next < n) {
            res.lastShown = std::min(res.lastShown, next);
            slots[size_t(next)].nextHidden = slots[size_t(next)].tab;
        }
        if (!overflow)
            for (int i = end; i < n; ++i)
                if (slots[size_t(i)].visible) {
                    place(slots[size_t(i)], x, y, in.lineHeight, in.frozen);
                    x += slots[size_t(i)].w;
                }
    }

    // The navigation buttons from the right end leftward.
    int xr = rightEnd;
    if (in.dropDownIndex >= 0) {
        TabSlot& d = slots[size_t(in.dropDownIndex)];
        if (d.visible) {
            d.x = xr - d.w;
            d.y = naviY(d, in, rules);
        }
        xr -= d.w;
    }
    if (overflow) {
        for (int i : {in.forwardIndex, in.backIndex}) {
            if (i < 0)
                continue;
            TabSlot& b = slots[size_t(i)];
            b.x = xr - b.w;
            b.y = naviY(b, in, rules);
            xr -= b.w;
        }
        for (int i = n - 1; i >= end; --i) {
            TabSlot& s = slots[size_t(i)];
            place(s, xr - s.w, y, in.lineHeight, in.frozen);
            xr -= s.w;
        }
    }
    return res;
}

ScrollLineResult slideArrange(std::vector<TabSlot>& slots, const ScrollLineInput& in)
{
    const int n = int(slots.size());
    const int F = in.first;
    ScrollLineResult res;
    for (int i = F; i < n; ++i)
        if (slots[size_t(i)].tab) {
            slots[size_t(i)].clipped = false;
            slots[size_t(i)].nextHidden = false;
        }
    const int A = in.dropDownIndex >= 0 ? in.cw - tabNaviButtonSize : in.cw;
    for (int i : {in.backIndex, in.forwardIndex})
        if (i >= 0)
            slots[size_t(i)].visible = false;
    res.anchor = std::max(in.anchor, F);
    res.lastShown = res.anchor;
    for (int i = 0; i < std::min(res.anchor, n); ++i)
        if (i != in.dropDownIndex)
            placeOut(slots[size_t(i)]);
    int x = in.cx;
    int used = 0;
    bool done = false;
    for (int i = res.anchor; i < n; ++i) {
        TabSlot& s = slots[size_t(i)];
        if (done) {
            placeOut(s);
            continue;
        }
        int w = s.w;
        if (used + w > A) {
            w = A - used;
            if (w <= 4) {
                done = true;
                placeOut(s);
                continue;
            }
        }
        s.x = x;
        s.y = in.cy + in.yoff;
        s.w = w;
        s.h = in.lineHeight;
        res.lastShown = i;
        x += w;
        used += w;
        if (used >= A)
            done = true;
    }
    if (in.dropDownIndex >= 0) {
        TabSlot& d = slots[size_t(in.dropDownIndex)];
        if (d.visible) {
            d.x = in.cx + in.cw - d.w;
            d.y = in.naviTop;
        }
    }
    return res;
}

// The header bottom line -------------------------------------------------------

HeaderLineShape headerLineShape(const HeaderLineInput& in)
{
    HeaderLineShape out;
    const int left = in.x;
    const int right = in.x + in.w - 1;
    const int bw = in.width;
    auto segment = [&](int x, int w) {
        if (w > 0)
            out.segments[out.count++] = TabRect{x, in.y0, w, bw};
    };
    const TabRect& a = in.active;
    const int aEnd = a.x + a.w;
    if (!in.slide) {
        if (in.noSegments || bw == 0)
            return out;
        if (!in.activeShown || in.activeFlat || aEnd <= left + 9 || aEnd > right) {
            segment(left + 1, right - left);
        } else {
            if (a.x > left)
                segment(left, a.x - left);
            segment(aEnd, right - aEnd + 1);
        }
        return out;
    }
    if (!in.activeShown) {
        if (bw > 0)
            segment(left, in.w);
        return out;
    }
    int L = a.x;
    int R = aEnd;
    if (in.toPrev != 0) {
        const double q = 1 - in.toPrev;
        L = in.hasPrev ? int(q * in.prev.w + in.prev.x) : a.x;
        R = int(q * a.w + a.x + 0.5);
    } else if (in.toNext != 0) {
        L = int(in.toNext * a.w + a.x);
        R = in.hasNext ? int(in.toNext * in.next.w + in.next.x) : aEnd;
    }
    R = std::min(R, right);
    if (!in.noSegments && bw > 0) {
        segment(left, L - left);
        segment(R - 1, right - R + 2);
    }
    out.indicator = true;
    out.indicatorRect = TabRect{L, in.y0 - 3, R - L, bw + 3};
    return out;
}

// Tab buttons -----------------------------------------------------------------

void tabButtonSize(const TabButtonMetrics& m, const TabLineRules& rules, int& w, int& h)
{
    auto pad = [&](int p) { return rules.clampPaddings ? std::max(0, p) : p; };
    const int content = std::max(16, (m.icon ? 16 : 0) + m.textWidth + m.extra);
    w = m.horzFrame + content + pad(m.paddingLeft) + pad(m.paddingRight);
    h = std::max(16, m.fontHeight) + m.vertFrame + pad(m.paddingTop) + pad(m.paddingBottom);
    h = std::max(h, m.currentHeight);
}

unsigned tabButtonState(bool active, bool tabsTop, bool hovered, bool nextToPages)
{
    if (active)
        return tabsTop ? 26u : 18u;
    unsigned st = 1;
    if (tabsTop)
        st |= 8;
    if (hovered)
        st |= 4;
    if (nextToPages)
        st |= 16;
    return st;
}

int displacedTab(std::vector<TabSlot>& slots, int self, int x, int& homeX, const TabLineRules& rules)
{
    const int n = int(slots.size());
    if (n < 2)
        return -1;
    const double reach = x + rules.dragReach * slots[size_t(self)].w;
    auto candidate = [&](int i) {
        const TabSlot& s = slots[size_t(i)];
        return i != self && s.tab && (s.visible || !rules.dragVisibleOnly);
    };
    int c = -1;
    if (x < homeX) {
        for (int i = 0; i < n && c < 0; ++i)
            if (candidate(i) && slots[size_t(i)].x + slots[size_t(i)].w > reach)
                c = i;
        if (c < 0 || slots[size_t(c)].x + slots[size_t(c)].w > homeX || slots[size_t(c)].fixed)
            return -1;
        TabSlot& s = slots[size_t(c)];
        s.x = homeX;
        homeX = s.x - s.w;
    } else {
        for (int i = n - 1; i >= 0 && c < 0; --i)
            if (candidate(i) && slots[size_t(i)].x < reach)
                c = i;
        if (c < 0 || homeX >= slots[size_t(c)].x || slots[size_t(c)].fixed)
            return -1;
        TabSlot& s = slots[size_t(c)];
        s.x = homeX;
        homeX = s.x + s.w;
    }
    return c;
}

void drawSlideHoverTab(int x, int y, int w, int h, const PagesStyle& s, const TabLineRules& rules)
{
    const bool hasHeader = s.headerColor != Colors::clNone;
    if (hasHeader || rules.slideFillUnset) {
        fl_color(hasHeader ? s.headerColor : unsigned(FL_WHITE));
        fl_rectf(x, y, w, h);
    }
    unsigned edge = FL_SELECTION_COLOR;
    if (s.activePageEdgeColor != Colors::clNone)
        edge = s.activePageEdgeColor;
    else if (s.lineColor != Colors::clNone)
        edge = rules.slideOutlineDarkened ? fl_color_average(FL_BLACK, FL_BACKGROUND_COLOR, 0.3f)
                                          : unsigned(FL_BACKGROUND_COLOR);
    fl_color(edge);
    fl_rect(x, y, w, h - 1);
}

int tabSetSlideEvent(Fl_Group& set, Slider& slider, int event, const std::function<void()>& resetButtons)
{
    switch (event) {
    case FL_PUSH: {
        resetButtons();
        const int r = set.Fl_Group::handle(event);
        return slider.slides ? 1 : r;
    }
    case FL_RELEASE:
        if (slider.slideProcessing()) {
            slider.slideHandle(event);
            resetButtons();
            return 1;
        }
        return set.Fl_Group::handle(event);
    case FL_DRAG:
        if (slider.slides && slider.slideHandle(event))
            return 1;
        return set.Fl_Group::handle(event);
    case FL_ENTER:
    case FL_LEAVE:
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_MOVE:
        if (slider.slides)
            slider.slideStop();
        return set.Fl_Group::handle(event);
    default:
        return -1;
    }
}

void drawTabNaviButton(const Fl_Widget& b, bool hover, int direction)
{
    const int g = hover ? 218 : 240;
    fl_color(uchar(g), uchar(g), uchar(g));
    fl_rectf(b.x(), b.y(), b.w(), b.h());
    draw_arrow_icon(b.x(), b.y(), b.w(), b.h(), direction, 7, true, 0, false);
}

} // namespace gui
