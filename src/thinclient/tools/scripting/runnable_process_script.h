// The script object of a program that a form script runs: made by the
// System package's createProcess, owned by its script object.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/script_services.h"
#include "thinclient/tools/runnable_process.h"

namespace tools {

class RunnableProcessScript : public ScriptableObject {
public:
    RunnableProcessScript();
    ~RunnableProcessScript() override;

    void initScriptClass(duk_hthread* ctx) override;
    // The object dies with its script object; a process it started and did
    // not collect goes to the child process waiter.
    void unlinkScriptObject() override;

    adt::UniquePtr<RunnableProcess> process;
};

// The System package's createProcess: the application and its arguments
// (both empty when the script gave none).
ScriptableObject* newRunnableProcessScript(const adt::LongString& application,
                                           const adt::Array<adt::LongString>& arguments);

} // namespace tools
