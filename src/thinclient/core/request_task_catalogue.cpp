#include "thinclient/core/request_task_catalogue.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"

namespace core {

namespace {

// Server versions as agentServerVersionNumber packs them.
constexpr uint32_t Version_5_2_3000 = 84020152;
constexpr uint32_t Version_5_2_3034 = 84020186;

constexpr int GetNodeContent = 10;
constexpr int SetNodeContent = 11;
constexpr int GetTranslatedNodeContent = 13;
constexpr int LockNode = 70;
constexpr int UnlockNode = 71;
constexpr int GlobalServerVariable = 81;
constexpr int GetNodeContentIfModified = 88;
constexpr int RevokeRoles = 130;
constexpr int SetUserConf = 134;
constexpr int GetConfiguration = 137;
constexpr int SetConfiguration = 138;
constexpr int GenerateReport = 200;
constexpr int DataFilter = 534;
constexpr int PivotConf = 547;
constexpr int CheckSpelling = 555;
constexpr int GetSpellSuggest = 556;
constexpr int GetFonts = 557;
constexpr int GetIcons = 563;
constexpr int GetAllIconIds = 564;
constexpr int GetHelpContent = 568;
constexpr int GetDataSourcePresentation = 571;
constexpr int GetDslNodeContent = 572;
constexpr int SetDslNodeContent = 573;
constexpr int GetRuntimeNodeContent = 574;
constexpr int GetFormContent = 575;

// The header's fourth word, for the requests that set it.
constexpr int32_t SessionWord = -1;

int nodeContentRequestCode(NodeContentType type)
{
    const uint32_t version = agentServerVersionNumber;
    if (version > Version_5_2_3000) {
        switch (type) {
        case TranslatedNodeContent: return GetTranslatedNodeContent;
        case RuntimeNodeContent: return version >= Version_5_2_3034 ? GetRuntimeNodeContent : GetNodeContent;
        case DslNodeContent: return GetDslNodeContent;
        default: return GetNodeContent;
        }
    }
    return type == TranslatedNodeContent ? GetTranslatedNodeContent : GetNodeContent;
}

void setBody(Query& query, const adt::MemoryBuffer& body)
{
    query.body = body.Data();
    query.bodySize = static_cast<uint32_t>(body.Size());
}

// The body becomes the task's own copy of the caller's bytes.
void copyBody(Query& query, adt::MemoryBuffer& store, const adt::MemoryBuffer& source)
{
    store.Assign(source.Data(), source.Size());
    setBody(query, store);
}

// A stream of item 1 = the configuration type, in a 16-byte store.
uint32_t writeTypeParams(ConfigurationType type, uint8_t (&store)[16])
{
    adt::MemoryTaggedWriter writer;
    writer.PutInt32(1, type);
    return static_cast<uint32_t>(writer.AssignTo(store, sizeof store));
}

} // namespace

// --- node contents ---

GetNodeContentTask::GetNodeContentTask(double nodeId, NodeContentType type)
    : RequestTask(nodeContentRequestCode(type), nodeId), nodeId(nodeId)
{
}

GetNodeContentCallbackTask::GetNodeContentCallbackTask(RequestCallback* callback, double nodeId,
                                                       NodeContentType type)
    : RequestCallbackTask(nodeContentRequestCode(type), nodeId, callback)
{
}

GetNodeContentIfModifiesCallbackTask::GetNodeContentIfModifiesCallbackTask(RequestCallback* callback,
                                                                           double nodeId, NodeContentType type,
                                                                           unsigned crc, unsigned size)
    : RequestCallbackTask(GetNodeContentIfModified, nodeId, callback)
{
    {
        adt::TaggedBufferWriter writer(_body);
        writer.PutUint32(1, crc);
        writer.PutUint32(4, size);
        if (type == TranslatedNodeContent)
            writer.PutFlag(3);
        writer.PutInt32(7, type);
    }
    setBody(query, _body);
    // The trace shows which copy the client asked about, whatever the reply.
    traceParams.Assign(_body.Data(), _body.Size());
}

GetUserConfContent::GetUserConfContent(RequestCallback* callback, double nodeId)
    : RequestCallbackTask(GetNodeContent, nodeId, callback)
{
    {
        adt::TaggedBufferWriter writer(_body);
        writer.PutFlag(6);
    }
    setBody(query, _body);
}

GetFormContentTask::GetFormContentTask(double nodeId) : RequestTask(GetFormContent, nodeId) {}

GetDSLPresentationTask::GetDSLPresentationTask(RequestCallback* callback, double nodeId)
    : RequestCallbackTask(GetDataSourcePresentation, nodeId, callback)
{
}

SetNodeContentCallbackTask::SetNodeContentCallbackTask(RequestCallback* callback, double nodeId, int64_t stamp,
                                                       NodeContentKind kind, const void* data, unsigned length)
    : RequestCallbackTask(kind == DslNodeContentKind ? SetDslNodeContent : SetNodeContent, nodeId, callback)
{
    query.s = SessionWord;
    _content.Assign(data, length);
    setBody(query, _content);
    if (stamp == 0)
        return;
    adt::MemoryTaggedWriter writer;
    writer.PutInt64(1, stamp);
    adt::MemoryBlock block;
    writer.GetMemory(block);
    ADT_ASSERT_TEXT(block.size <= sizeof(_extraParams), "extraSize <= sizeof(_extraParams)");
    if (block.size > sizeof(_extraParams))
        return;
    std::memcpy(_extraParams, block.data, block.size);
    query.extra = _extraParams;
    query.extraSize = static_cast<uint32_t>(block.size);
}

// --- configurations ---

SetConfContentTask::SetConfContentTask(double nodeId, const adt::MemoryBuffer& content)
    : RequestTask(SetUserConf, nodeId)
{
    copyBody(query, _body, content);
}

GetConfigurationTask::GetConfigurationTask(RequestCallback* callback, double nodeId, ConfigurationType type)
    : RequestCallbackTask(GetConfiguration, nodeId, callback), type(type), nodeId(nodeId)
{
    query.body = _typeParams;
    query.bodySize = writeTypeParams(type, _typeParams);
}

SetConfigurationTask::SetConfigurationTask(double nodeId, ConfigurationType type, adt::MemoryBuffer&& content)
    : RequestTask(SetConfiguration, nodeId)
{
    _body.MoveFrom(content);
    setBody(query, _body);
    query.extra = _typeParams;
    query.extraSize = writeTypeParams(type, _typeParams);
}

// --- node locks ---

LockNodeCallbackTask::LockNodeCallbackTask(RequestCallback* callback, double nodeId, double lockKey, bool reLock)
    : RequestCallbackTask(LockNode, nodeId, callback)
{
    if (lockKey != 0) {
        adt::TaggedBufferWriter writer(_body);
        writer.PutDouble(2, lockKey);
        if (reLock)
            writer.PutDouble(3, lockKey);
    }
    setBody(query, _body);
}

UnlockNodeCallbackTask::UnlockNodeCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body,
                                               double nodeId, double lockKey)
    : RequestCallbackTask(UnlockNode, nodeId, callback)
{
    _body.Assign(body.Data(), body.Size());
    if (lockKey != 0) {
        adt::TaggedBufferWriter writer(_body);
        writer.PutDouble(2, lockKey);
    }
    setBody(query, _body);
}

