// The processes a form runs on its data sources. Only what the form tabs
// use of them lives here so far: the final commit or rollback of a closing
// form, whether it still runs, and how it ended.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace dm {

class ScriptedDatasourceProcess {
public:
    virtual ~ScriptedDatasourceProcess() = default;

    // Queues the error text and detail for display on the next frame.
    void postError() const;
    bool failed() const { return errorText.Length() != 0 || errorDetail.Length() != 0; }

    adt::LongString errorText;
    adt::LongString errorDetail;
};

class TransactionProcess : public ScriptedDatasourceProcess {
public:
    enum Kind : int32_t { Commit = 7, Rollback = 8 };

    // The process answers "running" to the given number of polls, then ends
    // with the error, if any.
    TransactionProcess(Kind kind, int32_t runningPolls, const char* error);

    Kind kind() const { return _kind; }
    bool isRunning();

private:
    Kind _kind;
    int32_t _runningPolls;
};

} // namespace dm
