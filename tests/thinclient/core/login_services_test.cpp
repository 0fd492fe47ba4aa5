#include "thinclient/core/login_services.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginServices, StartValuesAndReset)
{
    resetLoginServices();
    EXPECT_FALSE(showLoginDialog);
    EXPECT_EQ(userPassword.Length(), 0);
    showLoginDialog = true;
    userPassword = "secret";
    resetLoginServices();
    EXPECT_FALSE(showLoginDialog);
    EXPECT_EQ(userPassword.Length(), 0);
    commandLineLogin.password = "secret";
    resetLoginServices();
    EXPECT_EQ(commandLineLogin.password.Length(), 0);
}

TEST(LoginServices, TheCommandLinesPasswordServesItsOwnConnectionOnly)
{
    commandLineLogin = CommandLineLogin{"host:6000", "demo", "admin", "secret"};
    struct Case {
        const char* server;
        const char* agent;
        const char* user;
        const char* password;
    } cases[] = {
        {"host:6000", "demo", "admin", "secret"},
        {"host", "demo", "admin", ""},
        {"host:6000", "demo2", "admin", ""},
        {"host:6000", "demo", "Admin", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(commandLinePassword(c.server, c.agent, c.user).c_str(), c.password)
            << c.server << " " << c.agent << " " << c.user;
    resetLoginServices();
}

} // namespace
