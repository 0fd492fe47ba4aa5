// What the login windows use of the main window, which is a later library:
// it installs its table at start-up. Until then there is no main window to
// quit: nothing is quitting and a quit does nothing.
#pragma once

#include <cstdint>

namespace gui {

class ViewportSizeListener;

// The main window exists and a quit of it was already requested.
bool mainWindow_quitting();
// MainWindow::quit: starts quitting the application by the rule (the login
// windows pass 1, at once).
void mainWindow_quit(int32_t rule);
// The classic login window follows the viewport's size through the main
// window's listeners; without a main window it is never told.
void mainWindow_registerViewportSizeListener(ViewportSizeListener* listener);
void mainWindow_unregisterViewportSizeListener(ViewportSizeListener* listener);
// MainWindow::switchToDAVezadov: the start screen's settings turn the client
// into the agent manager console; without a main window it is only logged.
void mainWindow_switchToDAVezadov();

struct LoginWindowServices {
    bool (*quitting)() = noMainWindow;
    void (*quit)(int32_t rule) = noQuit;
    void (*registerViewportSizeListener)(ViewportSizeListener* listener) = noListener;
    void (*unregisterViewportSizeListener)(ViewportSizeListener* listener) = noListener;
    void (*switchToDAVezadov)() = noConsole;

    static bool noMainWindow();
    static void noQuit(int32_t rule);
    static void noListener(ViewportSizeListener* listener);
    static void noConsole();
};

// The table must stay alive while installed; null puts the defaults back.
// Answers the table installed before (null for the defaults).
const LoginWindowServices* installLoginWindowServices(const LoginWindowServices* services);

} // namespace gui
