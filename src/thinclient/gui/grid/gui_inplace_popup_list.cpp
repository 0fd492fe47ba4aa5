#include "thinclient/gui/grid/gui_inplace_popup_list.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

InplacePopupList::ListGrid::ListGrid(InplacePopupList& owner) : Grid(nullptr, false), _owner(owner)
{
    adt::SharedPtr<GridColumn> c = addColumn();
    c->rangable(true);
    c->rangingWidth(1);
    options(NoHeader);
}

int InplacePopupList::ListGrid::handle(int event)
{
    if (event == FL_KEYBOARD)
        return _owner.listKey(event);
    return Grid::handle(event);
}

int InplacePopupList::ListGrid::rowHeight(int)
{
    return _owner._data->getRowHeight();
}

void InplacePopupList::ListGrid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int r, int x, int y,
                                               int w, int h)
{
    adt::LongString text;
    _owner._data->getRowText(r, text);
    if (r == row()) {
        fl_color(FL_SELECTION_COLOR);
        fl_rectf(x, y, w, h);
    }
    fl_font(labelfont(), labelsize());
    fl_color(r == row() ? FL_WHITE : FL_BLACK);
    fl_draw(text.c_str(), x + 4, y, w - 8, h, Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE));
}

void InplacePopupList::ListGrid::notifyCellSelected()
{
    _owner._data->currentIndex(row());
    if (_owner._ownerMove)
        return;
    _owner.rowChanged.intData = row();
    _owner.rowChanged.call(&_owner);
}

InplacePopupList::InplacePopupList(adt::SharedPtr<InplaceListData> data, InplaceListHost* host, unsigned long flags)
    : Window(adt::LongString(""), NoCaption | KeepInside | PlaceAgainstAnchor),
      _data(data),
      _host(host),
      _flags(flags),
      _grid(*this)
{
    _grid.clear_flag(waMask);
    _grid.set_flag(waClient);
    *this << _grid;
    const int start = _data->useSavedIndex() ? _data->currentIndex() : 0;
    _grid.row(start < 0 ? 0 : start);
    updateGrid();
    if (_host) {
        _host->inplaceListHostAttachInputCallback(inputChanged, this);
        _attached = true;
    }
}

InplacePopupList::~InplacePopupList()
{
    giveFocusBack();
    detachInput();
    remove(_grid);
}

void InplacePopupList::detachInput()
{
    if (!_attached)
        return;
    _attached = false;
    _host->inplaceListHostDetachInputCallback();
}

void InplacePopupList::inputChanged(Fl_Widget*, void* popup)
{
    auto* self = static_cast<InplacePopupList*>(popup);
    if (!self->_attached)
        return;
    adt::LongString text;
    self->_host->inplaceListHostGetValue(text);
    if (auto* list = dynamic_cast<TextInplaceListData*>(self->_data.get()))
        list->filter(text);
    self->updateGrid();
}

void InplacePopupList::show(Fl_Group* parent)
{
    Window::show(parent);
    if (_attached) {
        Fl::focus(&_grid);
        _focusTaken = true;
        inputChanged(nullptr, this);
    }
}

void InplacePopupList::hide()
{
    Window::hide();
    giveFocusBack();
}

void InplacePopupList::giveFocusBack()
{
    if (!_focusTaken)
        return;
    _focusTaken = false;
    if (auto* input = dynamic_cast<Fl_Widget*>(_host))
        Fl::focus(input);
}

void InplacePopupList::changeRow(int row, int column)
{
    const int rows = _grid.rowCount();
    if (rows <= 0)
        return;
    _ownerMove = true;
    _grid.changeRow(row < 0 ? 0 : (row >= rows ? rows - 1 : row), column);
    _ownerMove = false;
}

void InplacePopupList::anchor(int left, int top, int right, int bottom)
{
    _anchor[0] = left;
    _anchor[1] = top;
    _anchor[2] = right;
    _anchor[3] = bottom;
    popupRect(core::Rect{left, top, right - left, bottom - top});
}

void InplacePopupList::updateGrid()
{
    const int rows = _data->getRowCount();
    _grid.rowCount(rows);
    int width = _data->getColumnWidth();
    if (width <= 0)
        width = _anchor[2] > _anchor[0] ? _anchor[2] - _anchor[0] : 200;
    const int visibleRows = rows < 10 ? rows : 10;
    size(width, visibleRows * (_data->getRowHeight() + 1) + 2);
    redraw();
}

void InplacePopupList::ok()
{
    if (_grid.rowCount() == 0)
        return;
    _data->currentIndex(_grid.row());
    modalResult(1);
}

void InplacePopupList::cancel()
{
    _data->currentIndex(-1);
    detachInput();
    modalResult(2);
}

int InplacePopupList::listKey(int event)
{
    const int rows = _grid.rowCount();
    switch (Fl::event_key()) {
    case FL_Down:
        if (_grid.row() + 1 < rows)
            _grid.changeRow(_grid.row() + 1, 0);
        return 1;
    case FL_Up:
        if (_grid.row() > 0)
            _grid.changeRow(_grid.row() - 1, 0);
        return 1;
    case FL_Enter:
    case FL_KP_Enter:
        ok();
        return 1;
    case FL_Escape:
        cancel();
        return 1;
    default:
        // Typing goes on into the input the list serves.
        return _attached ? _host->inplaceListHostHandle(event) : 0;
    }
}

int InplacePopupList::handle(int event)
{
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
        if (const int used = listKey(event))
            return used;
    }
    if (event == FL_KEYUP && _attached)
        return _host->inplaceListHostHandle(event);
    return Window::handle(event);
}

} // namespace gui
