#include "thinclient/core/login_services.h"

bool showLoginDialog = false;
adt::LongString userPassword;
CommandLineLogin commandLineLogin;

adt::LongString commandLinePassword(const adt::LongString& server, const adt::LongString& agent,
                                    const adt::LongString& user)
{
    const CommandLineLogin& own = commandLineLogin;
    if (own.server.Equals(server) && own.agent.Equals(agent) && own.user.Equals(user))
        return own.password;
    return adt::LongString();
}

void resetLoginServices()
{
    showLoginDialog = false;
    userPassword.Clear();
    commandLineLogin = CommandLineLogin();
}
