#include "thinclient/syswin/process_login.h"

#include "common/session_data.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/login_services.h"
#include "thinclient/net/server_connection.h"

adt::LongString serverName;
adt::LongString userName;
bool packTrafficCmdOption = false;

namespace gui {

const uint32_t clientVersionNumbers[4] = {5, 2, 100, 1};

void processLogin()
{
    core::ConnectionParams params;
    params.server = serverName;
    params.database = serverAgentName;
    params.user = userName;
    params.password = userPassword;
    if (packTrafficCmdOption)
        params.flags |= core::ConnectionParams::WANTS_COMPRESSION;
    for (int i = 0; i < 4; ++i)
        params.clientVersion[i] = clientVersionNumbers[i];
    if (serverConnection)
        serverConnection->close();
    serverConnectionHolder.free();
    serverConnectionHolder = new ServerConnection;
    serverConnection->start();
    serverConnection->connect(&params);
}

void resetLoginSettings()
{
    serverName.Clear();
    userName.Clear();
    packTrafficCmdOption = false;
}

} // namespace gui
