#include "common/session_data.h"

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "common/product_descriptor.h"

#include <cstdio>

core::VersionInfo agent_server_version;
uint32_t agentServerVersionNumber = 0;
bool agentSupportsBooleans = false;
bool agentSupportsConfigurationV2 = false;
uint32_t client_version[4] = {0, 0, 0, 0};
double clientSessionID = 0;
double currentConnectedUserID = 0;
double currentEffectiveUserID = 0;
double applicationID = 0;
int32_t serverAgentProcessId = 0;
adt::LongString serverFQDN;
int32_t serverAuthPasswordMinLength = 0;
int32_t serverAuthPasswordAdminLength = 0;
int32_t serverAuthPasswordServiceLength = 0;
bool serverAuthPasswordComplex = false;
bool serverAuthPasswordDifferent = false;
adt::LongString server_AD_DC;
adt::LongString serverKrbService;
int32_t serverAuthenticationType = 0;
adt::LongString clientTimeZone;
adt::LongString serverTimeZone;
bool useServerTimeZone = false;
bool useTimeZone = true;
adt::LongString JWT;
adt::LongString clientComputerName;
adt::LongString clientComputerDomainName;
adt::LongString clientComputerUserName;
adt::LongString clientComputerIPonServer;
adt::LongString serverAgentName;
adt::LongString stripServerHostName;

void updateAgentServerVersionNumber()
{
    const uint32_t n = agentVersionNumber(agent_server_version.major, agent_server_version.minor,
                                          agent_server_version.build);
    agentServerVersionNumber = n;
    agentSupportsBooleans = (n >= agentVersionNumber(5, 0, 240) && n <= agentVersionNumber(5, 0, 65535))
                            || n > agentVersionNumber(5, 1, 74);
    agentSupportsConfigurationV2 = n > agentVersionNumber(5, 2, 499);
}

void resetAgentServerVersion()
{
    agent_server_version = core::VersionInfo();
    agent_server_version.channel = core::DEFAULT_CHANNEL;
    // The number must never describe an older server than the record does.
    updateAgentServerVersionNumber();
}

void getAgentVersion(core::VersionInfo& out)
{
    out = agent_server_version;
}

void appendVersion(adt::StringBuffer& out, uint32_t major, uint32_t minor, uint32_t build, const char* channel,
                   uint32_t channelNumber)
{
    out << major;
    if (major == 0 || minor != 0)
        out << '.' << minor;
    out << '.' << build;
    if (channel && *channel)
        out.Append(channel) << channelNumber;
}

void SetErrorLogLevelText()
{
    adt::StringBuffer text;
    productDescriptor.appendTo(text);
    text.Append(" v");
    appendVersion(text, client_version[0], client_version[1], client_version[2], productDescriptor.channel,
                  client_version[3]);
    const core::VersionInfo& server = agent_server_version;
    if (server.major != 0 || server.minor != 0 || server.build != 0) {
        text << '/';
        appendVersion(text, server.major, server.minor, server.build, server.channel.c_str(), server.channelNumber);
    }
    adt::SetErrorLogLevelText(text.c_str());
}

void formatTimeZoneOffset(int64_t secondsEast, adt::LongString& out)
{
    const char sign = secondsEast < 0 ? '-' : '+';
    const int64_t magnitude = secondsEast < 0 ? -secondsEast : secondsEast;
    char text[48];
    snprintf(text, sizeof text, "%c%02lld:%02lld", sign, static_cast<long long>(magnitude / 3600),
             static_cast<long long>(magnitude % 3600 / 60));
    out = text;
}

void resetSessionData()
{
    agent_server_version = core::VersionInfo();
    agentServerVersionNumber = 0;
    agentSupportsBooleans = false;
    agentSupportsConfigurationV2 = false;
    for (uint32_t& n : client_version)
        n = 0;
    clientSessionID = 0;
    currentConnectedUserID = 0;
    currentEffectiveUserID = 0;
    applicationID = 0;
    serverAgentProcessId = 0;
    serverFQDN.Clear();
    serverAuthPasswordMinLength = 0;
    serverAuthPasswordAdminLength = 0;
    serverAuthPasswordServiceLength = 0;
    serverAuthPasswordComplex = false;
    serverAuthPasswordDifferent = false;
    server_AD_DC.Clear();
    serverKrbService.Clear();
    serverAuthenticationType = 0;
    clientTimeZone.Clear();
    serverTimeZone.Clear();
    useServerTimeZone = false;
    useTimeZone = true;
    JWT.Clear();
    clientComputerName.Clear();
    clientComputerDomainName.Clear();
    clientComputerUserName.Clear();
    clientComputerIPonServer.Clear();
    serverAgentName.Clear();
    stripServerHostName.Clear();
}

namespace application {

double currentUserId()
{
    return currentConnectedUserID;
}

double effectiveUserId()
{
    return currentEffectiveUserID != 0 ? currentEffectiveUserID : currentConnectedUserID;
}

double sessionId()
{
    return clientSessionID;
}

const adt::LongString& computerName()
{
    return clientComputerName;
}

const adt::LongString& computerOSUserName()
{
    return clientComputerUserName;
}

const adt::LongString& computerIP()
{
    return clientComputerIPonServer;
}

const adt::LongString& agentName()
{
    return serverAgentName;
}

const adt::LongString& serverName()
{
    return stripServerHostName;
}

double applicationId()
{
    return applicationID;
}

} // namespace application
