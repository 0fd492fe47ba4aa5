#include "thinclient/gui/widgets/gui_grid_layout.h"

#include <algorithm>
#include <cstdio>

#include "adt/adt_sort.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

namespace {

using Cells = adt::Array<GridLayout::LayoutCell, true>;
using Items = adt::Array<LayoutItem, true>;

int gapOf(const LayoutItem& item, int layoutGap)
{
    return item.gap < 0 ? layoutGap : item.gap;
}

bool resizeChanged(Fl_Widget* w, int x, int y, int width, int height)
{
    const int bx = w->x(), by = w->y(), bw = w->w(), bh = w->h();
    w->resize(x, y, width, height);
    return w->x() != bx || w->y() != by || w->w() != bw || w->h() != bh;
}

template <class List>
Items copyItems(const List* list)
{
    Items items;
    if (list) {
        for (const auto& item : *list)
            items.pushBack(item);
    }
    return items;
}

// What one direction of the pass reads of a cell and its widget.
struct Axis {
    bool horizontal;

    int span(const GridLayout::LayoutCell& c) const { return horizontal ? c.ranking.colSpan : c.ranking.rowSpan; }
    bool stretchesWidget(const GridLayout::LayoutCell& c) const
    {
        return (horizontal ? c.ranking.horzRanging : c.ranking.vertRanging) == lrStretch;
    }
    int current(const Fl_Widget* w) const { return horizontal ? w->w() : w->h(); }
    int design(const Fl_Widget* w) const { return horizontal ? w->designW : w->designH; }
    int designOrCurrent(const Fl_Widget* w) const { return design(w) > 0 ? design(w) : current(w); }
    int minimum(Fl_Widget* w) const
    {
        int minW, maxW, minH, maxH;
        w->get_size_constraints(minW, maxW, minH, maxH);
        return horizontal ? minW : minH;
    }
};

// Sizes one direction's items (columns or rows) from the cells: steps 7 to
// 12 of the pass. Returns the running total; available and shrink are
// updated.
int sizeItems(Items& items, const Cells& cells, size_t columns, const Axis& axis, int layoutGap, int client,
              bool& shrink, int& available)
{
    const size_t n = items.count();
    const size_t rows = columns ? cells.count() / columns : 0;
    auto cellAt = [&](size_t item, size_t k) -> const GridLayout::LayoutCell& {
        // k walks the other direction.
        return axis.horizontal ? cells[k * columns + item] : cells[item * columns + k];
    };
    const size_t across = axis.horizontal ? rows : columns;

    int fixed = 0;
    int stretchCount = 0;
    int weightSum = 0;
    adt::Array<GridLayout::SpanInfo, true> spans;
    for (size_t j = 0; j < n; ++j) {
        LayoutItem& item = items[j];
        if (item.ranging == lrStretch) {
            ++stretchCount;
            weightSum += item.weight;
            for (size_t k = 0; k < across; ++k) {
                const GridLayout::LayoutCell& c = cellAt(j, k);
                if (!c.widget || axis.span(c) > 1)
                    continue;
                item.minSize = std::max(item.minSize, axis.minimum(c.widget));
                if (!axis.stretchesWidget(c))
                    item.minSize = std::max(item.minSize, axis.designOrCurrent(c.widget));
            }
        } else {
            item.size = item.minSize;
            for (size_t k = 0; k < across; ++k) {
                const GridLayout::LayoutCell& c = cellAt(j, k);
                if (!c.widget)
                    continue;
                const int span = axis.span(c);
                if (span > 1) {
                    spans.pushBack(GridLayout::SpanInfo{axis.horizontal ? int(j) : int(k),
                                                        axis.horizontal ? int(k) : int(j), int(j),
                                                        int(j) + span - 1, span, axis.designOrCurrent(c.widget)});
                } else {
                    item.size = std::max(item.size, axis.current(c.widget));
                }
            }
            item.size = std::max(item.size, item.minSize);
            item.minSize = item.size;
            fixed += item.size;
        }
        if (j + 1 < n)
            fixed += gapOf(item, layoutGap);
    }

    if (spans.count() > 0)
        adt::QuickSort(spans.begin(), spans.end(), GridLayout::SpanComparatorComparator());
    for (const GridLayout::SpanInfo& s : spans) {
        bool stretch = false;
        int covered = 0;
        for (int k = s.first; k <= s.last; ++k) {
            stretch |= items[size_t(k)].ranging == lrStretch;
            covered += items[size_t(k)].size;
            if (k < s.last)
                covered += gapOf(items[size_t(k)], layoutGap);
        }
        if (stretch)
            continue;
        const int remaining = s.size - covered;
        if (remaining > 0) {
            LayoutItem& last = items[size_t(s.last)];
            last.minSize += remaining;
            if (last.size < last.minSize) {
                fixed += last.minSize - last.size;
                last.size = last.minSize;
            }
        }
    }

    int mins = 0;
    for (const LayoutItem& item : items) {
        mins += item.minSize;
        if (item.ranging == lrStretch)
            shrink = false;
    }
    available = std::max(client, mins);
    int extra = available - fixed;

    int running = 0;
    for (size_t j = 0; j < n; ++j) {
        LayoutItem& item = items[j];
        if (item.ranging != lrStretch || stretchCount == 0) {
            if (j > 0)
                running += gapOf(items[j - 1], layoutGap);
            running += item.size;
            continue;
        }
        int share;
        if (stretchCount == 1) {
            share = std::max(extra, 0);
            stretchCount = 0;
        } else {
            if (weightSum > 0 && item.weight != 0) {
                share = int(int64_t(item.weight) * extra / weightSum);
                weightSum -= item.weight;
            } else {
                share = extra / stretchCount;
            }
            --stretchCount;
            if (share < 0)
                share = 0;
        }
        item.size = std::max(share, item.minSize);
        extra -= share;
        running += item.size;
    }

    // No gap after an unused item or after the last used one.
    int lastUsed = -1;
    for (size_t j = 0; j < n; ++j) {
        bool used = false;
        for (size_t k = 0; k < across && !used; ++k)
            used = cellAt(j, k).covered;
        if (used)
            lastUsed = int(j);
        else
            items[j].gap = 0;
    }
    if (lastUsed >= 0)
        items[size_t(lastUsed)].gap = 0;
    else if (n > 0)
        items[0].gap = 0;

    if (shrink) {
        running = 0;
        for (const LayoutItem& item : items)
            running += item.size + gapOf(item, layoutGap);
        available = running;
    }
    return running;
}

int spanSize(const Items& items, size_t first, int span, int layoutGap)
{
    int size = 0;
    for (size_t k = first; k < first + size_t(span); ++k) {
        size += items[k].size;
        if (k + 1 < first + size_t(span))
            size += gapOf(items[k], layoutGap);
    }
    return size;
}

void fillLines(adt::Array<int, true>& lines, const Items& items, int layoutGap)
{
    lines.clear();
    lines.pushBack(0);
    int sum = 0;
    for (size_t j = 0; j < items.count(); ++j) {
        sum += items[j].size;
        if (j + 1 < items.count())
            sum += gapOf(items[j], layoutGap);
        lines.pushBack(sum);
    }
}

} // namespace

