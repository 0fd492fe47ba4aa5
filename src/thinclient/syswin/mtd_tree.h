// The pieces every metadata tree widget carries: the go-to popup in which
// the user types a node id, and the user's ten bookmarks under the digit
// keys, kept in the server's configuration storage.
#pragma once

#include <memory>

#include "thinclient/core/complete_waiter.h"
#include "thinclient/core/configurations.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"

class ServerConnection;

namespace gui {

// Shown as a popup; its owner reads the id from the input on result 1.
class GotoNodeDlg : public Window {
public:
    GotoNodeDlg();
    ~GotoNodeDlg() override;

    // False for an empty input or one without a digit; otherwise the first
    // run of decimal digits in the text.
    bool getNodeId(double& id);

    // Closes the button's window with result 1.
    static void gotoCallback(Fl_Widget* w, void*);

    int handle(int event) override;
    void calc_size(int& w, int& h) override;

    Label label;
    Input input;
    Button button;

private:
    // The input's width when it was made: the layout doubles it.
    int naturalInputWidth;
};

// Ten node ids under the digits '0' to '9'. Until the stored ones arrive all
// slots read 0; every change is stored and sent at once.
class Bookmarks : public core::CompleteWaiter {
public:
    static constexpr int Count = 10;
    // Ten little-endian doubles, slot 0 first.
    static constexpr size_t StoredSize = Count * sizeof(double);

    explicit Bookmarks(::ServerConnection*& connection);

    double getBookmark(char key) const;
    void setBookmark(char key, double id);
    double getBookmarkIndex(int index) const;
    void store();

    void notifyComplete(core::CompleteNotifier* cc) override;

    core::Configuration configuration;

private:
    double ids[Count] = {};
};

// Made by the first tree widget on its connection; lives until the end.
extern std::unique_ptr<Bookmarks> bookmarks;

} // namespace gui
