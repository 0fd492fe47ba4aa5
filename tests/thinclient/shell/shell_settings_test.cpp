#include "thinclient/core/shell_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "common/session_data.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/login_screen_services.h"

namespace {

TEST(ServerAddress, PortIsKeptOnlyWhenItIsNotTheDefault)
{
    struct Case {
        const char* given;
        const char* name;
        const char* host;
    };
    const Case cases[] = {
        {"server:6000", "server:6000", "server"},
        {"server:5001", "server", "server"},
        {"server:0", "server", "server"},
        {"server:65536", "server", "server"},
        {"server:", "server", "server"},
        {"server", "server", "server"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        serverName.Assign(c.given);
        shell::applyServerAddress();
        EXPECT_STREQ(serverName.c_str(), c.name) << c.given;
        EXPECT_STREQ(serverHost.c_str(), c.host) << c.given;
    }
}

TEST(ServerAddress, AnotherDefaultPortComesFromTheSettings)
{
    core::defaultServerPort = 7000;
    serverName.Assign("server:5001");
    shell::applyServerAddress();
    EXPECT_STREQ(serverName.c_str(), "server:5001");
    serverName.Assign("server:7000");
    shell::applyServerAddress();
    EXPECT_STREQ(serverName.c_str(), "server");
}

TEST(ServerAddress, TheCommandLinesConnectionIsKeptWithItsPassword)
{
    serverName.Assign("server:6000");
    agentName.Assign("demo");
    userName.Assign("admin");
    userPassword = "secret";
    shell::applyServerAddress();
    shell::keepCommandLineLogin();
    // A later login overwrites the login settings, not the kept ones.
    serverName.Assign("other");
    userPassword = "typed";
    EXPECT_STREQ(commandLineLogin.server.c_str(), "server:6000");
    EXPECT_STREQ(commandLineLogin.agent.c_str(), "demo");
    EXPECT_STREQ(commandLineLogin.user.c_str(), "admin");
    EXPECT_STREQ(commandLineLogin.password.c_str(), "secret");
}

TEST(LoginDialogRule, ShownWhenSomethingTheLoginNeedsIsMissing)
{
    struct Case {
        const char* server;
        const char* database;
        const char* user;
        bool osUser;
        uint16_t httpPort;
        bool shown;
    };
    const Case cases[] = {
        {"server", "demo", "admin", false, 0, false},
        {"", "demo", "admin", false, 0, true},
        {"server", "", "admin", false, 0, true},
        // Another port or a web port names the database themselves.
        {"server:6000", "", "admin", false, 0, false},
        {"server", "", "admin", false, 8080, false},
        {"server", "demo", "", false, 0, true},
        {"server", "demo", "", true, 0, false},
    };
    for (const Case& c : cases) {
        showLoginDialog = false;
        serverName.Assign(c.server);
        serverAgentName.Assign(c.database);
        userName.Assign(c.user);
        currentADLogin = c.osUser;
        httpServerPort = c.httpPort;
        shell::applyLoginDialogRule();
        EXPECT_EQ(showLoginDialog, c.shown) << c.server << "|" << c.database << "|" << c.user;
    }
    serverAgentName.Clear();
}

TEST(LoginDialogRule, ForcedDialogDropsTheOperatingSystemLogins)
{
    showLoginDialog = false;
    forceLoginDialog = true;
    currentADLogin = true;
    serverActiveDirectoryLogin = true;
    shell::applyLoginDialogRule();
    EXPECT_TRUE(showLoginDialog);
    EXPECT_FALSE(currentADLogin);
    EXPECT_FALSE(serverActiveDirectoryLogin);
}

TEST(MemoryLimits, RaisedOnlyAboveThreeGibibytes)
{
    shell::applyMemoryLimits(3221225472ull);
    EXPECT_EQ(MAX_RECORDS_SIZE, 134217728u);
    EXPECT_EQ(MAX_MEMORY_USAGE, 1258291200u);
    EXPECT_EQ(DATASOURCE_STATISTICS_MEMORY_SIZE, 838860800u);
    shell::applyMemoryLimits(0);
    EXPECT_EQ(MAX_RECORDS_SIZE, 134217728u);

    // 4 GiB: 3 GiB usable, two thirds of that for statistics.
    shell::applyMemoryLimits(4294967296ull);
    EXPECT_EQ(MAX_RECORDS_SIZE, 268435456u);
    EXPECT_EQ(MAX_MEMORY_USAGE, 3221225472u);
    EXPECT_EQ(DATASOURCE_STATISTICS_MEMORY_SIZE, 2147483648u);
}

} // namespace