// --- server services with a caller-built body ---

CheckSpellingTask::CheckSpellingTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(CheckSpelling, 0, callback)
{
    copyBody(query, _body, body);
}

SpellSuggestTask::SpellSuggestTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(GetSpellSuggest, 0, callback)
{
    copyBody(query, _body, body);
}

DataFilterTask::DataFilterTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(DataFilter, 0, callback)
{
    copyBody(query, _body, body);
}

ServerVariableCallbackTask::ServerVariableCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(GlobalServerVariable, 0, callback)
{
    query.s = SessionWord;
    copyBody(query, _body, body);
}

RevokeRolesCallbackTask::RevokeRolesCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(RevokeRoles, application::currentUserId(), callback)
{
    query.s = SessionWord;
    copyBody(query, _body, body);
}

PivotNamedConfCallbackTask::PivotNamedConfCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(PivotConf, application::currentUserId(), callback)
{
    query.s = SessionWord;
    copyBody(query, _body, body);
}

GenerateReportCallbackTask::GenerateReportCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body,
                                                       double reportNodeId)
    : RequestCallbackTask(GenerateReport, reportNodeId, callback)
{
    query.s = SessionWord;
    copyBody(query, _body, body);
}

GetFontsTask::GetFontsTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(GetFonts, 0, callback)
{
    copyBody(query, _body, body);
}

GetIconsCallbackTask::GetIconsCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(GetIcons, 0, callback)
{
    copyBody(query, _body, body);
}

GetAllIconIdsCallbackTask::GetAllIconIdsCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(GetAllIconIds, 0, callback)
{
    copyBody(query, _body, body);
}

GetHelpContentCallbackTask::GetHelpContentCallbackTask(RequestCallback* callback, const adt::MemoryBuffer& body)
    : RequestCallbackTask(GetHelpContent, 0, callback)
{
    copyBody(query, _body, body);
}

CustomRequestTaskWithArgs::CustomRequestTaskWithArgs(RequestCallback* callback, double nodeId, unsigned code,
                                                     const adt::MemoryBuffer& body)
    : RequestCallbackTask(static_cast<int>(code), nodeId, callback)
{
    copyBody(query, _body, body);
}

} // namespace core
