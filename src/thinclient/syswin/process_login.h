// The single entry of every login: whoever collects the connection data
// (the command line, the login windows, the launch panel) writes it into the
// login globals below and calls gui::processLogin.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

// The connection settings of the next login. The password lives with the
// connection (core/login_services.h: userPassword) and the chosen key with
// the shell services (explicitAuthorizedKey).
extern adt::LongString serverName;
// The agent (database) to open on that server.
extern adt::LongString agentName;
extern adt::LongString userName;
// "-c": log in as the operating-system user.
extern bool currentADLogin;
// "--packtraffic": the connection asks the server for compressed bodies.
extern bool packTrafficCmdOption;

// Splits a server text as users type it: a host, optionally ":" and a port,
// optionally "/" and an agent. address gets the host and ":port" when there
// is a port, the host is appended to host, agent gets what follows the slash
// and is left alone when there is none. A text without any name character
// (ASCII letters and digits, "-", ".", "_") changes nothing.
void parseServerName(const char* text, adt::LongString& address, adt::LongString& host, adt::LongString& agent);

namespace gui {

// The version this client announces at login: major, minor, build, channel.
extern const uint32_t clientVersionNumbers[4];

// Logs out, closes and destroys the current connection, if any, then builds
// the connection parameters from the login globals, creates the new
// connection and starts it. Failures show later as the connection's state 6.
void processLogin();

// For tests: the settings above as at start-up.
void resetLoginSettings();

} // namespace gui
