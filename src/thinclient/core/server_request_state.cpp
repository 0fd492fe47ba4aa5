// The server's progress records: how a request applies them to its stack of
// levels and hands out what changed. The request's other members are in
// request.cpp.
#include "thinclient/core/server_request_state.h"

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/request_task.h"

namespace core {

namespace {

ServerRequestState& pushLevel(adt::VectorOfClass<ServerRequestState>& stack, int32_t number)
{
    ServerRequestState& level = stack.PushBack(ServerRequestState());
    level.createdNo = number;
    level.changedNo = number;
    level.captionNo = number;
    level.instructionNo = number;
    level.textNo = number;
    return level;
}

void logIgnored(const Request& request, const char* what)
{
    adt::StringBuffer line;
    line.Append("processServerRequestState: ").Append(what).Append(", request no=") << request.serialNo;
    adt::WriteLog(adt::LogWarning, line.c_str());
}

void putText(adt::TaggedWriter& writer, adt::Tag tag, const adt::LongString& text)
{
    writer.PutRaw(tag, text.c_str(), static_cast<size_t>(text.Length()));
}

void putRange(adt::TaggedWriter& writer, const ServerRequestState& level)
{
    writer.PutUint32(ServerStateProgressExtra, static_cast<uint32_t>(level.progressExtra));
    writer.PutUint32(ServerStateProgressMin, static_cast<uint32_t>(level.progressMin));
    writer.PutUint32(ServerStateProgressMax, static_cast<uint32_t>(level.progressMax));
    writer.PutUint32(ServerStateProgressPos, static_cast<uint32_t>(level.progressPos));
}

} // namespace

int32_t Request::beginServerStateRecord()
{
    const int32_t n = ++serverStateNo;
    // A first level is one the reader already knows, so that only what this
    // record changes in it counts as new.
    if (serverStates.Count() == 0)
        pushLevel(serverStates, serverStateReadNo);
    return n;
}

void Request::processServerRequestState(adt::MemoryBuffer& record)
{
    const int32_t n = beginServerStateRecord();

    bool reportedNoLevel = false;
    adt::TaggedBufferReader reader(record);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        const bool levelItem = (tag >= ServerStateCaption && tag <= ServerStateInstruction && tag != ServerStateLogLine);
        if (levelItem && serverStates.Count() == 0) {
            // A pop in this record removed the last level: nothing to change.
            if (!reportedNoLevel)
                logIgnored(*this, "level item after the last level was removed");
            reportedNoLevel = true;
            continue;
        }
        ServerRequestState* top = serverStates.Count() ? &serverStates[serverStates.Count() - 1] : nullptr;
        switch (tag) {
        case ServerStateCaption:
            reader.GetAnsi(top->caption);
            top->captionNo = top->changedNo = n;
            break;
        case ServerStateText:
            reader.GetAnsi(top->text);
            top->textNo = top->changedNo = n;
            break;
        case ServerStateInstruction:
            reader.GetAnsi(top->instruction);
            top->instructionNo = top->changedNo = n;
            break;
        case ServerStateLogLine:
            serverStateLines.PushBack(reader.GetAnsi());
            break;
        case ServerStateProgressMin:
            top->progressMin = static_cast<int32_t>(reader.GetUint32());
            top->changedNo = n;
            break;
        case ServerStateProgressMax:
            top->progressMax = static_cast<int32_t>(reader.GetUint32());
            top->changedNo = n;
            break;
        case ServerStateProgressPos:
            top->progressPos = static_cast<int32_t>(reader.GetUint32());
            top->changedNo = n;
            break;
        case ServerStateProgressExtra:
            top->progressExtra = static_cast<int32_t>(reader.GetUint32());
            top->changedNo = n;
            break;
        case ServerStatePush:
            pushLevel(serverStates, n);
            break;
        case ServerStatePop:
            if (serverStates.Count() == 0)
                logIgnored(*this, "pop of an empty progress stack ignored");
            else
                serverStates.DeleteAt(serverStates.Count() - 1);
            break;
        case ServerStateMessage: {
            adt::LongString message;
            reader.GetUtf8(message);
            if (serverMessages.Count() < MaxServerMessages)
                serverMessages.PushBack(message);
            adt::WriteLog(adt::LogInfo, message.c_str());
            break;
        }
        case ServerStateTraceLabel: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            adt::LongString label;
            if (getTraceLabel(nested, label))
                requestInspector.traceLabel(label.c_str(), query.nodeId);
            break;
        }
        default:
            break;
        }
    }
}

void Request::getServerRequestState(adt::MemoryBuffer& out, int levels)
{
    const int32_t readNo = serverStateReadNo;
    const int count = serverStates.Count();
    adt::MemoryTaggedWriter writer;
    int32_t highestWritten = 0;
    bool wroteLevel = false;

    int first = count;
    if (levels < 0) {
        first = 0;
    } else {
        for (int i = 0; i < count; ++i) {
            if (serverStates[i].changedNo > readNo) {
                first = i;
                break;
            }
        }
        if (first < count) {
            // The reader's levels from `first` up that no longer exist as it knows them.
            const int stale = serverStates[first].createdNo > readNo ? levels - first : levels - first - 1;
            for (int k = 0; k < stale; ++k)
                writer.PutFlag(ServerStatePop);
        }
    }
    const bool everything = levels < 0;
    for (int i = first; i < count; ++i) {
        const ServerRequestState& level = serverStates[i];
        if (level.createdNo > readNo)
            writer.PutFlag(ServerStatePush);
        if (everything || level.captionNo > readNo)
            putText(writer, ServerStateCaption, level.caption);
        if (everything || level.instructionNo > readNo)
            putText(writer, ServerStateInstruction, level.instruction);
        if (everything || level.textNo > readNo)
            putText(writer, ServerStateText, level.text);
        putRange(writer, level);
        if (!wroteLevel || level.changedNo > highestWritten)
            highestWritten = level.changedNo;
        wroteLevel = true;
    }
    if (wroteLevel)
        serverStateReadNo = highestWritten;

    for (const adt::LongString& line : serverStateLines)
        putText(writer, ServerStateLogLine, line);
    serverStateLines.Clear();

    writer.AssignTo(out);
}

bool Request::tryGetServerRequestState(adt::MemoryBuffer& out)
{
    if (serverStates.Count() == 0)
        return false;
    getServerRequestState(out, -1);
    return true;
}

bool RequestQueue::getServerRequestState(adt::MemoryBuffer& out, int dmId, int dsId)
{
    for (Request* request = list.Head(); request; request = adt::LinkedList<Request>::Next(request)) {
        if (request->dmId == dmId && request->dsId == dsId && request->tryGetServerRequestState(out))
            return true;
    }
    return false;
}

} // namespace core