bool GridLayout::SpanComparatorComparator::operator()(const SpanInfo& a, const SpanInfo& b) const
{
    if (a.size != b.size)
        return a.size < b.size;
    if (a.last != b.last)
        return a.last < b.last;
    return a.first < b.first;
}

GridLayout::~GridLayout()
{
    _columnLines.clear();
    _rowLines.clear();
}

bool GridLayout::canAffectLayoutWidth() const
{
    if (_columns) {
        for (const LayoutColumn& c : *_columns) {
            if (c.ranging == lrStretch)
                return false;
        }
    }
    return true;
}

bool GridLayout::canAffectLayoutHeight() const
{
    if (_rows) {
        for (const LayoutRow& r : *_rows) {
            if (r.ranging == lrStretch)
                return false;
        }
    }
    return true;
}

void GridLayout::newLayout(unsigned columns, unsigned rows, unsigned columnWeight, unsigned rowWeight)
{
    auto* newColumns = new LayoutColumns;
    for (unsigned i = 0; i < columns; ++i) {
        LayoutColumn c;
        c.weight = int(columnWeight);
        newColumns->pushBack(c);
    }
    auto* newRows = new LayoutRows;
    for (unsigned i = 0; i < rows; ++i) {
        LayoutRow r;
        r.weight = int(rowWeight);
        newRows->pushBack(r);
    }
    setColumns(newColumns);
    setRows(newRows);
}

void GridLayout::setColumns(LayoutColumns* columns)
{
    if (columns != _columns) {
        delete _columns;
        _columns = columns;
    }
}

void GridLayout::setRows(LayoutRows* rows)
{
    if (rows != _rows) {
        delete _rows;
        _rows = rows;
    }
}

void GridLayout::columnGap(unsigned i, unsigned gap)
{
    if (_columns && i < _columns->count())
        (*_columns)[i].gap = int(gap);
}

void GridLayout::rowGap(unsigned i, unsigned gap)
{
    if (_rows && i < _rows->count())
        (*_rows)[i].gap = int(gap);
}

void GridLayout::columnRanging(unsigned i, LayoutRanging r)
{
    if (_columns && i < _columns->count())
        (*_columns)[i].ranging = r;
}

