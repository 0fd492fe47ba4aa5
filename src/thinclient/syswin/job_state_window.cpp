#include "thinclient/syswin/job_state_window.h"

#include "adt/adt_tagged_reader.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/net/server_connection.h"

namespace gui {

namespace {

constexpr unsigned JobStateWindowFlags = 56;

int readJobState(adt::TaggedReader& reader, double nodeId)
{
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 1 || reader.GetDouble() != nodeId)
            continue;
        if (reader.NextTag() != 202)
            return -1;
        adt::MemoryTaggedReader record;
        reader.Get(record);
        int state = core::jsNotRunning;
        for (adt::Tag item = record.NextTag(); item != 0; item = record.NextTag())
            if (item == 1)
                state = core::jsSuspended;
            else if (item == 2)
                state = core::jsRunning;
        return state;
    }
    return -1;
}

} // namespace

JobStateWindow::JobStateWindow(double nodeId)
    : Window(adt::LongString("Состояние задания"), JobStateWindowFlags), nodeId(nodeId), stateLabel("", ws0x0)
{
    stateLabel.set_calc_size();
    add(stateLabel);
    core::addServerConnectionNetTask(serverConnection,
                                     new core::GetShedInfoCallbackTask(this, nodeId, core::gscGetInfo));
}

JobStateWindow::~JobStateWindow()
{
    remove(stateLabel);
}

void JobStateWindow::requestComplete(core::RequestCallbackTask* task)
{
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    state = readJobState(reader, nodeId);
    stateLabel.copy_label(core::jobStateDesc(core::JobState(state)).c_str());
    RequestCallback::requestComplete(task);
}

void JobStateWindow::requestError(core::RequestCallbackTask* task)
{
    stateLabel.copy_label(task->failureText.c_str());
    RequestCallback::requestError(task);
}

} // namespace gui
