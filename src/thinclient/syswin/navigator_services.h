// What the navigator uses of the main window. The main window is a later
// library: it installs its table at start-up; until then the defaults stand
// in: nothing is launched (the node is only logged) and no top-level forms
// are being created.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

namespace gui {

// MainWindow::executeNode: opens the node by the launcher's action code.
void mainWindow_executeNode(double id, int action);
// MainWindow::hasCreatingTopForms: top-level forms are being created, so a
// launch only toggles folders.
bool mainWindow_hasCreatingTopForms();
// The main window's cursor.
void mainWindow_setCursor(Fl_Cursor cursor);

struct NavigatorServices {
    void (*executeNode)(double id, int action) = logLaunch;
    bool (*hasCreatingTopForms)() = noTopForms;
    void (*setCursor)(Fl_Cursor cursor) = noCursor;

    static void logLaunch(double id, int action);
    static bool noTopForms();
    static void noCursor(Fl_Cursor cursor);
};

// The table must stay alive while installed; null puts the defaults back.
// Answers the table installed before (null for the defaults).
const NavigatorServices* installNavigatorServices(const NavigatorServices* services);

} // namespace gui
