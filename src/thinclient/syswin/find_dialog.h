// The find dialog and the search history. The dialog only collects what to
// look for and tells its owner when to look: the owner reads the text and
// does the search. The history keeps the last search strings per metadata
// node in memory for the life of the process. GUI thread only.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_spacer.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class SearchHistory {
public:
    struct NodeSearchHistory {
        // -1 stands for no node.
        double nodeId = -1;
        // Most recent first, no two equal.
        adt::Array<adt::LongString> records;
    };

    SearchHistory();

    // The record goes to the front of the node's list, once.
    void addRecordToHistory(double nodeId, adt::LongString record);
    // A copy, most recent first; empty for a node that never searched.
    adt::Array<adt::LongString> getNodeSearchHistory(double nodeId);

    // Sorted by node id.
    adt::Array<NodeSearchHistory> nodes;
    uint32_t maxRecords;

private:
    // The index of the node, or where it would go, and whether it is there.
    int find(double nodeId, bool& hit) const;
};

extern SearchHistory* searchHistory;

class FindDialog : public Window {
public:
    explicit FindDialog(const adt::LongString& title);
    ~FindDialog() override;
    int handle(int event) override;

    void initSearchText(const adt::LongString& text);
    const char* searchText() const;

    // The dialog is the sender of both.
    core::Signal nextSignal;
    core::Signal fromBeginningSignal;

    Group inputRow;
    Group buttonRow;
    Label searchLabel;
    Input searchInput;
    Spacer rowSpacer;
    Spacer buttonSpacer1;
    Spacer buttonSpacer2;
    Button fromBeginningButton;
    Button nextButton;
    Button closeButton;

private:
    static void buttonClicked(Fl_Widget* w, void* dialog);
};

// For tests: the search history as at start-up.
void findDialogResetForTests();

} // namespace gui
