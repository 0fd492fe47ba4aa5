// The request tasks that ask the server about a node's children, change a
// node's properties, add a configuration node under a user and ask about a
// user's roles, groups, password and interface settings. Each is complete
// when constructed; the caller queues it on the connection and reads the
// reply in its RequestCallback, except the interface settings request, which
// keeps its reply in userUiSettings.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace adt {
class MemoryTaggedWriter;
class TaggedReader;
} // namespace adt

namespace core {

struct UserUiSettings;

// A callback task that owns its request body, so the bytes stay valid while
// the request is queued, sent and resent.
class BodyRequestCallbackTask : public RequestCallbackTask {
public:
    BodyRequestCallbackTask(int code, double nodeId, RequestCallback* callback);
    ~BodyRequestCallbackTask() override;

    const adt::MemoryBuffer& body() const { return _body; }

protected:
    // Takes the writer's bytes as the body; an empty writer leaves no body.
    void setBody(adt::MemoryTaggedWriter& writer);
    void appendBody(adt::MemoryTaggedWriter& writer);

private:
    void pointQueryAtBody();

    adt::MemoryBuffer _body;
};

class GetNodeChildrenInfoTask : public BodyRequestCallbackTask {
public:
    GetNodeChildrenInfoTask(RequestCallback* callback, double id);
    // Only children of these node types.
    GetNodeChildrenInfoTask(RequestCallback* callback, double id, adt::Array<int, true>& types);
    // The node information option flags; 0x4 never travels.
    GetNodeChildrenInfoTask(RequestCallback* callback, double id, unsigned int options);
    GetNodeChildrenInfoTask(RequestCallback* callback, double id, double otherId, unsigned int value,
                            adt::Array<int, true>& types);
    ~GetNodeChildrenInfoTask() override;

    // Asks for the configuration nodes only; used right after the two-argument
    // constructor.
    GetNodeChildrenInfoTask* setGetConfNodes();
};

struct ModifyNodeParams {
    enum : uint32_t {
        NAME = 0x1,
        IDENTIFIER = 0x2,
        PARENT = 0x4,
        SYMLINK_TARGET = 0x8,
        IMAGE = 0x10,
        ACTION = 0x20,
        TEXT_STYLE = 0x40,
        ITEM21 = 0x80,
        ITEM25 = 0x100,
        ITEMS33_34 = 0x200,
        DESCRIPTION = 0x400,
        FLAG52 = 0x800,
        FLAG82 = 0x1000,
    };

    uint32_t mask = 0;
    adt::LongString name;
    adt::LongString identifier;
    double parentId = 0;
    double symLinkTarget = 0;
    int32_t imageId = 0;
    uint32_t textStyle = 0;
    int32_t actionId = 0;
    adt::LongString text33;
    adt::Array<double, true> ids34;
    adt::LongString description;
    uint8_t flag52 = 0;
    uint8_t flag82 = 0;
};

class ModifyNodeTask : public BodyRequestCallbackTask {
public:
    ModifyNodeTask(RequestCallback* callback, double id, ModifyNodeParams params);
    ~ModifyNodeTask() override;
};

// Adds a configuration node named `name` under the user node `parentId`.
class AddUserConf : public BodyRequestCallbackTask {
public:
    AddUserConf(RequestCallback* callback, double parentId, const char* name);
    ~AddUserConf() override;
};

class GetUserRolesRequestTask : public BodyRequestCallbackTask {
public:
    GetUserRolesRequestTask(double userId, RequestCallback* callback);
    ~GetUserRolesRequestTask() override;
};

class GetUserHasPasswordRequestTask : public BodyRequestCallbackTask {
public:
    GetUserHasPasswordRequestTask(double userId, RequestCallback* callback);
    ~GetUserHasPasswordRequestTask() override;
};

class GetUserGroupsRequestTask : public BodyRequestCallbackTask {
public:
    GetUserGroupsRequestTask(double userId, RequestCallback* callback, int selector);
    ~GetUserGroupsRequestTask() override;
};

class GetUserNodeMetadataRequestTask : public BodyRequestCallbackTask {
public:
    GetUserNodeMetadataRequestTask(double userId, RequestCallback* callback);
    ~GetUserNodeMetadataRequestTask() override;
};

// Asks for the logged-in user's interface settings and keeps them in
// userUiSettings, which the constructor resets to the defaults.
class GetUserUiSettingsRequest : public RequestTask {
public:
    GetUserUiSettingsRequest();
    ~GetUserUiSettingsRequest() override;

    // The reply is read here, on the main thread where userUiSettings is
    // used, rather than in processResult on the connection's receiving thread.
    void execute() override;

    // Fills the settings from a reply. Throws on a malformed item; what was
    // read before it stays.
    static void readReply(adt::TaggedReader& reader, UserUiSettings& settings);
};

} // namespace core
