#include "thinclient/gui/widgets/gui_horz_layout.h"

#include <algorithm>

#include "thinclient/gui/widgets/gui_form_control_services.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

namespace {

struct Line {
    size_t first;
    size_t last;
};

bool stretches(const Ranking* r)
{
    return r->horzRanging == lrStretch;
}

// Resizes and reports whether the bounds really changed: a size limit may
// refuse the new size, and a refused change must not ask for another pass.
bool resizeChanged(Fl_Widget* w, int x, int y, int width, int height)
{
    const int bx = w->x(), by = w->y(), bw = w->w(), bh = w->h();
    w->resize(x, y, width, height);
    return w->x() != bx || w->y() != by || w->w() != bw || w->h() != bh;
}

} // namespace

bool HorzLayout::layout(Group* g)
{
    _layoutWidth = 0;
    _layoutHeight = 0;

    adt::Array<Cell, true> cells;
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* child = g->child(i);
        if (!isLayoutManaged(child))
            continue;
        const Ranking* ranking = rankingOf(child);
        if (!ranking)
            ranking = &defaultHorzRanking;
        child->layout();
        int minW, maxW, minH, maxH;
        child->get_size_constraints(minW, maxW, minH, maxH);
        int width = minW;
        if (!stretches(ranking)) {
            width = std::max(width, child->w());
        } else {
            int left, top, right, bottom;
            const bool control = formControlServices().controlDesignRect(child, left, top, right, bottom);
            width = std::max(width, control ? right - left : child->w());
        }
        cells.pushBack(Cell{child, ranking, width});
    }

    int x0, y0, w0, h0;
    g->client_rect(x0, y0, w0, h0);
    y0 += _topOffset;

    bool changed = false;
    adt::Array<Line, true> lines;
    auto placeLine = [&](size_t first, size_t last) {
        changed |= layoutRow(x0, y0 + _layoutHeight, w0, cells, first, last);
        lines.pushBack(Line{first, last});
    };

    const size_t n = cells.count();
    int c = 0;
    size_t lineStart = 0;
    size_t i = 0;
    while (i < n) {
        const int cw = cells[i].width + (c != 0 ? _horzGap : 0);
        if (i == lineStart) {
            c += cw;
            ++i;
            continue;
        }
        const Ranking* r = cells[i].ranking;
        if (!r->isNewLine() && !r->isKeepWithPrevious() && i + 1 < n && cells[i + 1].ranking->isKeepWithPrevious()) {
            int unit = cw;
            size_t j = i + 1;
            while (j < n && cells[j].ranking->isKeepWithPrevious()) {
                unit += cells[j].width + _horzGap;
                ++j;
            }
            if (c + unit < w0) {
                c += unit;
                i = j;
            } else {
                // The unit moves to the next line as a whole; its first
                // cell starts that line.
                placeLine(lineStart, i);
                lineStart = i;
                c = 0;
            }
            continue;
        }
        if (r->isNewLine() || c + cw >= w0) {
            placeLine(lineStart, i);
            lineStart = i;
            c = cells[i].width;
        } else {
            c += cw;
        }
        ++i;
    }
    if (lineStart < n)
        placeLine(lineStart, n);

    if (_layoutWidth > w0) {
        // A line is wider than the client area: every line again at that
        // width, with the same breaks.
        w0 = _layoutWidth;
        _layoutHeight = 0;
        for (const Line& line : lines)
            changed |= layoutRow(x0, y0 + _layoutHeight, w0, cells, line.first, line.last);
    }

    _layoutHeight += g->client_dh() + _topOffset;
    _layoutWidth += g->client_dw();

    const int W = _layoutWidth;
    const int H = _layoutHeight;
    if (_automaticWidth && _automaticHeight) {
        if (W > g->w())
            changed |= resizeChanged(g, g->x(), g->y(), W, H);
        else if (H != g->h())
            changed |= resizeChanged(g, g->x(), g->y(), g->w(), H);
    } else if (_automaticWidth) {
        if (std::max(W, g->w()) != g->w())
            changed |= resizeChanged(g, g->x(), g->y(), W, g->h());
    } else if (_automaticHeight) {
        if (H != g->h())
            changed |= resizeChanged(g, g->x(), g->y(), g->w(), H);
    }
    return changed;
}