void GridLayout::rowRanging(unsigned i, LayoutRanging r)
{
    if (_rows && i < _rows->count())
        (*_rows)[i].ranging = r;
}

LayoutRanging GridLayout::columnRanging(unsigned i) const
{
    ADT_ASSERT(_columns);
    return (*_columns)[i].ranging;
}

LayoutRanging GridLayout::rowRanging(unsigned i) const
{
    ADT_ASSERT(_rows);
    return (*_rows)[i].ranging;
}

bool GridLayout::layout(Group* g)
{
    _layoutWidth = 0;
    _layoutHeight = 0;

    Items columns = copyItems(_columns);
    if (columns.count() == 0)
        columns.pushBack(LayoutItem());
    Items rows = copyItems(_rows);
    const size_t nColumns = columns.count();

    Cells cells;
    auto addRow = [&]() {
        rows.pushBack(LayoutItem());
        for (size_t j = 0; j < nColumns; ++j)
            cells.pushBack(LayoutCell());
    };
    for (size_t i = 0; i < rows.count(); ++i) {
        for (size_t j = 0; j < nColumns; ++j)
            cells.pushBack(LayoutCell());
    }
    auto cellAt = [&](size_t row, size_t column) -> LayoutCell& { return cells[row * nColumns + column]; };

    // Children with a free cell of their own go there; the rest are placed
    // into the next free cells afterwards.
    adt::Array<LayoutCell, true> toPlace;
    bool anyChild = false;
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* child = g->child(i);
        if (!isLayoutManaged(child))
            continue;
        anyChild = true;
        LayoutCell cell;
        cell.widget = child;
        cell.group = dynamic_cast<Group*>(child);
        if (const Ranking* r = rankingOf(child))
            cell.ranking = *r;
        int column = cell.ranking.column;
        if (column >= int(nColumns))
            column = -1;
        const int row = cell.ranking.row;
        if (row >= int(rows.count()) || (row < 0 && rows.count() == 0)) {
            while (int(rows.count()) <= std::max(row, 0))
                addRow();
        }
        if (column >= 0 && row >= 0 && !cellAt(size_t(row), size_t(column)).widget)
            cellAt(size_t(row), size_t(column)) = cell;
        else
            toPlace.pushBack(cell);
    }
    if (!anyChild)
        return false;

    auto* container = dynamic_cast<LayoutContainer*>(g->parent());
    const bool shrinkable = container && container->shrinkable() && g->ranking();
    bool shrinkW = shrinkable && g->ranking()->horzRanging != lrStretch;
    bool shrinkH = shrinkable && g->ranking()->vertRanging != lrStretch;

    size_t searchRow = 0;
    size_t searchColumn = 0;
    for (const LayoutCell& cell : toPlace) {
        for (;;) {
            if (searchRow >= rows.count())
                addRow();
            LayoutCell& target = cellAt(searchRow, searchColumn);
            if (!target.widget) {
                target = cell;
                break;
            }
            ++searchColumn;
            if (searchColumn >= nColumns || cell.ranking.isNewLine()) {
                searchColumn = 0;
                ++searchRow;
            }
        }
    }

    const size_t nRows = rows.count();
    for (size_t i = 0; i < nRows; ++i) {
        for (size_t j = 0; j < nColumns; ++j) {
            Ranking& r = cellAt(i, j).ranking;
            if (r.colSpan <= 0)
                r.colSpan = 1;
            if (r.colSpan > 1 && j + size_t(r.colSpan) > nColumns)
                r.colSpan = int(nColumns - j);
            if (r.rowSpan <= 0)
                r.rowSpan = 1;
            if (r.rowSpan > 1 && i + size_t(r.rowSpan) > nRows)
                r.rowSpan = int(nRows - i);
        }
    }
    for (size_t i = 0; i < nRows; ++i) {
        for (size_t j = 0; j < nColumns; ++j) {
            const LayoutCell& c = cellAt(i, j);
            if (!c.widget)
                continue;
            for (size_t a = i; a < i + size_t(c.ranking.rowSpan) && a < nRows; ++a) {
                for (size_t b = j; b < j + size_t(c.ranking.colSpan) && b < nColumns; ++b)
                    cellAt(a, b).covered = true;
            }
        }
    }

    int availableW = 0;
    const int columnTotal = sizeItems(columns, cells, nColumns, Axis{true}, _horzGap, g->w() - g->client_dw(),
                                      shrinkW, availableW);
    int availableH = 0;
    const int rowTotal = sizeItems(rows, cells, nColumns, Axis{false}, _vertGap,
                                   g->h() - g->client_dh() - _topOffset, shrinkH, availableH);

    bool changed = false;
    int y = g->y() + g->client_dy() + _topOffset;
    for (size_t i = 0; i < nRows; ++i) {
        int x = g->x() + g->client_dx();
        for (size_t j = 0; j < nColumns; ++j) {
            const LayoutCell& c = cellAt(i, j);
            if (c.widget) {
                Fl_Widget* w = c.widget;
                const Ranking& r = c.ranking;
                const int cellW = spanSize(columns, j, r.colSpan, _horzGap);
                const int cellH = spanSize(rows, i, r.rowSpan, _vertGap);
                const int width = r.horzRanging == lrStretch ? cellW : w->w();
                const int height = r.vertRanging == lrStretch ? cellH : w->h();
                const int hcode = r.horzAlign == laDefault ? _horzAlign : r.horzAlign;
                const int vcode = r.vertAlign == laDefault ? _vertAlign : r.vertAlign;
                const int wx = hcode == laCenter ? x + (cellW - width) / 2 : hcode == laRight ? x + cellW - width : x;
                const int wy = vcode == laCenter ? y + (cellH - height) / 2 : vcode == laBottom ? y + cellH - height : y;
                if (wx != w->x() || wy != w->y() || width != w->w() || height != w->h())
                    changed |= resizeChanged(w, wx, wy, width, height);
                w->layout();
            }
            x += columns[j].size + gapOf(columns[j], _horzGap);
        }
        y += rows[i].size + gapOf(rows[i], _vertGap);
    }

    _layoutWidth = columnTotal + g->client_dw();
    _layoutHeight = rowTotal + g->client_dh() + _topOffset;
    const int wantedW = std::max(availableW, columnTotal) + g->client_dw();
    const int wantedH = std::max(availableH, rowTotal) + g->client_dh() + _topOffset;

    if (_automaticWidth && _automaticHeight) {
        if (wantedW != g->w())
            changed |= resizeChanged(g, g->x(), g->y(), wantedW, wantedH);
        else if (wantedH != g->h())
            changed |= resizeChanged(g, g->x(), g->y(), g->w(), wantedH);
    } else if (_automaticWidth) {
        if (wantedW != g->w())
            changed |= resizeChanged(g, g->x(), g->y(), wantedW, g->h());
    } else if (_automaticHeight) {
        if (wantedH != g->h())
            changed |= resizeChanged(g, g->x(), g->y(), g->w(), wantedH);
    }

    fillLines(_columnLines, columns, _horzGap);
    fillLines(_rowLines, rows, _vertGap);
    return changed;
}

