#include "thinclient/core/mtd_node_user_tasks.h"

#include <exception>

#include "adt/adt_assert.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_array.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "thinclient/core/core_intf.h"

namespace core {

namespace {

constexpr int rqAddNode = 2;
constexpr int rqModifyNode = 4;
constexpr int rqGetNodeChildrenInfo = 5;
constexpr int rqGetUserInfo = 103;
constexpr int rqGetUserNodeMetadata = 115;
constexpr int rqGetNodeChildrenInfoOf = 123;

// The node type of a configuration node.
constexpr int32_t configurationNodeType = 16;

constexpr uint32_t optionNotSent = 0x4;

void putText(adt::MemoryTaggedWriter& writer, adt::Tag tag, const adt::LongString& text)
{
    writer.PutRaw(tag, text.c_str(), size_t(text.Length()));
}

void putTypes(adt::MemoryTaggedWriter& writer, adt::Tag tag, const adt::Array<int, true>& types)
{
    writer.PutRaw(tag, types.data(), types.count() * sizeof(int32_t));
}

// Reads an item of int32 values into the array; a malformed item leaves it
// as it was.
void readInt32s(adt::TaggedReader& reader, adt::Array<int32_t>& out, const char* assertText)
{
    adt::GetTaggedArray(reader, out, assertText);
}

bool readFlag(adt::TaggedReader& reader) { return reader.GetUint8() != 0; }

} // namespace

static_assert(sizeof(int) == sizeof(int32_t), "node type filters travel as int32 values");

// --- BodyRequestCallbackTask ---

BodyRequestCallbackTask::BodyRequestCallbackTask(int code, double nodeId, RequestCallback* callback)
    : RequestCallbackTask(code, nodeId, callback)
{
}

BodyRequestCallbackTask::~BodyRequestCallbackTask() = default;

void BodyRequestCallbackTask::setBody(adt::MemoryTaggedWriter& writer)
{
    _body.Clear();
    appendBody(writer);
}

void BodyRequestCallbackTask::appendBody(adt::MemoryTaggedWriter& writer)
{
    if (!writer.IsEmpty()) {
        adt::MemoryBuffer bytes;
        writer.AssignTo(bytes);
        _body.Append(bytes.Data(), bytes.Size());
    }
    pointQueryAtBody();
}

void BodyRequestCallbackTask::pointQueryAtBody()
{
    query.body = _body.IsEmpty() ? nullptr : _body.Data();
    query.bodySize = uint32_t(_body.Size());
}

// --- GetNodeChildrenInfoTask ---

GetNodeChildrenInfoTask::GetNodeChildrenInfoTask(RequestCallback* callback, double id)
    : BodyRequestCallbackTask(rqGetNodeChildrenInfo, id, callback)
{
}

GetNodeChildrenInfoTask::GetNodeChildrenInfoTask(RequestCallback* callback, double id, adt::Array<int, true>& types)
    : BodyRequestCallbackTask(rqGetNodeChildrenInfo, id, callback)
{
    if (types.count() == 0)
        return;
    adt::MemoryTaggedWriter writer;
    putTypes(writer, 3, types);
    setBody(writer);
}

GetNodeChildrenInfoTask::GetNodeChildrenInfoTask(RequestCallback* callback, double id, unsigned int options)
    : BodyRequestCallbackTask(rqGetNodeChildrenInfo, id, callback)
{
    options &= ~optionNotSent;
    if (options == 0)
        return;
    adt::MemoryTaggedWriter writer;
    writer.PutUint32(22, options);
    setBody(writer);
}

GetNodeChildrenInfoTask::GetNodeChildrenInfoTask(RequestCallback* callback, double id, double otherId,
                                                 unsigned int value, adt::Array<int, true>& types)
    : BodyRequestCallbackTask(rqGetNodeChildrenInfoOf, id, callback)
{
    if (types.count() == 0 || otherId == 0)
        return;
    adt::MemoryTaggedWriter writer;
    putTypes(writer, 2, types);
    writer.PutDouble(1, otherId);
    writer.PutUint32(3, value);
    setBody(writer);
}

GetNodeChildrenInfoTask::~GetNodeChildrenInfoTask() = default;

GetNodeChildrenInfoTask* GetNodeChildrenInfoTask::setGetConfNodes()
{
    adt::MemoryTaggedWriter writer;
    writer.PutFlag(6);
    appendBody(writer);
    return this;
}

// --- ModifyNodeTask ---

ModifyNodeTask::ModifyNodeTask(RequestCallback* callback, double id, ModifyNodeParams params)
    : BodyRequestCallbackTask(rqModifyNode, id, callback)
{
    const uint32_t mask = params.mask;
    if (mask == 0)
        return;
    adt::MemoryTaggedWriter writer;
    if (mask & ModifyNodeParams::IDENTIFIER)
        putText(writer, 13, params.identifier);
    if (mask & ModifyNodeParams::PARENT)
        writer.PutDouble(3, params.parentId);
    if (mask & ModifyNodeParams::ITEM21) {
        const uint8_t zeros[8] = {};
        writer.PutRaw(21, zeros, sizeof zeros);
    }
    if (mask & ModifyNodeParams::NAME)
        putText(writer, 4, params.name);
    if (mask & ModifyNodeParams::SYMLINK_TARGET)
        writer.PutDouble(7, params.symLinkTarget);
    if (mask & ModifyNodeParams::IMAGE)
        writer.PutInt32(9, params.imageId);
    if (mask & ModifyNodeParams::DESCRIPTION)
        putText(writer, 12, params.description);
    if (mask & ModifyNodeParams::ACTION)
        writer.PutInt32(16, params.actionId);
    if (mask & ModifyNodeParams::TEXT_STYLE)
        writer.PutUint32(8, params.textStyle);
    if (mask & ModifyNodeParams::ITEM25)
        writer.PutFlag(25);
    if (mask & ModifyNodeParams::ITEMS33_34) {
        putText(writer, 33, params.text33);
        if (params.ids34.count() > 0)
            writer.PutRaw(34, params.ids34.data(), params.ids34.count() * sizeof(double));
    }
    if (mask & ModifyNodeParams::FLAG52)
        writer.PutUint8(52, params.flag52);
    if (mask & ModifyNodeParams::FLAG82)
        writer.PutUint8(82, params.flag82);
    setBody(writer);
}

ModifyNodeTask::~ModifyNodeTask() = default;

// --- AddUserConf ---

// The parent travels in the body; the request itself names no node.
AddUserConf::AddUserConf(RequestCallback* callback, double parentId, const char* name)
    : BodyRequestCallbackTask(rqAddNode, 0, callback)
{
    adt::MemoryTaggedWriter writer;
    writer.PutDouble(3, parentId);
    writer.PutInt32(2, configurationNodeType);
    writer.PutAnsiCharsUtf8(4, name ? name : "");
    setBody(writer);
}

AddUserConf::~AddUserConf() = default;

// --- user requests ---

namespace {

void writeSelector(adt::MemoryTaggedWriter& writer, int32_t selector) { writer.PutInt32(1, selector); }

} // namespace

GetUserRolesRequestTask::GetUserRolesRequestTask(double userId, RequestCallback* callback)
    : BodyRequestCallbackTask(rqGetUserInfo, userId, callback)
{
    adt::MemoryTaggedWriter writer;
    writeSelector(writer, 2);
    setBody(writer);
}

GetUserRolesRequestTask::~GetUserRolesRequestTask() = default;

GetUserHasPasswordRequestTask::GetUserHasPasswordRequestTask(double userId, RequestCallback* callback)
    : BodyRequestCallbackTask(rqGetUserInfo, userId, callback)
{
    adt::MemoryTaggedWriter writer;
    writeSelector(writer, 8);
    setBody(writer);
}

GetUserHasPasswordRequestTask::~GetUserHasPasswordRequestTask() = default;

GetUserGroupsRequestTask::GetUserGroupsRequestTask(double userId, RequestCallback* callback, int selector)
    : BodyRequestCallbackTask(rqGetUserInfo, userId, callback)
{
    adt::MemoryTaggedWriter writer;
    writeSelector(writer, selector);
    setBody(writer);
}

GetUserGroupsRequestTask::~GetUserGroupsRequestTask() = default;

GetUserNodeMetadataRequestTask::GetUserNodeMetadataRequestTask(double userId, RequestCallback* callback)
    : BodyRequestCallbackTask(rqGetUserNodeMetadata, userId, callback)
{
}

GetUserNodeMetadataRequestTask::~GetUserNodeMetadataRequestTask() = default;

// --- GetUserUiSettingsRequest ---

GetUserUiSettingsRequest::GetUserUiSettingsRequest() : RequestTask(rqGetUserNodeMetadata, 0)
{
    userUiSettings = UserUiSettings();
    query.nodeId = currentConnectedUserID;
    userUiSettings.userId = currentConnectedUserID;
}

GetUserUiSettingsRequest::~GetUserUiSettingsRequest() = default;

void GetUserUiSettingsRequest::execute()
{
    adt::TaggedBufferReader reader;
    getResultReader(reader);
    try {
        readReply(reader, userUiSettings);
    } catch (const std::exception& e) {
        adt::StringBuffer line;
        line.Append("GetUserUiSettingsRequest: ").Append(e.what());
        adt::WriteLog(adt::LogError, line.c_str());
    }
}

void GetUserUiSettingsRequest::readReply(adt::TaggedReader& reader, UserUiSettings& settings)
{
    bool newForm = false;
    while (const adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case 38: {
            const int32_t v = reader.GetInt32();
            settings.userInterface = (v == 0 || v == 1) ? v : 0;
            break;
        }
        case 39: {
            if (newForm)
                break;
            settings.flag95 = false;
            settings.flag90 = true;
            settings.hasRestrictedNodeTypes = false;
            settings.restrictedNodeTypes.clear();
            settings.editNamedConfigurations = false;
            settings.flag106 = false;
            settings.editNavigator = false;
            settings.showRecordHistory = false;
            settings.oldFormFlag = false;
            adt::MemoryTaggedReader old;
            reader.Get(old);
            while (const adt::Tag sub = old.NextTag()) {
                switch (sub) {
                case 3:
                    readInt32s(old, settings.restrictedNodeTypes,
                               "userUiSettings.restrictedNodeTypes.count() * 4 == reader.CurrentTagSize()");
                    settings.hasRestrictedNodeTypes = true;
                    break;
                case 5:
                    settings.flag95 = true;
                    break;
                case 2:
                    settings.flag90 = readFlag(old);
                    break;
                default:
                    break;
                }
            }
            break;
        }
        case 42: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            while (const adt::Tag sub = nested.NextTag()) {
                if (sub == 7) {
                    settings.value42 = nested.GetDouble();
                    break;
                }
            }
            break;
        }
        case 83: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            while (const adt::Tag sub = nested.NextTag()) {
                if (sub != 1)
                    continue;
                nested.NextTag();
                nested.GetDouble(151, settings.rootNodeId);
            }
            break;
        }
        case 90:
            settings.flag90 = readFlag(reader);
            newForm = true;
            break;
        case 93:
            readInt32s(reader, settings.restrictedNodeTypes,
                       "userUiSettings.restrictedNodeTypes.count() * 4 == in.CurrentTagSize()");
            settings.hasRestrictedNodeTypes = true;
            break;
        case 95:
            settings.flag95 = readFlag(reader);
            newForm = true;
            break;
        case 97:
            settings.editNamedConfigurations = readFlag(reader);
            newForm = true;
            break;
        case 99:
            settings.flag106 = settings.editNavigator = readFlag(reader);
            newForm = true;
            break;
        case 102:
            settings.showRecordHistory = readFlag(reader);
            newForm = true;
            break;
        case 104:
            settings.flag104 = readFlag(reader);
            newForm = true;
            break;
        case 106:
            settings.flag106 = readFlag(reader);
            newForm = true;
            break;
        case 108:
            settings.editNavigator = readFlag(reader);
            newForm = true;
            break;
        default:
            break;
        }
    }
    if (settings.userInterface == 1) {
        settings.flag90 = true;
        settings.showRecordHistory = true;
        settings.flag104 = true;
    }
}

} // namespace core
