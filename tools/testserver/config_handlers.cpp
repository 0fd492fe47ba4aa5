#include "testserver/config_handlers.h"

#include <optional>

#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

const char* const kNoUser = "Пользователь не вошел в систему";
const char* const kNoRights = "Недостаточно прав";
constexpr int32_t kTypeCount = 112;

// Item 1, the only item, a 32-bit type number 0 to 111.
std::optional<int32_t> typeOf(std::string_view block, std::string& problem)
{
    std::optional<int32_t> type;
    TagReader r(block);
    TagItem item;
    while (r.next(item)) {
        if (item.tag != 1) {
            problem = "неизвестный элемент " + std::to_string(item.tag);
            return std::nullopt;
        }
        type = payloadI32(item);
    }
    if (!type) {
        problem = "нет типа конфигурации";
        return std::nullopt;
    }
    if (*type < 0 || *type >= kTypeCount) {
        problem = "неверный тип конфигурации " + std::to_string(*type);
        return std::nullopt;
    }
    return type;
}

std::string nodeRecord(const UserConfNode& node)
{
    TagWriter w;
    w.putF64(1, node.id);
    w.putI32(2, kConfigurationNodeType);
    w.putF64(3, node.userId);
    w.putWireText(4, node.name);
    return w.take();
}

// The requester's own user node, or why the node is not it.
std::optional<RequestOutcome> checkOwnUserNode(const Fixtures& fixtures, const ConfigRequest& request, double nodeId)
{
    if (nodeId == request.userId)
        return std::nullopt;
    if (fixtures.findNode(nodeId))
        return failedOutcome(kNoRights, "узел " + formatNumber(nodeId) + " не является узлом пользователя " + request.user);
    return failedOutcome(kNodeNotFound, "");
}

RequestOutcome addConfNode(const Fixtures& fixtures, std::string_view body, const ConfigRequest& request)
{
    std::optional<double> parent;
    std::optional<int32_t> type;
    std::optional<std::string> name;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 2: type = payloadI32(item); break;
        case 3: parent = payloadF64(item); break;
        case 4: name = decodeWireText(item.payload); break;
        default: return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
        }
    }
    if (!parent || !type || !name)
        return failedOutcome(kBadParameters, "нужны элементы 2, 3 и 4");
    if (*type != kConfigurationNodeType)
        return failedOutcome(kBadParameters, "неверный тип узла " + std::to_string(*type));
    if (name->empty())
        return failedOutcome(kBadParameters, "пустое имя узла");
    if (auto refused = checkOwnUserNode(fixtures, request, *parent))
        return *refused;
    return dataOutcome(nodeRecord(request.store->addNode(fixtures, request.userId, std::move(*name))));
}

RequestOutcome listConfNodes(const Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                             const ConfigRequest& request)
{
    bool confNodes = false;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag != 6 || !item.payload.empty())
            return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
        confNodes = true;
    }
    // Only the configuration nodes are kept here; the tree's children come
    // from the fixtures' node records.
    if (!confNodes)
        return failedOutcome(kBadParameters, "нужен элемент 6");
    if (auto refused = checkOwnUserNode(fixtures, request, header.nodeId))
        return *refused;
    std::string records;
    for (const UserConfNode* node : request.store->nodesOf(request.userId))
        records += nodeRecord(*node);
    return dataOutcome(std::move(records));
}

RequestOutcome setConfContent(const Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                              const ConfigRequest& request)
{
    UserConfNode* node = request.store->findNode(header.nodeId);
    if (!node || node->userId != request.userId) {
        if (fixtures.findNode(header.nodeId))
            return failedOutcome(kBadParameters, "узел " + formatNumber(header.nodeId) + " не является узлом конфигурации");
        return failedOutcome(kNodeNotFound, "");
    }
    node->content = std::string(body);
    return dataOutcome({});
}

} // namespace

UserConfNode* ConfigStore::findNode(double id)
{
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : &it->second;
}

UserConfNode& ConfigStore::addNode(const Fixtures& fixtures, double userId, std::string name)
{
    while (fixtures.findNode(_nextNodeId) || _nodes.count(_nextNodeId))
        ++_nextNodeId;
    const double id = _nextNodeId++;
    _nodeOrder.push_back(id);
    UserConfNode& node = _nodes[id];
    node.id = id;
    node.userId = userId;
    node.name = std::move(name);
    return node;
}

std::vector<const UserConfNode*> ConfigStore::nodesOf(double userId) const
{
    std::vector<const UserConfNode*> out;
    for (double id : _nodeOrder) {
        const UserConfNode& node = _nodes.at(id);
        if (node.userId == userId)
            out.push_back(&node);
    }
    return out;
}

const std::string* ConfigStore::find(const std::string& user, int32_t type, double nodeId) const
{
    auto it = _contents.find({user, type, nodeId});
    return it == _contents.end() ? nullptr : &it->second;
}

void ConfigStore::put(const std::string& user, int32_t type, double nodeId, std::string content)
{
    _contents[{user, type, nodeId}] = std::move(content);
}

RequestOutcome answerConfigRequest(const RequestHeader& header, std::string_view body, const ConfigRequest* request)
{
    if (!request || !request->store || request->user.empty())
        return failedOutcome(kNoUser, "");
    std::string problem;
    const bool isGet = header.code == kGetConfiguration;
    const std::optional<int32_t> type = typeOf(isGet ? body : std::string_view(request->extra), problem);
    if (!type)
        return failedOutcome(kBadParameters, problem);
    RequestOutcome r;
    if (isGet) {
        if (const std::string* stored = request->store->find(request->user, *type, header.nodeId))
            r.data = *stored;
    } else {
        request->store->put(request->user, *type, header.nodeId, std::string(body));
    }
    return r;
}

RequestOutcome answerUserConfRequest(const Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                                     const ConfigRequest* request)
{
    if (!request || !request->store || request->user.empty())
        return failedOutcome(kNoUser, "");
    switch (header.code) {
    case kAddNode:
        return addConfNode(fixtures, body, *request);
    case kGetNodeChildren:
        return listConfNodes(fixtures, header, body, *request);
    default:
        return setConfContent(fixtures, header, body, *request);
    }
}

bool isUserConfRequest(const Fixtures& fixtures, const RequestHeader& header, std::string_view body)
{
    if (header.code != kAddNode && header.code != kGetNodeChildren)
        return false;
    bool confItem = false;
    double target = header.nodeId;
    try {
        TagReader r(body);
        TagItem item;
        while (r.next(item)) {
            if (header.code == kGetNodeChildren && item.tag == 6)
                confItem = true;
            if (header.code == kAddNode && item.tag == 2)
                confItem = payloadI32(item) == kConfigurationNodeType;
            if (header.code == kAddNode && item.tag == 3)
                target = payloadF64(item);
        }
    } catch (const ProtocolError&) {
        // A broken body is the tree handlers' to refuse.
        return false;
    }
    return confItem && fixtures.findUserById(target) != nullptr;
}

const UserConfNode* findUserConfNode(const RequestHeader& header, const ConfigRequest* request)
{
    if (!request || !request->store)
        return nullptr;
    const UserConfNode* node = request->store->findNode(header.nodeId);
    // Another user's configuration is none of the requester's business.
    return node && node->userId == request->userId ? node : nullptr;
}

} // namespace testserver
