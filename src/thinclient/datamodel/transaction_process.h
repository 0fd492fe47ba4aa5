// The processes a form runs on its data sources. Only what the form tabs
// use of them lives here so far: the final commit or rollback of a closing
// form, whether it still runs, and how it ended.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace dm {

// Names of the process types and states, by their numbers.
extern const char* const scriptProcessTypeNames[8];
extern const char* const scriptProcessStateNames[11];
// The name at index, empty outside the table.
const char* scriptProcessTypeName(int32_t type);
const char* scriptProcessStateName(int32_t state);

class ScriptedDatasourceProcess {
public:
    enum State : int32_t { Process = 6, Ready = 10 };

    virtual ~ScriptedDatasourceProcess() = default;

    virtual int32_t processType() const = 0;
    int32_t processState() const { return state; }
    int32_t state = Process;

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
    // The commit and rollback processes are known by their kind.
    int32_t processType() const override { return _kind; }
    bool isRunning();

private:
    Kind _kind;
    int32_t _runningPolls;
};

} // namespace dm
