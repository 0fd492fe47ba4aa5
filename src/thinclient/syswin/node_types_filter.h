// The node types filter: a small modal window with a check list of every
// node type of the program's table, in which the user ticks a set of types.
// The opener gives the types to tick at first, gets the result through its
// callback and reads the chosen set with editNodeTypeArray.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_spacer.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace core {
class Signal;
}

namespace gui {

class NodeTypesGrid : public Grid {
public:
    struct NodeTypeRow {
        int type = 0;
        // 0 or less: no icon.
        int iconId = 0;
        adt::LongString caption;
        bool ticked = false;
    };

    NodeTypesGrid();

    void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y, int w,
                      int h) override;
    int handle_key(int event) override;
    int handle_mouse(int event) override;
    bool beginEdit(const BeginEditParam& param) override;

    void fillNodeTypesGrid();
    void setAllSelected();
    void setCancelAllSelected();
    void setCustomSelected(adt::Array<int> types);
    // A negative row means the current one; rows outside the list are ignored.
    void toogleSelectEdit(int row);
    // Inverts the row's tick when the press lies in its cell's check box.
    void displaySelectEdit(const BeginEditParam& param, int column, int row);

    adt::Array<NodeTypeRow> nodeTypeRows;
};

class NodeTypesWindow : public Window {
public:
    // Shows itself modally at once; callback gets the result with this
    // window as the signal's receiver.
    NodeTypesWindow(Fl_Widget* sender, void (*callback)(core::Signal&), bool all, adt::Array<int> types);
    ~NodeTypesWindow() override;

    int handle(int event) override;

    // The ticked types in row order; all tells whether every row is ticked.
    void editNodeTypeArray(bool& all, adt::Array<int>& types);
    Fl_Widget* sender() const { return senderWidget; }

    static void okCallback(Fl_Widget*, void*);
    static void cancelCallback(Fl_Widget*, void*);
    static void allCallback(Fl_Widget*, void*);
    static void nothingCallback(Fl_Widget*, void*);

    NodeTypesGrid typesGrid;
    Group buttonBar;
    Spacer barSpacer;
    Button okButton;
    Spacer buttonSpacer;
    Button cancelButton;
    Group checkButtons;
    ImageButton allButton;
    Spacer checkSpacer;
    ImageButton nothingButton;
    Fl_Widget* senderWidget = nullptr;
};

} // namespace gui
