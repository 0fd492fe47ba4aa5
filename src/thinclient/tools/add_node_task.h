// Creates a node on the server: request 2 with the parent, the type and the
// new node's name. Queued on the deferred task queue, which starts it.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace tools {

inline constexpr int AddNodeRequestCode = 2;

class AddNodeTask : public core::RequestTask {
public:
    // The name is sent as the node's caption; the server refuses an empty one.
    AddNodeTask(double parentId, int32_t type, const adt::LongString& name);
    ~AddNodeTask() override;

    // Reads the new node's id (item 1 of the reply).
    void execute() override;
    // Told to the user on the next frame.
    void error(const adt::LongString& text, const adt::LongString& detail) override;

    double parentId;
    int32_t type;
    // 0 until the server answered.
    double newNodeId = 0;
    adt::MemoryBuffer body;
};

} // namespace tools
