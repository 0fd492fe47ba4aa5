#include "thinclient/core/mtd_node_tasks.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_array.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_types.h"

namespace core {

namespace {

// The draw information's image of a locked node.
constexpr int32_t LockedNodeImage = 601;

void setBody(Query& query, const adt::MemoryBuffer& body)
{
    query.body = body.Data();
    query.bodySize = static_cast<uint32_t>(body.Size());
}

void readRecordItems(adt::TaggedReader& reader, NodeInfo& info)
{
    for (;;) {
        const adt::Tag tag = reader.NextTag();
        switch (tag) {
        case 0: return;
        case 1: reader.TagBack(); return;
        case 2: info.type = reader.GetInt32(); break;
        case 3: info.parentId = reader.GetDouble(); break;
        case 4: reader.GetUtf8(info.name); break;
        case 5:
        case 17:
            // A size that is not a whole number of entries is a broken
            // record: refused before it reaches the array.
            adt::GetTaggedArray(reader, info.aclEntrys, "tagInfo.tag_size % sizeof(AclEntry) == 0");
            break;
        case 6: info.size = reader.GetInt32(); break;
        case 7:
            info.symLinkTarget = reader.GetDouble();
            info.isSymLink = true;
            break;
        case 8: info.textStyle = reader.GetUint32(); break;
        case 9: info.imageId = reader.GetInt32(); break;
        case 12: reader.GetUtf8(info.description); break;
        case 13: reader.GetUtf8(info.identifier); break;
        case 14: reader.GetUtf8(info.path); break;
        case 15:
            adt::GetTaggedArray(reader, info.pathIds, "tagInfo.tag_size % sizeof(NodeID) == 0");
            break;
        case 16: info.actionId = reader.GetInt32(); break;
        case 18: info.accessMask = reader.GetUint32(); break;
        case 27: info.value27 = reader.GetInt32(); break;
        case 46: info.cTime = reader.GetDouble(); break;
        case 47: info.mTime = reader.GetDouble(); break;
        case 48: info.mAttrTime = reader.GetDouble(); break;
        case 49: info.aTime = reader.GetDouble(); break;
        case 52: {
            const bool value = reader.GetUint8() != 0;
            info.flag52 = value;
            info.isLocked = info.isLocked || value;
            break;
        }
        case 54: info.modificationUserId = reader.GetDouble(); break;
        case 56: info.flag56 = reader.GetUint8() != 0; break;
        case 57: info.value57 = reader.GetInt32(); break;
        // Its presence is the whole message.
        case 66: info.isLocked = true; break;
        default: break;
        }
    }
}

} // namespace

// --- GetNodeInfoTask ---

GetNodeInfoTask::GetNodeInfoTask(RequestCallback* callback, double id, unsigned int options)
    : RequestCallbackTask(GetNodeInfoRequestCode, id, callback), options(options)
{
    setRequestParams(*this, body, id, options);
}

GetNodeInfoTask::~GetNodeInfoTask() = default;

void GetNodeInfoTask::setRequestParams(Request& request, adt::MemoryBuffer& buffer, double id, unsigned int options)
{
    request.query.requestCode = GetNodeInfoRequestCode;
    request.query.nodeId = id;
    const uint32_t sent = options & ~NodeInfoOptionNotSent;
    if (sent == 0)
        return;
    buffer.Clear();
    {
        adt::TaggedBufferWriter writer(buffer);
        writer.PutUint32(22, sent);
        writer.Flush();
    }
    setBody(request.query, buffer);
}

bool GetNodeInfoTask::extractInfo(adt::TaggedReader& reader, NodeInfo& info)
{
    for (;;) {
        const adt::Tag tag = reader.NextTag();
        if (tag == 0)
            return false;
        if (tag == 1)
            break;
    }
    info.id = reader.GetDouble();
    // The root has its own image; other nodes draw their type's default.
    info.imageId = info.id == 0 ? 1 : -1;
    info.isSymLink = false;
    info.aclEntrys.clear();
    info.isLocked = false;
    info.flag52 = false;
    readRecordItems(reader, info);
    return true;
}

bool GetNodeInfoTask::extractInfo(NodeInfo& info)
{
    if (state != COMPLETE_RESULT)
        return false;
    adt::TaggedBufferReader reader;
    getResultReader(reader);
    return extractInfo(reader, info);
}

void GetNodeInfoTask::extractInfo(adt::TaggedReader& reader, NodeDrawInfo& info)
{
    adt::MemoryBuffer fullNameItems;
    bool hasFullName = false;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case 2: info.type = reader.GetInt32(); break;
        case 4: reader.GetUtf8(info.name); break;
        case 9: {
            const int32_t image = reader.GetInt32();
            if (info.imageId < 1)
                info.imageId = image;
            break;
        }
        case 42:
            reader.Get(fullNameItems);
            hasFullName = true;
            break;
        case 52:
            if (reader.GetUint8() != 0)
                info.imageId = LockedNodeImage;
            break;
        default: break;
        }
    }
    if (info.imageId < 1) {
        if (const NodeTypeDescriptor* row = NodeTypeList::find(info.type))
            info.imageId = row->imageId;
    }
    if (!hasFullName)
        return;
    adt::TaggedBufferReader nested(fullNameItems);
    for (adt::Tag tag = nested.NextTag(); tag != 0; tag = nested.NextTag()) {
        if (tag == 1) {
            nested.GetUtf8(info.userFullName);
            return;
        }
    }
}

// --- GetMultipleNodeContentsCallbackTask ---

GetMultipleNodeContentsCallbackTask::GetMultipleNodeContentsCallbackTask(RequestCallback* callback)
    : RequestCallbackTask(GetMultipleNodeContentsRequestCode, 0, callback), writer(body)
{
}

GetMultipleNodeContentsCallbackTask::~GetMultipleNodeContentsCallbackTask() = default;

void GetMultipleNodeContentsCallbackTask::getNodeInfo(double id)
{
    writer.PutUint32(1, NodeInfoQuestion);
    writer.PutDouble(5, id);
}

void GetMultipleNodeContentsCallbackTask::getContent(double id, bool translated)
{
    writer.PutUint32(1, ContentQuestion);
    if (translated)
        writer.PutFlag(2);
    writer.PutDouble(5, id);
}

void GetMultipleNodeContentsCallbackTask::getContentIfModified(double id, bool translated, unsigned int size,
                                                               unsigned int crc)
{
    writer.PutUint32(1, ContentIfModifiedQuestion);
    if (translated)
        writer.PutFlag(2);
    writer.PutUint32(4, size);
    writer.PutUint32(3, crc);
    writer.PutDouble(5, id);
}

bool GetMultipleNodeContentsCallbackTask::start()
{
    writer.Flush();
    setBody(query, body);
    return RequestCallbackTask::start();
}

} // namespace core
