// The state window of one scheduled job, as far as the navigator opens it:
// it asks the server for the job's state and shows the state's text. The
// administration windows bring the full window with its progress, times and
// log.
#pragma once

#include "thinclient/core/request_task.h"
#include "thinclient/core/shed_info_task.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class JobStateWindow : public Window, public core::RequestCallback {
public:
    explicit JobStateWindow(double nodeId);
    ~JobStateWindow() override;

    // The job's entry of the reply: item 1 (the id) followed by item 202,
    // the state record; its items 1 (refused) and 2 (running) set the state,
    // the last of them winning.
    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    double nodeId;
    // -1 until the state has been read.
    int state = -1;
    Label stateLabel;
};

} // namespace gui
