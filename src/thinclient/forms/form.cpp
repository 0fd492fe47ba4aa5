#include "thinclient/forms/form.h"

#include "adt/adt_tagged_writer.h"
#include "thinclient/datamodel/transaction_process.h"

namespace forms {

namespace {
// Instance ids let scripts name a form; they count up over the process.
int32_t lastInstanceId = 0;
} // namespace

void resetFormInstanceIds()
{
    lastInstanceId = 0;
}

Form::Form(double holderNodeId) : gui::Group(nullptr, gui::ws320x240), _instanceId(++lastInstanceId), _holderNodeId(holderNodeId)
{
    end();
}

Form::~Form() = default;

void Form::setCaption(const char* text)
{
    _caption.Assign(text ? text : "");
    copy_label(_caption.c_str());
}

void Form::saveCustomConfig(const core::CustomConfiguration* conf)
{
    if (!conf)
        return;
    adt::MemoryTaggedWriter writer;
    conf->storeConfiguration(writer);
    adt::MemoryBuffer bytes;
    writer.AssignTo(bytes);
    _configurations.setConfiguration(conf->configurationId(), std::move(bytes));
}

void Form::startLaunch()
{
    _launchStarted = true;
    if (readyAtLaunch)
        _launchReady = true;
}

int32_t Form::checkWorkingProcesses(bool) const
{
    return workingProcesses ? 1 : 0;
}

void Form::initAndRunActivateParams(const char* function, const adt::MemoryBuffer& params)
{
    ++activations;
    lastActivateFunction.Assign(function ? function : "");
    lastActivateParams.Assign(params.Data(), params.Size());
}

void Form::initAndRunActivateParams(const char* function, const adt::LongString& params)
{
    ++activations;
    lastActivateFunction.Assign(function ? function : "");
    lastActivateParams.Assign(params.c_str(), size_t(params.Length()));
}

int32_t Form::tryBeginTransactionProcess(int32_t kind, std::shared_ptr<dm::TransactionProcess>& process)
{
    if (transactionBeginRefusals > 0) {
        --transactionBeginRefusals;
        return 1;
    }
    if (!hasTransaction)
        return 0;
    const char* error = transactionError.Length() ? transactionError.c_str() : nullptr;
    process = std::make_shared<dm::TransactionProcess>(static_cast<dm::TransactionProcess::Kind>(kind),
                                                       transactionRunningPolls, error);
    return 0;
}

Form* Form::findFormByInstanceId(int32_t id)
{
    return id == _instanceId ? this : nullptr;
}

int32_t Form::nextCloseAnswer()
{
    ++closeQueries;
    if (undecidedCloseQueries > 0) {
        --undecidedCloseQueries;
        return CloseUndecided;
    }
    return closeAnswer;
}

} // namespace forms
