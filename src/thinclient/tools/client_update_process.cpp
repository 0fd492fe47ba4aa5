#include "thinclient/tools/client_update_process.h"

#include "adt/adt_log.h"
#include "thinclient/net/server_connection.h"

namespace core {

namespace {

// The confirmation's answers.
constexpr int AnswerUpdate = 1;
constexpr int AnswerLater = 2;

} // namespace

bool needClientUpdate()
{
    return serverConnection && serverConnection->updateInfo().hasUpdate;
}

ClientUpdateProcess::ClientUpdateProcess(ConfirmDialog confirmDialog, StateDialog stateDialog)
    : _confirmDialog(confirmDialog), _stateDialog(stateDialog)
{
}

ClientUpdateProcess::~ClientUpdateProcess() = default;

int ClientUpdateProcess::process()
{
    switch (_step) {
    case Step::Ask:
        if (!_confirmDialog) {
            _step = Step::Done;
            return Finished;
        }
        _confirmation = _confirmDialog(nullptr);
        _confirmation->showModal(nullptr, nullptr);
        _step = Step::Asking;
        return Running;
    case Step::Asking: {
        const int answer = _confirmation->modalResult();
        if (answer == 0)
            return Running;
        _confirmation.free();
        _step = Step::Done;
        if (answer == AnswerUpdate) {
            // Fetching and installing the offered package is not part of
            // this client yet: the user keeps working with this version.
            adt::WriteLog(adt::LogWarning, "Client update: this client cannot install the offered version");
        } else if (answer != AnswerLater) {
            adt::WriteLog(adt::LogInfo, "Client update: the question was closed");
        }
        return Finished;
    }
    case Step::Done:
        break;
    }
    return Finished;
}

} // namespace core
