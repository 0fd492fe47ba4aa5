// The popup list of the grid's in-place editors as far as the dialogs use it
// so far: rows from reference-counted list data, a current row moved by the
// keys, a row chosen (result 1) or the list cancelled (result 2). With a host
// input it is attached to that input while it lives: the input's changes
// filter a text list, and keys other than the list's own go on to the input.
// A row the user moves to is reported through rowChanged; a row made current
// by the owner is not.
// The grid widget's own build replaces the rendering.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class InplacePopupList : public Window {
public:
    InplacePopupList(adt::SharedPtr<InplaceListData> data, InplaceListHost* host, unsigned long flags);
    ~InplacePopupList() override;

    int handle(int event) override;
    // A list attached to an input starts filtered by the input's text and
    // holds the keyboard focus while it shows (the input still draws as
    // focused); hiding gives the focus back to the input.
    void show(Fl_Group* parent) override;
    using Window::show;
    void hide() override;
    // Sizes the window to its rows and repaints it.
    void updateGrid();
    // The list opens below this rectangle.
    void anchor(int left, int top, int right, int bottom);
    // Raised with the new current row index as the user moves.
    core::Signal rowChanged;

    void ok();
    // Sets the current row to none, detaches the input and ends with 2.
    void cancel();
    // Makes the row current (held within the rows) and raises rowChanged.
    void changeRow(int row, int column);
    int currentRow() const { return _grid.row(); }
    InplaceListHost* host() const { return _host; }
    unsigned long flags() const { return _flags; }
    InplaceListData& data() { return *_data; }

private:
    static void inputChanged(Fl_Widget*, void* popup);
    // The list's keys; others go on to an attached input. 0 when unused.
    int listKey(int event);
    void giveFocusBack();
    void detachInput();

    class ListGrid : public Grid {
    public:
        explicit ListGrid(InplacePopupList& owner);
        int rowHeight(int) override;
        int handle(int event) override;
        void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y,
                          int w, int h) override;
        void notifyCellSelected() override;

    private:
        InplacePopupList& _owner;
    };

    adt::SharedPtr<InplaceListData> _data;
    InplaceListHost* _host;
    unsigned long _flags;
    ListGrid _grid;
    int _anchor[4] = {0, 0, 0, 0};
    bool _attached = false;
    bool _focusTaken = false;
    // The owner's changeRow is under way: the row is not reported.
    bool _ownerMove = false;
};

} // namespace gui
