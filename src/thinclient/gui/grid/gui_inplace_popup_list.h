// The popup list of the grid's in-place editors as far as the dialogs use it
// so far: rows from reference-counted list data, a current row moved by the
// keys, a row chosen (result 1) or the list cancelled (result 2). The grid
// widget's own build replaces the rendering and the input attachment.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class InplaceListData : public adt::RcObject {
public:
    virtual int getRowCount() = 0;
    virtual void getRowText(int row, adt::LongString& text) = 0;
    virtual int getColumnWidth() { return 0; }
    virtual int getRowHeight() { return 20; }

    // -1 for none; the popup sets it as the user moves and chooses.
    int currentIndex() const { return _currentIndex; }
    void currentIndex(int i)
    {
        _currentIndex = i;
        ++_changes;
    }
    bool useSavedIndex() const { return _useSavedIndex; }
    void useSavedIndex(bool on) { _useSavedIndex = on; }
    int changes() const { return _changes; }

private:
    int _currentIndex = -1;
    bool _useSavedIndex = false;
    int _changes = 0;
};

class TextInplaceListData : public InplaceListData {
public:
    explicit TextInplaceListData(const adt::Array<adt::LongString>& rows) : _rows(rows) {}

    int getRowCount() override { return int(_rows.count()); }
    void getRowText(int row, adt::LongString& text) override;
    // Called with the input's whole text after each change while attached;
    // plain lists do not filter.
    virtual void filter(const adt::LongString&) {}
    bool freeText() const { return _freeText; }
    void freeText(bool on) { _freeText = on; }

protected:
    adt::Array<adt::LongString> _rows;
    bool _freeText = false;
};

// What hosts a popup list: the input it opens for.
class InplaceListHost {
public:
    virtual ~InplaceListHost() = default;
};

class InplacePopupList : public Window {
public:
    InplacePopupList(adt::SharedPtr<InplaceListData> data, InplaceListHost* host, unsigned long flags);
    ~InplacePopupList() override;

    int handle(int event) override;
    // Sizes the window to its rows and repaints it.
    void updateGrid();
    // The list opens below this rectangle.
    void anchor(int left, int top, int right, int bottom);
    // Raised with the new current row index as the user moves.
    core::Signal rowChanged;

    void ok();
    void cancel();
    int currentRow() const { return _grid.row(); }
    InplaceListHost* host() const { return _host; }
    unsigned long flags() const { return _flags; }
    InplaceListData& data() { return *_data; }

private:
    class ListGrid : public Grid {
    public:
        explicit ListGrid(InplacePopupList& owner);
        int rowHeight(int) override;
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
};

} // namespace gui
