// The find dialog and the search history. The dialog only collects what to
// look for and tells its owner when to look: the owner reads the text and
// does the search. The history keeps the last search strings per metadata
// node in memory for the life of the process. GUI thread only.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/grid/gui_inplace_popup_list.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/gui/widgets/gui_navigator.h"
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

class FindTextDialog : public Window {
public:
    enum Mode : int32_t { Find = 0, Replace = 1 };
    // Images of an option that is off and on.
    static constexpr int optionOffImage = 1070;
    static constexpr int optionOnImage = 1071;

    FindTextDialog(const char* title, Mode mode, double nodeId);
    ~FindTextDialog() override;
    int handle(int event) override;
    void calc_size(int& w, int& h) override;

    const char* searchValue() const;
    // Another text performs the search field's callback.
    void searchValue(const char* text);
    const char* replaceValue() const;
    void replaceValue(const char* text);
    bool caseSensitive() const { return caseButton.checked(); }
    bool exactMatch() const { return exactButton.checked(); }
    bool selectionScope() const { return scopeButton.checked(); }
    void caseSensitive(bool on) { setOption(caseButton, on); }
    void exactMatch(bool on) { setOption(exactButton, on); }
    void selectionScope(bool on) { setOption(scopeButton, on); }

    // Each takes effect only in its own mode.
    void fromBeginningCallback(Fl_Callback* fn, void* data);
    void nextCallback(Fl_Callback* fn, void* data);
    void replaceCallback(Fl_Callback* fn, void* data);
    void replaceAllCallback(Fl_Callback* fn, void* data);

    static void executeSearchCallback(Fl_Widget* w, void* dialog);
    static void openSearchHistoryCallback(Fl_Widget* w, void* dialog);
    static void selectSearchRecordCallback(core::Signal& s);
    void openSearchHistoryPopup();
    void updateOption(NavigatorButton* b);
    void toggleOption(NavigatorButton* b);

    const Mode mode;
    Group mainGroup;
    Label searchLabel;
    InputGroup searchGroup;
    adt::SharedPtr<TextInplaceListData> historyList;
    Label replaceLabel;
    Input replaceInput;
    Navigator optionBar;
    NavigatorButton caseButton;
    NavigatorButton exactButton;
    NavigatorButton scopeButton;
    Button actionButton1;
    Fl_Callback* actionCallback1 = nullptr;
    void* actionData1 = nullptr;
    Button actionButton2;
    Fl_Callback* actionCallback2 = nullptr;
    void* actionData2 = nullptr;
    Button closeButton;
    double nodeId;
    adt::AutoPtr<InplacePopupList> historyPopup;

private:
    void setOption(NavigatorButton& b, bool on);
    void setSearchText(const char* text);
    static void optionClicked(Fl_Widget* w, void* dialog);
    static void closeClicked(Fl_Widget* w, void* dialog);
    bool _inCalcSize = false;
};

// For tests: the search history as at start-up.
void findDialogResetForTests();

} // namespace gui
