// What a user meets right after login: the start-up settings (116: the node
// to open and the script to run) and the setting of a new password (106).
#pragma once

#include <cstdint>
#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

class Fixtures;
struct ConfigRequest;

constexpr uint32_t kSetUserPassword = 106;
constexpr uint32_t kGetUserStartup = 116;

RequestOutcome answerUserStartup(const Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                                 const ConfigRequest* login);
RequestOutcome answerSetPassword(Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                                 const ConfigRequest* login);

} // namespace testserver
