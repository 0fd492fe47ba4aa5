// Session data: what the login hands to the rest of the program. The
// connection fills these at every login; everything else reads them, mostly
// through the accessors of the namespace application.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "common/version_info.h"

namespace adt {
class StringBuffer;
}

// The server's version (item 71 of the login) and its channel.
extern core::VersionInfo agent_server_version;
// The server version packed as agentVersionNumber() packs it; features of the
// server are gated on it.
extern uint32_t agentServerVersionNumber;
extern bool agentSupportsBooleans;
extern bool agentSupportsConfigurationV2;

// The client's version as the login screen passes it: major, minor, build and
// channel number, sent as they lie in memory.
extern uint32_t client_version[4];

extern double clientSessionID;
extern double currentConnectedUserID;
// Set by scripts; a non-zero value is sent with the next login and then is the
// effective user.
extern double currentEffectiveUserID;
extern double applicationID;

// The server's password policy and identity.
extern int32_t serverAgentProcessId;
extern adt::LongString serverFQDN;
extern int32_t serverAuthPasswordMinLength;
extern int32_t serverAuthPasswordAdminLength;
extern int32_t serverAuthPasswordServiceLength;
extern bool serverAuthPasswordComplex;
extern bool serverAuthPasswordDifferent;

// Kerberos: the domain controller and the service the server names, and the
// kind of exchange it expects (0, or 2 once it named its service).
extern adt::LongString server_AD_DC;
extern adt::LongString serverKrbService;
extern int32_t serverAuthenticationType;

// Offsets as "+03:00"; the client's is sent with the login, the server's
// arrives with it.
extern adt::LongString clientTimeZone;
extern adt::LongString serverTimeZone;
extern bool useServerTimeZone;
// Cleared by the option "--no-time-zone"; starts true.
extern bool useTimeZone;
// The web token of the option "--jwt=".
extern adt::LongString JWT;

// The machine, its domain and the operating-system user, filled by the shell.
extern adt::LongString clientComputerName;
extern adt::LongString clientComputerDomainName;
extern adt::LongString clientComputerUserName;
// This machine's address as the server sees it.
extern adt::LongString clientComputerIPonServer;
// The database (agent) logged in to.
extern adt::LongString serverAgentName;
// The host of the server text the user entered, UTF-8.
extern adt::LongString stripServerHostName;

// (major & 15) << 24 | (minor & 15) << 16 | (build & 65535).
constexpr uint32_t agentVersionNumber(uint32_t major, uint32_t minor, uint32_t build)
{
    return (major & 15) << 24 | (minor & 15) << 16 | (build & 65535);
}

// Recomputes agentServerVersionNumber and the feature flags from agent_server_version.
void updateAgentServerVersionNumber();
// Zeros, the default channel, and the number and flags to match.
void resetAgentServerVersion();

void getAgentVersion(core::VersionInfo& out);

// A version as the client shows it: major, "." and minor only when major is
// 0 or minor is not, "." and build, then the channel and its number when
// there is a channel.
void appendVersion(adt::StringBuffer& out, uint32_t major, uint32_t minor, uint32_t build, const char* channel,
                   uint32_t channelNumber);

// Rebuilds the heading the log puts in front of error reports: short product
// name, " v", the client version and, once the server's is known, "/" and the
// server version.
void SetErrorLogLevelText();

// An offset east of UTC as sign, two-digit hours, colon, two-digit minutes:
// 19800 gives "+05:30", -10800 "-03:00".
void formatTimeZoneOffset(int64_t secondsEast, adt::LongString& out);

// For tests: every value as at start-up.
void resetSessionData();

namespace application {

double currentUserId();
// The effective user when one is set, else the logged-in one.
double effectiveUserId();
double sessionId();
const adt::LongString& computerName();
const adt::LongString& computerOSUserName();
const adt::LongString& computerIP();
const adt::LongString& agentName();
const adt::LongString& serverName();
double applicationId();

} // namespace application
