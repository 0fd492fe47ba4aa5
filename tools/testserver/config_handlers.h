// Per-user configurations, kept in memory for the life of the server: get
// (137) and set (138) by type and node id, and the users' configuration
// nodes: created under the user's node (2), listed (5 with item 6), read
// (10) and written (134).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "testserver/request_handlers.h"

namespace testserver {

class Fixtures;

// A configuration node (type 16) of one user, child of the user's node.
struct UserConfNode {
    double id = 0;
    double userId = 0;
    std::string name; // UTF-8
    std::string content;
};

// Contents by user login, type and node id; configuration nodes by id.
class ConfigStore {
public:
    const std::string* find(const std::string& user, int32_t type, double nodeId) const;
    void put(const std::string& user, int32_t type, double nodeId, std::string content);

    UserConfNode* findNode(double id);
    // A new node with an id that no fixture node has.
    UserConfNode& addNode(const Fixtures& fixtures, double userId, std::string name);
    // In the order they were made.
    std::vector<const UserConfNode*> nodesOf(double userId) const;

private:
    std::map<std::tuple<std::string, int32_t, double>, std::string> _contents;
    std::map<double, UserConfNode> _nodes;
    std::vector<double> _nodeOrder;
    double _nextNodeId = 1000000;
};

// What a configuration request needs beyond its header and body: the store,
// the logged-in user and the request's parameter block.
struct ConfigRequest {
    ConfigStore* store = nullptr;
    std::string user;
    std::string extra;
    double userId = 0;
};

constexpr uint32_t kSetUserConfContent = 134;
constexpr uint32_t kGetConfiguration = 137;
constexpr uint32_t kSetConfiguration = 138;
constexpr int32_t kConfigurationNodeType = 16;

// A configuration never stored is answered with no bytes. The type, item 1
// of the body (get) or of the parameter block (set), must be 0 to 111.
RequestOutcome answerConfigRequest(const RequestHeader& header, std::string_view body, const ConfigRequest* request);

// Add (2): items 3 (the parent, the requester's own user node), 2 (type 16,
// the only type made here) and 4 (the name, wire text); the reply is the new
// node's record (items 1, 2, 3, 4).
// Children (5) with item 6 alone: the records of the configuration nodes of
// the requester's own user node, oldest first.
// Set content (134): the body replaces the content of the requester's own
// configuration node.
// Whether an add (2) or children (5) request is about a user's configuration
// nodes: an add of type 16 under a user's node, or a children request with
// item 6 on a user's node. The rest of those requests belong to the
// metadata tree.
bool isUserConfRequest(const Fixtures& fixtures, const RequestHeader& header, std::string_view body);

RequestOutcome answerUserConfRequest(const Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                                     const ConfigRequest* request);
// The content of a configuration node for request 10; null when the id is
// no configuration node, so that the fixtures answer.
const UserConfNode* findUserConfNode(const RequestHeader& header, const ConfigRequest* request);

} // namespace testserver
