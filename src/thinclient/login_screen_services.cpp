#include "thinclient/login_screen_services.h"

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

void processLogin()
{
    loginScreen.get().processLogin();
}

const LoginScreenServices* installLoginScreenServices(const LoginScreenServices* services)
{
    return loginScreen.install(services);
}

} // namespace gui
