// Per-user configurations: get (137) and set (138) by type and node id,
// kept in memory for the life of the server.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "testserver/request_handlers.h"

namespace testserver {

// Contents by user login, type and node id.
class ConfigStore {
public:
    const std::string* find(const std::string& user, int32_t type, double nodeId) const;
    void put(const std::string& user, int32_t type, double nodeId, std::string content);

private:
    std::map<std::tuple<std::string, int32_t, double>, std::string> _contents;
};

// What a configuration request needs beyond its header and body: the store,
// the logged-in user and the request's parameter block.
struct ConfigRequest {
    ConfigStore* store = nullptr;
    std::string user;
    std::string extra;
};

constexpr uint32_t kGetConfiguration = 137;
constexpr uint32_t kSetConfiguration = 138;

// A configuration never stored is answered with no bytes. The type, item 1
// of the body (get) or of the parameter block (set), must be 0 to 111.
RequestOutcome answerConfigRequest(const RequestHeader& header, std::string_view body, const ConfigRequest* request);

} // namespace testserver
