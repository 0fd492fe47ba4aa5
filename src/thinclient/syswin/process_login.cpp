#include "thinclient/syswin/process_login.h"

#include <cstring>

#include "adt/adt_string_buffer.h"
#include "common/session_data.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/core/login_screen_services.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/syswin/launch_panel.h"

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

namespace {

// Logs out, closes and destroys the current connection, if any, then builds
// the connection parameters from the login settings, creates the new
// connection and starts it. Failures show later as the connection's state 6.
void startLogin()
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

Fl_Group* createLaunchPanel(int x, int y, int w, int h)
{
    auto* panel = new LaunchPanel();
    panel->resize(x, y, w, h);
    panel->rebuild();
    return panel;
}

LaunchStep launchPanelStep(Fl_Group* group)
{
    auto* panel = dynamic_cast<LaunchPanel*>(group);
    if (!panel || !panel->itemsPanel().connecting)
        return LaunchStep::None;
    LaunchItemsPanel& items = panel->itemsPanel();
    items.updateConnectionState();
    if (serverConnection && serverConnection->getConnectionState() == CS_CONNECTED) {
        items.onLogin(serverAgentName);
        return LaunchStep::LoggedIn;
    }
    // Failures are shown by the start screen's own window.
    return LaunchStep::Running;
}

const LoginScreenServices loginScreenServices{
    .processLogin = startLogin, .createLaunchPanel = createLaunchPanel, .launchPanelStep = launchPanelStep};

} // namespace

void installLoginScreen()
{
    installLoginScreenServices(&loginScreenServices);
}

} // namespace gui
