#include "thinclient/gui/grid/gui_grid.h"

#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

Grid::Grid(Fl_Group* parent, bool) : Group(parent, ws320x240) {}

Grid::~Grid() = default;

adt::SharedPtr<GridColumn> Grid::addColumn()
{
    auto c = adt::makeShared<GridColumn>();
    _columns.pushBack(c);
    layoutColumns();
    return c;
}

void Grid::layoutColumns()
{
    int fixed = 0, shares = 0;
    for (const auto& c : _columns) {
        if (c->rangable())
            ++shares;
        else
            fixed += c->width();
    }
    if (shares == 0)
        return;
    const int free = w() - fixed;
    for (auto& c : _columns)
        if (c->rangable())
            c->width(free / shares > c->rangingWidth() ? free / shares : c->rangingWidth());
}

void Grid::resize(int X, int Y, int W, int H)
{
    Group::resize(X, Y, W, H);
    layoutColumns();
}

void Grid::changeRow(int r, int c)
{
    _row = r;
    _currentColumn = c;
    notifyCellSelected();
    redraw();
}

int Grid::rowHeight(int)
{
    return 20;
}

void Grid::draw()
{
    fl_push_clip(x(), y(), w(), h());
    DrawInfo info;
    info.x = x();
    info.y = y();
    for (int r = 0; r < _rowCount && info.y < y() + h(); ++r) {
        info.row = r;
        info.h = rowHeight(r);
        drawRow(info);
        info.y += info.h + 1;
    }
    fl_pop_clip();
}

void Grid::drawRow(DrawInfo& info)
{
    drawRowCells(info, 0, columnCount() - 1);
}

void Grid::drawRowCells(DrawInfo& info, int from, int to)
{
    int cx = info.x;
    for (int c = from; c <= to && c < columnCount(); ++c) {
        drawDataCell(_columns[size_t(c)], cellFlags(), c, info.row, cx, info.y, _columns[size_t(c)]->width(), info.h);
        cx += _columns[size_t(c)]->width() + 1;
    }
}

void Grid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int, int, int, int, int) {}

} // namespace gui
