#include "thinclient/core/login_screen_services.h"

#include "adt/adt_log.h"
#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<LoginScreenServices> loginScreen;

} // namespace

const uint32_t clientVersionNumbers[4] = {5, 2, 100, 1};

void LoginScreenServices::noLoginScreen()
{
    adt::WriteLog(adt::LogError, "processLogin: no login screen is installed");
}

Fl_Group* LoginScreenServices::noLaunchPanel(int, int, int, int)
{
    return nullptr;
}

LaunchStep LoginScreenServices::noLaunchStep(Fl_Group*)
{
    return LaunchStep::None;
}

void processLogin()
{
    loginScreen.get().processLogin();
}

Fl_Group* createLaunchPanel(int x, int y, int w, int h)
{
    return loginScreen.get().createLaunchPanel(x, y, w, h);
}

LaunchStep launchPanelStep(Fl_Group* panel)
{
    return loginScreen.get().launchPanelStep(panel);
}

const LoginScreenServices* installLoginScreenServices(const LoginScreenServices* services)
{
    return loginScreen.install(services);
}

} // namespace gui
