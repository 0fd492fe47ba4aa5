// TEMPORARY: stands in for the login dialogue and its session data while
// they are being built on their own branch. Everything here switches itself
// off once their headers are in the tree; this file and its source are then
// deleted.
#pragma once

#if __has_include("common/session_data.h")
#include "common/session_data.h"
#else
#include <cstdint>

#include "adt/adt_string.h"

extern uint32_t client_version[4];
extern adt::LongString clientComputerName;
extern adt::LongString clientComputerDomainName;
extern adt::LongString clientComputerUserName;
extern adt::LongString clientComputerIPonServer;
extern adt::LongString serverAgentName;
extern adt::LongString stripServerHostName;
void SetErrorLogLevelText();
#endif

#if __has_include("common/authentication.h")
#include "common/authentication.h"
#else
class Authentication {
public:
    virtual ~Authentication() = default;
};
#endif
