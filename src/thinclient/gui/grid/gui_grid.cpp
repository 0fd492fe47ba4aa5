#include "thinclient/gui/grid/gui_grid.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/gui_input.h"

namespace gui {

Grid::Grid(Fl_Group* parent, bool) : Group(parent, ws320x240) {}

Grid::~Grid()
{
    if (_editor)
        remove(*_editor);
}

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
    endEdit(true);
    _row = r;
    _currentColumn = c;
    notifyCellSelected();
    redraw();
}

bool Grid::cellRect(int col, int r, int& X, int& Y, int& W, int& H)
{
    if (col < 0 || col >= columnCount() || r < 0 || r >= _rowCount)
        return false;
    int top = y();
    for (int i = 0; i < r; ++i)
        top += rowHeight(i) + 1;
    int left = x();
    for (int c = 0; c < col; ++c)
        left += _columns[size_t(c)]->width() + 1;
    X = left;
    Y = top;
    W = _columns[size_t(col)]->width();
    H = rowHeight(r);
    return Y < y() + h();
}

bool Grid::mouseToCell(int& col, int& r)
{
    const int mx = Fl::event_x(), my = Fl::event_y();
    for (int i = 0; i < _rowCount; ++i) {
        for (int c = 0; c < columnCount(); ++c) {
            int X, Y, W, H;
            if (cellRect(c, i, X, Y, W, H) && mx >= X && mx < X + W && my >= Y && my < Y + H) {
                col = c;
                r = i;
                return true;
            }
        }
    }
    return false;
}

int Grid::rowHeight(int)
{
    return 20;
}

void Grid::draw()
{
    fl_push_clip(x(), y(), w(), h());
    drawGrid(x(), y(), w(), h());
    if (editing())
        draw_child(*_editor);
    fl_pop_clip();
}

void Grid::drawGrid(int X, int Y, int, int H)
{
    DrawInfo info;
    info.x = X;
    info.y = Y;
    for (int r = 0; r < _rowCount && info.y < Y + H; ++r) {
        info.row = r;
        info.h = rowHeight(r);
        drawRow(info);
        info.y += info.h + 1;
    }
}

bool Grid::inplaceRect(int col, int r, int& X, int& Y, int& W, int& H)
{
    return cellRect(col, r, X, Y, W, H);
}

bool Grid::editing() const
{
    return _editor && _editor->visible();
}

bool Grid::beginEdit(const BeginEditParam&)
{
    if (!canShowEditor())
        return false;
    int X, Y, W, H;
    if (!inplaceRect(_currentColumn, _row, X, Y, W, H))
        return false;
    if (!_editor) {
        _editor = std::make_unique<Input>();
        _editor->when(FL_WHEN_ENTER_KEY_ALWAYS);
        _editor->callback(&Grid::editorEnterCallback, this);
        add(*_editor);
    }
    adt::LongString text;
    getEditText(text);
    _editor->resize(X, Y, W, H);
    _editor->value(text.c_str() ? text.c_str() : "");
    _editor->show();
    _editor->take_focus();
    redraw();
    return true;
}

void Grid::editorEnterCallback(Fl_Widget*, void* grid)
{
    static_cast<Grid*>(grid)->endEdit(true);
}

void Grid::endEdit(bool accept)
{
    if (!editing())
        return;
    adt::LongString text(_editor->value() ? _editor->value() : "");
    _editor->hide();
    take_focus();
    redraw();
    if (accept)
        setEditText(text);
}

bool Grid::changeRowIndex(int r, int, bool end)
{
    if (end)
        endEdit(true);
    if (r == _row)
        return false;
    _row = r;
    notifyCellSelected();
    redraw();
    return true;
}

void Grid::drawRow(DrawInfo& info)
{
    drawRowCells(info, 0, columnCount() - 1);
}

void Grid::drawRowCells(DrawInfo& info, int from, int to)
{
    if (info.row == _row && info.selectionWidth != 0) {
        const int left = info.x + info.selectionLeft;
        const int width = info.selectionWidth < 0 ? x() + w() - left : info.selectionWidth;
        fl_color(FL_SELECTION_COLOR);
        fl_rectf(left, info.y, width, info.h);
    }
    int cx = info.x;
    for (int c = from; c <= to && c < columnCount(); ++c) {
        drawDataCell(_columns[size_t(c)], cellFlags(), c, info.row, cx, info.y, _columns[size_t(c)]->width(), info.h);
        cx += _columns[size_t(c)]->width() + 1;
    }
}

void Grid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int, int, int, int, int) {}

int Grid::handle(int event)
{
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;
    case FL_KEYBOARD: {
        if (editing()) {
            const int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape) {
                endEdit(key != FL_Escape);
                return 1;
            }
            return 0;
        }
        if (handle_key(event))
            return 1;
        const int key = Fl::event_key();
        if (key == FL_Down && _row + 1 < _rowCount) {
            changeRow(_row + 1, _currentColumn);
            return 1;
        }
        if (key == FL_Up && _row > 0) {
            changeRow(_row - 1, _currentColumn);
            return 1;
        }
        if (key == FL_Menu)
            return showPopupMenu(x(), y()) ? 1 : 0;
        return 0;
    }
    case FL_PUSH: {
        if (editing() && Fl::event_inside(_editor.get()))
            return Group::handle(event);
        endEdit(true);
        take_focus();
        _rowBeforePress = _row;
        _columnBeforePress = _currentColumn;
        if (handle_mouse(event))
            return 1;
        int col = 0, r = 0;
        if (!mouseToCell(col, r))
            return 1;
        const bool wasCurrent = r == _row && col == _currentColumn;
        changeRow(r, col);
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
            showPopupMenu(Fl::event_x(), Fl::event_y());
            return 1;
        }
        if (Fl::event_clicks()) {
            handle_doubleClick();
        } else if (wasCurrent && Fl::event_button() == FL_LEFT_MOUSE) {
            BeginEditParam param;
            param.x = Fl::event_x();
            param.y = Fl::event_y();
            beginEdit(param);
        }
        return 1;
    }
    case FL_RELEASE:
        if (editing() && Fl::event_inside(_editor.get()))
            return Group::handle(event);
        handle_mouse(event);
        return 1;
    case FL_ENTER:
    case FL_MOVE: {
        if (handle_mouse(event))
            return 1;
        int col = 0, r = 0, X = 0, Y = 0, W = 0, H = 0;
        if (mouseToCell(col, r) && cellRect(col, r, X, Y, W, H))
            showCellHint(col, r, Fl::event_x(), Fl::event_y(), X, Y, W, H);
        Group::handle(event);
        // Taking the entry keeps the moves coming, for the hints.
        return 1;
    }
    case FL_DRAG:
        if (handle_mouse(event))
            return 1;
        return Group::handle(event);
    default:
        return Group::handle(event);
    }
}

} // namespace gui
