#include "thinclient/datamodel/transaction_process.h"

#include "thinclient/core/async_error_queue.h"

namespace dm {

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
    if (_runningPolls <= 0)
        return false;
    --_runningPolls;
    return true;
}

} // namespace dm
