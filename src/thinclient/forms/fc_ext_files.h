// Opening the attached files of a files node in an outside program, outside
// any form. The files component that loads the node and picks the program
// comes with the document components; until then whoever drives the process
// (a test) tells it when the node has arrived and how opening the file goes.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"

namespace forms {

class ExecuteExternFileProcess : public adt::RcObject {
public:
    enum State : int32_t { WaitingContent = 0, ContentPresent = 1, Finished = 2 };

    explicit ExecuteExternFileProcess(double nodeId) : nodeId(nodeId) {}

    // One step: 1 while it must be called again, 0 when finished.
    int32_t process();
    // Opens the file once the content is there; 1 when it must be tried again.
    int32_t finish();
    // True while the node content has not arrived; else the content is present.
    bool loading();
    void ready() { state = Finished; }

    const double nodeId;
    int32_t state = WaitingContent;
    int32_t steps = 0;

    // How the process behaves; set by its driver.
    bool nodeLoaded = false;
    int32_t finishRetries = 0;
    // What happened.
    int32_t opened = 0;
};

} // namespace forms
