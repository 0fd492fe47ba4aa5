// Request trace files: the client's trace of its requests written to an rql
// file, with the server's trace of the same requests fetched first when the
// developer asks for both.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "thinclient/core/request_task.h"

// Asks the server for its trace of the numbered requests of this session.
class GetSrqlTask : public core::RequestTask {
public:
    static constexpr int RequestCode = 542;

    explicit GetSrqlTask(adt::Array<int32_t>& numbers);

    bool start() override;
    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

    adt::MemoryBuffer body;
};

// The trace file's filter in the save dialog.
extern const char* const rqlFileFilter;
