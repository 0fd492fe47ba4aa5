// The client's self-update in the first logged-in frames: nothing else of
// the session starts while it runs.
#include "thinclient/core/shell_settings.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/client_update_windows.h"
#include "thinclient/tools/client_update_process.h"

bool MainWindow::clientUpdateStep()
{
    // After a reconnection the check is not repeated.
    if (!_wasLoggedIn) {
        _wasLoggedIn = true;
        if (core::needClientUpdate()) {
            _updateProcess.reset();
            // The classic login's update windows are not part of this
            // client: without the start screen nobody is asked.
            _updateProcess = launchPanelOnMainWindow
                                 ? std::make_shared<core::ClientUpdateProcess>(gui::confirmUpdateDialog,
                                                                               gui::clientUpdateStateDialog)
                                 : std::make_shared<core::ClientUpdateProcess>(nullptr, nullptr);
        } else {
            _updateProcess.reset();
        }
    }
    if (!_updateProcess)
        return false;
    _eventsHandled = true;
    switch (_updateProcess->process()) {
    case core::ClientUpdateProcess::Installing:
        _updateProcess.reset();
        _quitRequested = true;
        return true;
    case core::ClientUpdateProcess::Running:
        return true;
    default:
        _updateProcess.reset();
        return false;
    }
}