bool HorzLayout::layoutRow(int x, int y, int w, adt::Array<Cell, true>& cells, size_t first, size_t last)
{
    bool changed = false;

    int total = 0;
    int fixed = 0;
    int stretchCount = 0;
    for (size_t i = first; i < last; ++i) {
        const int gap = i > first ? _horzGap : 0;
        total += gap + cells[i].width;
        if (stretches(cells[i].ranking)) {
            fixed += gap;
            ++stretchCount;
        } else {
            fixed += gap + cells[i].width;
        }
    }
    int rest = w - fixed;
    const bool aligned = total < w && stretchCount == 0;

    int lineHeight = 0;
    for (size_t i = first; i < last; ++i) {
        Fl_Widget* widget = cells[i].widget;
        if (stretches(cells[i].ranking) && rest != 0) {
            int width;
            if (stretchCount <= 1) {
                width = std::max(rest, 0);
                rest = 0;
                stretchCount = 0;
            } else {
                const int share = rest / stretchCount;
                --stretchCount;
                rest -= share;
                width = std::max(share, 0);
            }
            if (width != widget->w()) {
                const int before = widget->w();
                widget->resize(widget->x(), widget->y(), width, widget->h());
                widget->layout();
                if (widget->w() != before)
                    changed = true;
            }
        }
        lineHeight = std::max(lineHeight, widget->h());
    }

    if (_layoutHeight != 0) {
        y += _vertGap;
        _layoutHeight += _vertGap;
    }
    _layoutHeight += lineHeight;

    // Alignment groups: left (0), centre (1) and right (2). Once a cell is
    // centred or right-aligned, the cells after it are at least so.
    int next[3] = {x, x, x};
    adt::Array<uint8_t, true> groupOf;
    if (aligned) {
        int sums[3] = {0, 0, 0};
        int previous = 0;
        for (size_t i = first; i < last; ++i) {
            const Ranking* r = cells[i].ranking;
            int code = r->horzAlign == laDefault ? _horzAlign : r->horzAlign;
            if (i > first && previous > code)
                code = previous;
            previous = code;
            const uint8_t group = code == laCenter ? 1 : code == laRight ? 2 : 0;
            groupOf.pushBack(group);
            if (sums[group] > 0)
                sums[group] += _horzGap;
            sums[group] += cells[i].widget->w();
        }
        const int leftW = sums[0];
        const int centreW = sums[1];
        const int rightW = sums[2];
        const int rx = x + w - rightW;
        next[2] = rx;
        if (centreW > 0) {
            const int ideal = x + (w - centreW) / 2;
            const int leftEnd = x + leftW + (leftW > 0 ? _horzGap : 0);
            if (leftEnd <= ideal) {
                const int rightStart = rx - (rightW > 0 ? _horzGap : 0);
                next[1] = ideal + centreW > rightStart ? rightStart - centreW : ideal;
            } else {
                next[1] = leftEnd;
            }
        }
    }

    int p = x;
    int lineWidth = 0;
    for (size_t i = first; i < last; ++i) {
        Fl_Widget* widget = cells[i].widget;
        int ww = widget->w();
        if (aligned) {
            int& groupNext = next[groupOf[i - first]];
            p = std::max(p, groupNext);
            groupNext = p + ww + _horzGap;
        }
        const Ranking* r = cells[i].ranking;
        const int code = r->vertAlign == laDefault ? _vertAlign : r->vertAlign;
        int wy;
        if (code == laTop)
            wy = y;
        else if (code == laBottom)
            wy = y + lineHeight - widget->h();
        else
            wy = y + (lineHeight - widget->h()) / 2;
        if (p != widget->x() || wy != widget->y()) {
            changed |= resizeChanged(widget, p, wy, widget->w(), widget->h());
            widget->layout();
            ww = widget->w();
        }
        p += ww + _horzGap;
        lineWidth += (i > first ? _horzGap : 0) + ww;
    }
    _layoutWidth = std::max(_layoutWidth, lineWidth);
    return changed;
}

} // namespace gui
