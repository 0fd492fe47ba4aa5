// The data grid as far as the dialogs use it so far: one or more columns
// sharing the grid's width, rows of a height the subclass decides, drawn
// cell by cell through the subclass's hooks, with the current row's
// highlight where the row's drawing places it and cell hints under the
// mouse. Scrolling, in-place editing and headers come with the grid
// widget's own build. The in-place editor is a plain input over the cell.
#pragma once

#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

class Input;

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
        // The current row's highlight: its start from the row's left edge
        // and its width; 0 draws none, a negative width runs to the end.
        int selectionLeft = 0;
        int selectionWidth = 0;
    };

    // The cell whose hint shows.
    struct HintArea {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    // How an in-place edit was asked for.
    struct BeginEditParam {
        // 0 by a press on the current cell; the subclasses give their own.
        int type = 0;
        // The press that asked, in screen coordinates.
        int x = 0;
        int y = 0;
        // The typed text that started the edit, if any.
        const char* text = nullptr;
        int textLength = 0;
        bool flag = false;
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
    // The screen rectangle of a cell; false when it is not shown.
    bool cellRect(int col, int row, int& x, int& y, int& w, int& h);
    // The cell under the pointer; false when none.
    bool mouseToCell(int& col, int& row);

    adt::SharedPtr<GridColumn> addColumn();
    int columnCount() const { return int(_columns.count()); }
    adt::SharedPtr<GridColumn>& column(int i) { return _columns[size_t(i)]; }

    // Widths of the columns after the grid's width changed: rangable columns
    // share what the fixed ones leave.
    void layoutColumns();

    unsigned char cellFlags() const { return 0; }

    void draw() override;
    void resize(int x, int y, int w, int h) override;
    // Keys to handle_key, then Up and Down move the current row; a press to
    // handle_mouse, then makes the cell under the pointer current; a second
    // press of a double click to handle_doubleClick; entering and moving
    // offer the cell's hint.
    int handle(int event) override;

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
    // The mouse moved over a cell: its column and row, the mouse position
    // and the cell's rectangle.
    virtual void showCellHint(int, int, int, int, int, int, int, int) {}

    // --- In-place editing. The editor shows getEditText over inplaceRect
    // of the current cell; Enter hands its text to setEditText, Escape and
    // a change of the current row drop it. The base grid edits nothing.
    virtual bool beginEdit(const BeginEditParam& param);
    virtual bool canShowEditor() { return false; }
    virtual bool inplaceRect(int col, int row, int& x, int& y, int& w, int& h);
    virtual void getEditText(adt::LongString&) {}
    virtual void setEditText(const adt::LongString&) {}
    void endEdit(bool accept);
    bool editing() const;
    Input* editor() const { return _editor.get(); }
    // Makes the row current, ending an edit when asked; false when it
    // already was.
    bool changeRowIndex(int row, int direction, bool endEdit);
    // The rows; subclasses paint something else in their place.
    virtual void drawGrid(int x, int y, int w, int h);
    // A right-button press over a cell (after it became current) or the
    // menu key: true when a context menu opened.
    virtual bool showPopupMenu(int, int) { return false; }
    // The current cell as it was when the last press began.
    int rowBeforePress() const { return _rowBeforePress; }
    int columnBeforePress() const { return _columnBeforePress; }

    HintArea hintArea;

private:
    static void editorEnterCallback(Fl_Widget*, void* grid);

    std::unique_ptr<Input> _editor;
    int _rowBeforePress = -1;
    int _columnBeforePress = -1;
    adt::Array<adt::SharedPtr<GridColumn>> _columns;
    unsigned _options = 0;
    int _rowCount = 0;
    int _currentColumn = 0;
    int _row = 0;
};

} // namespace gui
