// The request tasks that carry the node caches' questions to the server: one
// node's record, and the per-frame batch of content and record questions.
// The readers of node records live here too, as the record request's own
// operations, since every caller of the request reads its reply with them.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/request_task.h"

namespace adt {
class TaggedReader;
}

namespace core {

class NodeInfo;
class NodeDrawInfo;

inline constexpr int GetNodeInfoRequestCode = 1;
inline constexpr int GetMultipleNodeContentsRequestCode = 554;

// Option flags of the node information request, passed on to the server
// except NodeInfoOptionNotSent.
inline constexpr unsigned NodeInfoOptionPath = 0x1;
inline constexpr unsigned NodeInfoOptionPathIds = 0x2;
inline constexpr unsigned NodeInfoOptionNotSent = 0x4;

class GetNodeInfoTask : public RequestCallbackTask {
public:
    // The caller sets taskKind when it needs to tell the replies apart, then
    // queues the task.
    GetNodeInfoTask(RequestCallback* callback, double id, unsigned int options);
    ~GetNodeInfoTask() override;

    // Makes a plain request into a node information request; the body, when
    // the options need one, is written into buffer, which must outlive the
    // sending.
    static void setRequestParams(Request& request, adt::MemoryBuffer& buffer, double id, unsigned int options);

    // Reads the next record: false, leaving the record untouched, when the
    // stream holds no further item 1. The reader is left before the next
    // record or at the end. Fields whose items are absent keep their values.
    static bool extractInfo(adt::TaggedReader& reader, NodeInfo& info);
    // The same over this task's reply, once the request has completed.
    bool extractInfo(NodeInfo& info);
    // Reads the drawing fields from every item to the end of the stream.
    static void extractInfo(adt::TaggedReader& reader, NodeDrawInfo& info);

    adt::MemoryBuffer body;
    // As the constructor received them, NodeInfoOptionNotSent included.
    uint32_t options = 0;
};

// Question kinds of the content batch.
enum NodeContentQuestion : uint32_t {
    ContentQuestion = 1,
    ContentIfModifiedQuestion = 2,
    NodeInfoQuestion = 4,
};

class GetMultipleNodeContentsCallbackTask : public RequestCallbackTask {
public:
    explicit GetMultipleNodeContentsCallbackTask(RequestCallback* callback);
    ~GetMultipleNodeContentsCallbackTask() override;

    void getNodeInfo(double id);
    void getContent(double id, bool translated);
    // size and crc (Adler-32) describe the copy the client holds.
    void getContentIfModified(double id, bool translated, unsigned int size, unsigned int crc);

    // The questions become the body only now: until the task is sent, every
    // frame may add more.
    bool start() override;

    adt::MemoryBuffer body;
    adt::TaggedBufferWriter writer;
};

} // namespace core
