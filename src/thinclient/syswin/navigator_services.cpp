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

const NavigatorServices* installNavigatorServices(const NavigatorServices* services)
{
    return navigator.install(services);
}

} // namespace gui
