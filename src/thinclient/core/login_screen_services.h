// What the shell uses of the login screen, which is built on top of the
// shell: the screen installs its table at start-up (the program does it in
// one place). Until then a login has nothing to start it and is logged.
#pragma once

#include <cstdint>

class Fl_Group;

namespace gui {

// The version this client announces at login: major, minor, build, channel.
extern const uint32_t clientVersionNumbers[4];

// Builds the connection parameters from the current settings, replaces the
// connection object and starts connecting; the main window watches the
// connection's states from here on.
void processLogin();

// Where a login started from the start screen stands after a frame.
enum class LaunchStep { None, Running, LoggedIn };

// The start screen with its tiles over the rectangle, owned by the caller;
// null when no login screen is installed.
Fl_Group* createLaunchPanel(int x, int y, int w, int h);
// One frame of the start screen's login: None when it runs none; LoggedIn
// once the login succeeded and was recorded (the caller then closes the
// screen).
LaunchStep launchPanelStep(Fl_Group* panel);

struct LoginScreenServices {
    void (*processLogin)() = noLoginScreen;
    Fl_Group* (*createLaunchPanel)(int x, int y, int w, int h) = noLaunchPanel;
    LaunchStep (*launchPanelStep)(Fl_Group* panel) = noLaunchStep;

    static void noLoginScreen();
    static Fl_Group* noLaunchPanel(int x, int y, int w, int h);
    static LaunchStep noLaunchStep(Fl_Group* panel);
};

// Installs the login screen's table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const LoginScreenServices* installLoginScreenServices(const LoginScreenServices* services);

} // namespace gui
