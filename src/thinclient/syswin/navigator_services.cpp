#include "thinclient/syswin/navigator_services.h"

#include <cstdio>

#include "adt/adt_log.h"
#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<NavigatorServices> navigator;

} // namespace

void NavigatorServices::logLaunch(double id, int action)
{
    char text[96];
    std::snprintf(text, sizeof text, "No launcher for node %.17g, action %d", id, action);
    adt::WriteLog(adt::LogWarning, text);
}

void NavigatorServices::logEdit(double id, const char*, int)
{
    char text[96];
    std::snprintf(text, sizeof text, "No editor for node %.17g", id);
    adt::WriteLog(adt::LogWarning, text);
}

void NavigatorServices::logCommand()
{
    adt::WriteLog(adt::LogWarning, "No main window for the navigator's command");
}

void NavigatorServices::logExport(double id)
{
    char text[96];
    std::snprintf(text, sizeof text, "No assembly export for node %.17g", id);
    adt::WriteLog(adt::LogWarning, text);
}

bool NavigatorServices::noTopForms()
{
    return false;
}

void NavigatorServices::noCursor(Fl_Cursor) {}

void mainWindow_executeNode(double id, int action)
{
    navigator.get().executeNode(id, action);
}

bool mainWindow_hasCreatingTopForms()
{
    return navigator.get().hasCreatingTopForms();
}

void mainWindow_setCursor(Fl_Cursor cursor)
{
    navigator.get().setCursor(cursor);
}

void mainWindow_openDesignerTab(double id, int mode)
{
    navigator.get().openDesignerTab(id, mode);
}

void mainWindow_editScheme(double id, const char* caption, int icon)
{
    navigator.get().editScheme(id, caption, icon);
}

void mainWindow_editLibrary(double id, const char* caption, int icon)
{
    navigator.get().editLibrary(id, caption, icon);
}

void mainWindow_editDocument(double id, const char* caption, int icon)
{
    navigator.get().editDocument(id, caption, icon);
}

void mainWindow_monitorJobs()
{
    navigator.get().monitorJobs();
}

void mainWindow_importZir()
{
    navigator.get().importZir();
}

void assemblyExport(double id)
{
    navigator.get().exportAssembly(id);
}

const NavigatorServices* installNavigatorServices(const NavigatorServices* services)
{
    return navigator.install(services);
}

} // namespace gui
