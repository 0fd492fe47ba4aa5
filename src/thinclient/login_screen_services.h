// What the shell uses of the login screen, which is built on top of the
// shell: the screen installs its table at start-up (the program does it in
// one place). Until then a login has nothing to start it and is logged.
#pragma once

#include <cstdint>

namespace gui {

// The version this client announces at login: major, minor, build, channel.
extern const uint32_t clientVersionNumbers[4];

// Builds the connection parameters from the current settings, replaces the
// connection object and starts connecting; the main window watches the
// connection's states from here on.
void processLogin();

struct LoginScreenServices {
    void (*processLogin)() = noLoginScreen;

    static void noLoginScreen();
};

// Installs the login screen's table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const LoginScreenServices* installLoginScreenServices(const LoginScreenServices* services);

} // namespace gui
