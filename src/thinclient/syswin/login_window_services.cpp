#include "thinclient/syswin/login_window_services.h"

#include "adt/adt_log.h"
#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<LoginWindowServices> loginWindow;

} // namespace

bool LoginWindowServices::noMainWindow()
{
    return false;
}

void LoginWindowServices::noQuit(int32_t) {}

void LoginWindowServices::noListener(ViewportSizeListener*) {}

void LoginWindowServices::noConsole()
{
    adt::WriteLog(adt::LogInfo, "Start screen: the server console is not available");
}

void mainWindow_switchToDAVezadov()
{
    loginWindow.get().switchToDAVezadov();
}

void mainWindow_registerViewportSizeListener(ViewportSizeListener* listener)
{
    loginWindow.get().registerViewportSizeListener(listener);
}

void mainWindow_unregisterViewportSizeListener(ViewportSizeListener* listener)
{
    loginWindow.get().unregisterViewportSizeListener(listener);
}

bool mainWindow_quitting()
{
    return loginWindow.get().quitting();
}

void mainWindow_quit(int32_t rule)
{
    loginWindow.get().quit(rule);
}

const LoginWindowServices* installLoginWindowServices(const LoginWindowServices* services)
{
    return loginWindow.install(services);
}

} // namespace gui
