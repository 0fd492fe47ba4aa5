#include "thinclient/core/update_info_request.h"

#include "adt/adt_tagged_writer.h"

namespace core {

namespace {

constexpr int rqGetServerInfo = 78;

enum UpdateInfoItem : adt::Tag {
    ClientUpdates = 4,
    UpdateText = 5,
    UpdateSelection = 7,
    FullUpdate = 8,
    AboutInfo = 9,
};

void replaceBody(adt::MemoryBuffer& body, adt::MemoryTaggedWriter& writer)
{
    body.Clear();
    writer.Flush();
    writer.AssignTo(body);
}

} // namespace

GetUpdateInfoRequestTask::GetUpdateInfoRequestTask() : RequestCallbackTask(nullptr) {}

GetUpdateInfoRequestTask::~GetUpdateInfoRequestTask() = default;

void GetUpdateInfoRequestTask::getClientUpdateInfo()
{
    adt::MemoryTaggedWriter writer;
    writer.PutFlag(UpdateSelection);
    writer.PutFlag(ClientUpdates);
    replaceBody(body, writer);
}

void GetUpdateInfoRequestTask::getRenewalUpdateInfo(const adt::LongString& text)
{
    adt::MemoryTaggedWriter writer;
    writer.PutFlag(UpdateSelection);
    writer.PutAnsiUtf8(UpdateText, text);
    replaceBody(body, writer);
}

void GetUpdateInfoRequestTask::getFullUpdateInfo(const adt::LongString& text)
{
    adt::MemoryTaggedWriter writer;
    writer.PutFlag(FullUpdate);
    if (text.Length() != 0)
        writer.PutAnsiUtf8(UpdateText, text);
    replaceBody(body, writer);
}

GetUpdateInfoRequestTask* GetUpdateInfoRequestTask::getAboutInfo(RequestCallback* callback, int kind)
{
    attachCallback(callback);
    taskKind = kind;
    adt::MemoryTaggedWriter writer;
    writer.PutFlag(UpdateSelection);
    writer.PutFlag(ClientUpdates);
    writer.PutFlag(AboutInfo);
    replaceBody(body, writer);
    return this;
}

bool GetUpdateInfoRequestTask::start()
{
    query.requestCode = rqGetServerInfo;
    query.body = body.Size() ? body.Data() : nullptr;
    query.bodySize = static_cast<uint32_t>(body.Size());
    asyncSend();
    return true;
}

} // namespace core
