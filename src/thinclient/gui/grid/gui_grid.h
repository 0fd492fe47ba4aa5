// The data grid as far as the dialogs use it so far: one or more columns
// sharing the grid's width, rows of a height the subclass decides, drawn
// cell by cell through the subclass's hooks. Selection, scrolling, in-place
// editing, headers and hints come with the grid widget's own build.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

class GridColumn : public adt::RcObject {
public:
    void rangable(bool on) { _rangable = on; }
    bool rangable() const { return _rangable; }
    void rangingWidth(int w) { _rangingWidth = w; }
    int rangingWidth() const { return _rangingWidth; }
    int width() const { return _width; }
    void width(int w) { _width = w; }
    // Cells of the column use the grid's label font.
    bool useGridFont() const { return true; }

private:
    bool _rangable = false;
    int _rangingWidth = 0;
    int _width = 100;
};

class Grid : public Group {
public:
    enum Options : unsigned { NoVertLines = 0x04, NoHorzLines = 0x08, NoHeader = 0x10 };

    struct DrawInfo {
        int row = 0;
        int x = 0;
        int y = 0;
        int h = 0;
    };

    Grid(Fl_Group* parent, bool treeStyle);
    ~Grid() override;

    void options(unsigned o) { _options = o; }
    unsigned options() const { return _options; }
    int rowCount() const { return _rowCount; }
    void rowCount(int n) { _rowCount = n; }
    int currentColumn() const { return _currentColumn; }
    void currentColumn(int c) { _currentColumn = c; }
    // The current row; -1 for none.
    int row() const { return _row; }
    void row(int r) { _row = r; }
    // Makes the cell current and tells the subclass.
    void changeRow(int row, int col);
    virtual void notifyCellSelected() {}
    void updateVertScroll(bool) {}

    adt::SharedPtr<GridColumn> addColumn();
    int columnCount() const { return int(_columns.count()); }
    adt::SharedPtr<GridColumn>& column(int i) { return _columns[size_t(i)]; }

    // Widths of the columns after the grid's width changed: rangable columns
    // share what the fixed ones leave.
    void layoutColumns();

    unsigned char cellFlags() const { return 0; }

    void draw() override;
    void resize(int x, int y, int w, int h) override;

    virtual int handle_key(int) { return 0; }
    virtual int handle_mouse(int) { return 0; }
    virtual int handle_doubleClick() { return 0; }
    virtual int rowHeight(int row);
    virtual void drawRow(DrawInfo& info);
    virtual void drawRowCells(DrawInfo& info, int from, int to);
    virtual void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y,
                              int w, int h);
    virtual void headerClick(adt::SharedPtr<GridColumn>) {}
    virtual void indicatorHeaderClick() {}
    virtual void rowIndicatorClick(int) {}

private:
    adt::Array<adt::SharedPtr<GridColumn>> _columns;
    unsigned _options = 0;
    int _rowCount = 0;
    int _currentColumn = 0;
    int _row = 0;
};

} // namespace gui
