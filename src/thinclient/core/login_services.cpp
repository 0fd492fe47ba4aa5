#include "thinclient/core/login_services.h"

bool showLoginDialog = false;
adt::LongString userPassword;

void resetLoginServices()
{
    showLoginDialog = false;
    userPassword.Clear();
}
