// What the navigator uses of the main window. The main window is a later
// library: it installs its table at start-up; until then the defaults stand
// in: nothing is launched or opened (the node is only logged) and no
// top-level forms are being created.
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
// MainWindow::openDesignerTab: 2 the editor, 3 the viewer, 10 the text designer.
void mainWindow_openDesignerTab(double id, int mode);
// The scheme, primitive library and document tabs, opened for editing.
void mainWindow_editScheme(double id, const char* caption, int icon);
void mainWindow_editLibrary(double id, const char* caption, int icon);
void mainWindow_editDocument(double id, const char* caption, int icon);
// MainWindow::monitorJobs: the scheduled jobs monitor.
void mainWindow_monitorJobs();
// MainWindow::importZir: the import of exchange packages into the tree.
void mainWindow_importZir();
// dk::AssemblyExportProcess::execute: exports the assembly node into its
// working copy.
void assemblyExport(double id);

struct NavigatorServices {
    void (*executeNode)(double id, int action) = logLaunch;
    bool (*hasCreatingTopForms)() = noTopForms;
    void (*setCursor)(Fl_Cursor cursor) = noCursor;
    void (*openDesignerTab)(double id, int mode) = logLaunch;
    void (*editScheme)(double id, const char* caption, int icon) = logEdit;
    void (*editLibrary)(double id, const char* caption, int icon) = logEdit;
    void (*editDocument)(double id, const char* caption, int icon) = logEdit;
    void (*monitorJobs)() = logCommand;
    void (*importZir)() = logCommand;
    void (*exportAssembly)(double id) = logExport;

    static void logLaunch(double id, int action);
    static void logEdit(double id, const char* caption, int icon);
    static void logCommand();
    static void logExport(double id);
    static bool noTopForms();
    static void noCursor(Fl_Cursor cursor);
};

// The table must stay alive while installed; null puts the defaults back.
// Answers the table installed before (null for the defaults).
const NavigatorServices* installNavigatorServices(const NavigatorServices* services);

} // namespace gui
