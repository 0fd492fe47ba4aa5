#include "thinclient/datamodel/transaction_process.h"

#include <iterator>

#include "thinclient/core/async_error_queue.h"

namespace dm {

const char* const scriptProcessTypeNames[8] = {
    "Abstract", "Scroll", "Modify", "Append", "Delete", "CheckConstraints", "Transaction", "Commit",
};
const char* const scriptProcessStateNames[11] = {
    "Init", "WaitInit", "Validate", "WaitValidate", "Before", "WaitBefore", "Process", "WaitProcess", "After",
    "WaitAfter", "Ready",
};

const char* scriptProcessTypeName(int32_t type)
{
    return type >= 0 && type < int32_t(std::size(scriptProcessTypeNames)) ? scriptProcessTypeNames[type] : "";
}

const char* scriptProcessStateName(int32_t state)
{
    return state >= 0 && state < int32_t(std::size(scriptProcessStateNames)) ? scriptProcessStateNames[state] : "";
}

void ScriptedDatasourceProcess::postError() const
{
    core::globalAsyncErrors.add(errorText, errorDetail);
}

TransactionProcess::TransactionProcess(Kind kind, int32_t runningPolls, const char* error)
    : _kind(kind), _runningPolls(runningPolls)
{
    if (error)
        errorText.Assign(error);
}

bool TransactionProcess::isRunning()
{
    if (_runningPolls <= 0) {
        state = Ready;
        return false;
    }
    --_runningPolls;
    return true;
}

} // namespace dm
