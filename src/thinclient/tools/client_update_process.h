// The client's self-update after a login: whether the server offers a newer
// client, and the process the main window steps once per frame while it
// runs. The windows it shows come from the login screen, a later library:
// the main window hands their factories over.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/tools/client_update.h"

namespace core {

// The server's login reply offers a newer client.
bool needClientUpdate();

class ClientUpdateProcess {
public:
    using ConfirmDialog = adt::UniquePtr<gui::Window> (*)(const char* laterCaption);
    using StateDialog = adt::UniquePtr<ClientUpdateState> (*)();

    enum Result : int { Finished = 0, Installing = 1, Running = 2 };

    // Without a confirmation factory there is nobody to ask: the process
    // ends without update at its first step.
    ClientUpdateProcess(ConfirmDialog confirmDialog, StateDialog stateDialog);
    ~ClientUpdateProcess();
    ClientUpdateProcess(const ClientUpdateProcess&) = delete;
    ClientUpdateProcess& operator=(const ClientUpdateProcess&) = delete;

    // One step: Running while the user is being asked, Finished when the
    // update was put off, Installing once an update is being installed and
    // the application is to quit.
    int process();

    // The open question, null before and after it.
    gui::Window* confirmation() const { return _confirmation.get(); }

private:
    enum class Step { Ask, Asking, Done };

    ConfirmDialog _confirmDialog;
    StateDialog _stateDialog;
    Step _step = Step::Ask;
    adt::UniquePtr<gui::Window> _confirmation;
};

} // namespace core
