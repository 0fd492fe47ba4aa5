// The progress window of the client's self-update, as the update process
// sees it: a window that it shows modally and tells where the update stands.
// The login screen builds the two kinds (its classic dialog and the start
// screen's window); the process only calls these two operations and reads
// the window's modal result, 2 being the user's cancel.
#pragma once

#include "thinclient/gui/widgets/gui_window.h"

namespace core {

class ClientUpdateState : public gui::Window {
public:
    // The step the process is at; it passes 2 while downloading, 3 while
    // extracting and 4 while installing.
    enum State : int {
        Downloading = 2,
        Extracting = 3,
        Installing = 4,
    };

    using gui::Window::Window;

    virtual void setState(State state) = 0;
    virtual void setPercent(int percent) = 0;
};

} // namespace core
