// The ready-made request tasks of the core: node contents, form and
// data-source descriptions, configurations, node locks, spelling, data
// filters, server variables, roles, reports, fonts, icons, help, and a task
// with a caller-given code. Each constructor fills the whole request; a task
// that takes a caller's buffer keeps its own copy, so the caller may free
// the buffer at once.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "thinclient/core/configuration_types.h"
#include "thinclient/core/node_content_type.h"
#include "thinclient/core/request_task.h"

namespace core {

// --- node contents ---

// A base for tasks that consume a node's content in their execute.
class GetNodeContentTask : public RequestTask {
public:
    GetNodeContentTask(double nodeId, NodeContentType type);

    double nodeId;
};

class GetNodeContentCallbackTask : public RequestCallbackTask {
public:
    GetNodeContentCallbackTask(RequestCallback* callback, double nodeId, NodeContentType type);
};

// Asks for the content only when it differs from the copy the client holds,
// given by its Adler-32 checksum and length; the reply then carries the new
// content as item 2.
class GetNodeContentIfModifiesCallbackTask : public RequestCallbackTask {
public:
    GetNodeContentIfModifiesCallbackTask(RequestCallback* callback, double nodeId, NodeContentType type,
                                         unsigned crc, unsigned size);

private:
    adt::MemoryBuffer _body;
};

// The content of the user's configuration node.
class GetUserConfContent : public RequestCallbackTask {
public:
    GetUserConfContent(RequestCallback* callback, double nodeId);

private:
    adt::MemoryBuffer _body;
};

// A base for the form launcher, which consumes the form's content.
class GetFormContentTask : public RequestTask {
public:
    explicit GetFormContentTask(double nodeId);
};

// The presentation of a data source.
class GetDSLPresentationTask : public RequestCallbackTask {
public:
    GetDSLPresentationTask(RequestCallback* callback, double nodeId);
};

// Stores a node's content. The bytes are copied: a request waiting for a
// reconnection is sent again from the copy, long after the caller moved on.
// A non-zero stamp (the content's version the caller holds the lock on) goes
// with the request as its extra parameters.
class SetNodeContentCallbackTask : public RequestCallbackTask {
public:
    SetNodeContentCallbackTask(RequestCallback* callback, double nodeId, int64_t stamp, NodeContentKind kind,
                               const void* data, unsigned length);

private:
    adt::MemoryBuffer _content;
    uint8_t _extraParams[16];
};

// --- configurations ---

// Stores the user's configuration content; sent and forgotten.
class SetConfContentTask : public RequestTask {
public:
    SetConfContentTask(double nodeId, const adt::MemoryBuffer& content);

private:
    adt::MemoryBuffer _body;
};

class GetConfigurationTask : public RequestCallbackTask {
public:
    GetConfigurationTask(RequestCallback* callback, double nodeId, ConfigurationType type);

    // For the receiver, which may load several configurations at once.
    ConfigurationType type;
    double nodeId;

private:
    uint8_t _typeParams[16];
};

// Stores a configuration; sent and forgotten. Takes the content over.
class SetConfigurationTask : public RequestTask {
public:
    SetConfigurationTask(double nodeId, ConfigurationType type, adt::MemoryBuffer&& content);

private:
    adt::MemoryBuffer _body;
    uint8_t _typeParams[16];
};

// --- node locks ---

// Takes a lock on a node. Lock key 0 asks for a new lock; a non-zero key
// names the caller's lock, and re-locking (after a reconnection) sends it
// twice.
class LockNodeCallbackTask : public RequestCallbackTask {
public:
    LockNodeCallbackTask(RequestCallback* callback, double nodeId, double lockKey, bool reLock);

private:
    adt::MemoryBuffer _body;
};

// Releases a lock: the caller's body, then the lock key when it is not 0.
class UnlockNodeCallbackTask : public RequestCallbackTask {
public:
    UnlockNodeCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body, double nodeId,
                           double lockKey);

private:
    adt::MemoryBuffer _body;
};

// --- server services with a caller-built body ---

class CheckSpellingTask : public RequestCallbackTask {
public:
    CheckSpellingTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class SpellSuggestTask : public RequestCallbackTask {
public:
    SpellSuggestTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class DataFilterTask : public RequestCallbackTask {
public:
    DataFilterTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class ServerVariableCallbackTask : public RequestCallbackTask {
public:
    ServerVariableCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

// About the current user, taken when the task is made.
class RevokeRolesCallbackTask : public RequestCallbackTask {
public:
    RevokeRolesCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

// About the current user, taken when the task is made.
class PivotNamedConfCallbackTask : public RequestCallbackTask {
public:
    PivotNamedConfCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class GenerateReportCallbackTask : public RequestCallbackTask {
public:
    GenerateReportCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body, double reportNodeId);

private:
    adt::MemoryBuffer _body;
};

class GetFontsTask : public RequestCallbackTask {
public:
    GetFontsTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class GetIconsCallbackTask : public RequestCallbackTask {
public:
    GetIconsCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class GetAllIconIdsCallbackTask : public RequestCallbackTask {
public:
    GetAllIconIdsCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

class GetHelpContentCallbackTask : public RequestCallbackTask {
public:
    GetHelpContentCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

// Any request code with a caller-built body.
class CustomRequestTaskWithArgs : public RequestCallbackTask {
public:
    CustomRequestTaskWithArgs(RequestCallback* callback, double nodeId, unsigned code, const adt::MemoryBuffer& body);

private:
    adt::MemoryBuffer _body;
};

} // namespace core
