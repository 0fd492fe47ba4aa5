#include "thinclient/syswin/process_login.h"

#include "thinclient/login_screen_services.h"
#include "thinclient/shell_settings.h"

#include "common/session_data.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/login_services.h"
#include "thinclient/net/server_connection.h"

namespace gui {

namespace {

void startLogin()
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

const LoginScreenServices loginScreenServices{.processLogin = startLogin};

} // namespace

void installLoginScreen()
{
    installLoginScreenServices(&loginScreenServices);
}

} // namespace gui
