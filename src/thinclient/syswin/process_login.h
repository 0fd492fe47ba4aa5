// The login screen's start of a login without any window: the shell calls it
// (gui::processLogin) when the command line already holds everything the
// login needs.
#pragma once

#include "adt/adt_string.h"
// The login settings every login reads, and the login entry itself.
#include "thinclient/core/login_screen_services.h"
#include "thinclient/core/shell_settings.h"

// Splits a server text as users type it: a host, optionally ":" and a port,
// optionally "/" and an agent. address gets the host and ":port" when there
// is a port, the host is appended to host, agent gets what follows the slash
// and is left alone when there is none. A text without any name character
// (ASCII letters and digits, "-", ".", "_") changes nothing.
void parseServerName(const char* text, adt::LongString& address, adt::LongString& host, adt::LongString& agent);

namespace gui {

// Puts the login start and the start screen behind the shell's gui::processLogin; the program
// calls it once at start-up.
void installLoginScreen();

} // namespace gui
