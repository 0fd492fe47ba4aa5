#include "thinclient/syswin/process_login.h"

#include <cstring>

#include "adt/adt_string_buffer.h"
#include "common/session_data.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/net/server_connection.h"

adt::LongString serverName;
adt::LongString agentName;
adt::LongString userName;
bool currentADLogin = false;
bool packTrafficCmdOption = false;

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

const char* skipNameChars(const char* p)
{
    while (*p && isNameChar(*p))
        ++p;
    return p;
}

} // namespace

void parseServerName(const char* text, adt::LongString& address, adt::LongString& host, adt::LongString& agent)
{
    const char* p = text;
    while (*p && !isNameChar(*p))
        ++p;
    if (!*p)
        return;
    const char* hostEnd = skipNameChars(p);
    const adt::LongString hostName(p, int(hostEnd - p));
    adt::StringBuffer joined;
    joined.Append(host.c_str());
    joined.Append(hostName.c_str());
    host = adt::LongString(joined);
    address = hostName;
    p = hostEnd;
    while (*p && !isNameChar(*p) && *p != ':' && *p != '/')
        ++p;
    if (*p == '/') {
        agent.Assign(p + 1);
        return;
    }
    if (*p != ':')
        return;
    while (*p && !isNameChar(*p))
        ++p;
    if (!*p)
        return;
    const char* portEnd = skipNameChars(p);
    adt::StringBuffer withPort;
    withPort.Append(hostName.c_str());
    withPort.Append(":");
    withPort.Append(p, size_t(portEnd - p));
    address = adt::LongString(withPort);
    p = portEnd;
    while (*p && !isNameChar(*p) && *p != '/')
        ++p;
    if (*p == '/')
        agent.Assign(p + 1);
}

namespace gui {

const uint32_t clientVersionNumbers[4] = {5, 2, 100, 1};

void processLogin()
{
    if (serverConnection) {
        // Lets the old session finish its queued requests and end properly
        // before the new one starts.
        serverConnection->logout();
        serverConnection->close();
    }
    serverConnectionHolder.free();
    core::ConnectionParams params;
    params.server = serverName;
    params.database = agentName;
    params.user = userName;
    params.password = userPassword;
    for (int i = 0; i < 4; ++i)
        params.clientVersion[i] = clientVersionNumbers[i];
    if (currentADLogin) {
        adt::LongString systemUser;
        if (core::getSystemCurrentUser(systemUser, false)) {
            userName = systemUser;
            params.user = systemUser;
        }
        params.password.Clear();
        params.flags |= core::ConnectionParams::OS_USER_LOGIN;
    }
    if (packTrafficCmdOption)
        params.flags |= core::ConnectionParams::WANTS_COMPRESSION;
    serverConnectionHolder = new ServerConnection;
    serverConnection->start();
    serverConnection->connect(&params);
}

void resetLoginSettings()
{
    serverName.Clear();
    agentName.Clear();
    userName.Clear();
    currentADLogin = false;
    packTrafficCmdOption = false;
}

} // namespace gui
