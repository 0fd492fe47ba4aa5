// The login screen's start of a login without any window: the shell calls it
// when the command line already holds everything the login needs.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

// The connection settings the command line and the system ini file fill.
extern adt::LongString serverName;
extern adt::LongString userName;
// "--packtraffic": the connection asks the server for compressed bodies.
extern bool packTrafficCmdOption;

namespace gui {

// The version this client announces at login: major, minor, build, channel.
extern const uint32_t clientVersionNumbers[4];

// Builds the connection parameters from the current settings, replaces the
// connection object and starts connecting; the main window watches the
// connection's states from here on.
void processLogin();

// For tests: the settings above as at start-up.
void resetLoginSettings();

} // namespace gui
