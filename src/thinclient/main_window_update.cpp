// The client's self-update in the first logged-in frames: nothing else of
// the session starts while it runs.
#include "adt/adt_log.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/client_update_form.h"
#include "thinclient/syswin/client_update_windows.h"
#include "thinclient/tools/client_update_process.h"

namespace {

void startScreenConfirmation(adt::UniquePtr<gui::Window>& out, const char* refuseCaption)
{
    out = gui::confirmUpdateDialog(refuseCaption);
}

void startScreenProgress(adt::UniquePtr<core::ClientUpdateState>& out)
{
    out = gui::clientUpdateStateDialog();
}

void classicProgress(adt::UniquePtr<core::ClientUpdateState>& out)
{
    out = adt::UniquePtr<core::ClientUpdateState>(new core::ClientUpdateDialog());
}

} // namespace

bool MainWindow::clientUpdateStep()
{
    // After a reconnection the check is not repeated.
    if (!_wasLoggedIn) {
        _wasLoggedIn = true;
        _updateProcess.reset();
        if (core::needClientUpdate()) {
            _updateProcess = std::make_shared<core::ClientUpdateProcess>();
            if (launchPanelOnMainWindow) {
                _updateProcess->confirmWindowFactory = startScreenConfirmation;
                _updateProcess->stateWindowFactory = startScreenProgress;
            } else {
                // The standard question comes from the dialogs.
                _updateProcess->stateWindowFactory = classicProgress;
            }
        }
    }
    if (!_updateProcess)
        return false;
    _eventsHandled = true;
    switch (_updateProcess->process()) {
    case core::ClientUpdateProcess::Running:
        return true;
    case core::ClientUpdateProcess::ExecFailed:
        _updateProcess.reset();
        _quitRequested = true;
        return true;
    default:
        _updateProcess.reset();
        // The server wants this session only with the client it offered.
        if (serverConnection && (serverConnection->loginFlags() & 1) != 0) {
            adt::WriteLog(adt::LogInfo, "update client: the offered client was declined, logging out");
            serverConnection->logout();
            serverConnection->close();
            // The login starts again from nothing, and asks again after it.
            serverName.Clear();
            agentName.Clear();
            userName.Clear();
            _wasLoggedIn = false;
            return true;
        }
        return false;
    }
}