void GridLayout::draw(Group* g)
{
    int x0, y0, w0, h0;
    g->client_rect(x0, y0, w0, h0);
    fl_push_no_clip();
    Lines lines;
    lines.online = true;
    const int layer = lines.addLayer(72);
    fl_color(72);
    fl_font(0, 8);
    for (size_t k = 0; k < _columnLines.count(); ++k) {
        const int p = _columnLines[k];
        char number[24];
        std::snprintf(number, sizeof number, "%zu", k);
        fl_draw(number, x0 + p, y0 - fl_height(), w0, h0, FL_ALIGN_TOP_LEFT);
        lines.addLine(layer, x0 + p, y0, x0 + p, y0 + h0 + 2);
    }
    for (const int p : _rowLines)
        lines.addLine(layer, x0, y0 + p, x0 + w0 + 1, y0 + p);
    lines.draw();
    fl_pop_clip();
}

bool VertLayout::layout(Group* g)
{
    if (!_columns || _columns->count() == 0) {
        LayoutColumn column;
        column.ranging = _columnRanging == lrContent ? lrContent : lrStretch;
        auto* columns = new LayoutColumns;
        columns->pushBack(column);
        setColumns(columns);
    }
    const int n = g->children();
    if (!_rows || int(_rows->count()) != n) {
        auto* rows = new LayoutRows;
        for (int i = 0; i < n; ++i)
            rows->pushBack(LayoutRow());
        for (int i = 0; i < n; ++i) {
            Fl_Widget* child = g->child(i);
            Ranking* r = rankingOf(child);
            if (!(child->flags() & layoutManagedFlag) || !r)
                continue;
            (*rows)[size_t(i)].ranging = r->vertRanging;
            r->colSpan = 1;
            r->rowSpan = 1;
            r->flags = 0;
            r->column = 0;
            r->row = i;
        }
        setRows(rows);
    }
    return GridLayout::layout(g);
}

void VertLayout::loadTag(adt::TaggedReader& r)
{
    if (r.CurrentTag() != 12)
        return;
    const int32_t v = r.GetInt32();
    _columnRanging = v < 0 || v >= 3 ? lrAuto : LayoutRanging(v);
}

} // namespace gui
