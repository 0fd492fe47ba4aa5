// The value chooser: a list of captions with icons and check boxes in which
// the user ticks one or several values, searches by typing and confirms.
// The caller fills the grid, shows the window modally and, on result 1,
// reads the ticked ids. GUI thread only.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_string.h"
#include "thinclient/core/choose_value_services.h"
#include "thinclient/core/hash_traits.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class ChooseValueGrid : public Grid {
public:
    ChooseValueGrid();
    ~ChooseValueGrid() override;
    void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y, int w,
                      int h) override;
    int handle_key(int event) override;
    int handle_doubleClick() override;
    int handle_mouse(int event) override;
    // Called after check marks changed.
    virtual void notifyValuesCheckedChanged() {}

    void setValues(adt::Array<ChooseValue, false> values, bool focusFirstChecked);
    void getSelected(adt::HashTable<core::DoubleTraits, 4>& ids, bool currentIfNone);
    void checkAll(bool check);
    bool searchText(adt::LongString text, int fromRow);
    void searchTextChange(const char* text, int length);
    void clearSearch();
    void check_rect(int column, int& x, int& y, int& size);
    const char* getCellText(int column, int row) const;
    bool showDataHint(int column, int row, int x, int y, int cellX, int cellY, int cellW, int cellH);

    int checkAreaWidth = 16;
    int checkSize = 16;
    adt::SharedPtr<GridColumn> column;
    adt::Array<ChooseValue, false> values;
    adt::LongString searchString;
    int searchRow = -1;
    bool useCheckBoxes = true;

private:
    bool validRow(int r) const { return r >= 0 && r < int(values.count()); }
    void toggle(int r);
};

class ChooseValuePanel : public Widget<Fl_Group> {
public:
    ChooseValuePanel();
    ~ChooseValuePanel() override;
    void layout() override;
    void updateSizes();
    void close(int result);

    static void callbackOk(Fl_Widget* w, void* panel);
    static void callbackCancel(Fl_Widget* w, void* panel);
    static void callbackResCheckAll(Fl_Widget* w, void* panel);
    static void callbackResCheckNull(Fl_Widget* w, void* panel);

    ChooseValueGrid grid;
    Navigator navigator;
    NavigatorButton checkAllButton;
    NavigatorButton clearAllButton;
    Button okButton;
    Button cancelButton;
};

class ChooseValueWindow : public Window {
public:
    ChooseValueWindow(const adt::LongString& title, int width, int height, unsigned style);
    ~ChooseValueWindow() override;
    int handle(int event) override;
    void show() override;

    ChooseValuePanel panel;
};

// Installs the chooser behind the core's forwarders (core::ChooseValueServices).
void installChooseValueWindow();

} // namespace gui
