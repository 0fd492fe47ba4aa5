// The login entry against the test application server over TCP.
#include "thinclient/syswin/process_login.h"

#include <gtest/gtest.h>

#include <string>

#include "net_test_support.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/startup_vars.h"

namespace {

class ProcessLoginTest : public net_test::ConnectionFixture {
protected:
    void loginAs(const char* user, const char* password)
    {
        serverName = net_test::localServer(server->port()).c_str();
        agentName = "demo";
        userName = user;
        userPassword = password;
        // The shell's login entry, as the program installs it.
        gui::installLoginScreen();
        gui::processLogin();
    }
};

TEST_F(ProcessLoginTest, AcceptedLoginIsConnectedAndANewLoginReplacesIt)
{
    server = net_test::startServer();
    loginAs("admin", "admin");
    ServerConnection* first = serverConnection;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getConnectionState(), CS_RECONNECT);
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_TRUE(net_test::logHas(net_test::receiveLog(*server), "login-ok user=\"admin\""));

    loginAs("admin", "wrong");
    ASSERT_NE(serverConnection, nullptr);
    EXPECT_EQ(serverConnection->getConnectionState(), CS_RECONNECT);
    ASSERT_TRUE(pumpUntilState(CS_ERROR)) << log.text();
    EXPECT_FALSE(errorText().empty());
    auto lines = net_test::receiveLog(*server);
    EXPECT_EQ(net_test::countLines(lines, "login-ok"), 1) << ::testing::PrintToString(lines);
    EXPECT_TRUE(net_test::logHas(lines, "login-failed")) << ::testing::PrintToString(lines);
    // The first session was ended before the second one sent its login.
    int firstEnded = -1, userLines = 0, secondLogin = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "1 event eof")
            firstEnded = int(i);
        if (lines[i].find(" 20 ansi \"admin\"") != std::string::npos && ++userLines == 2)
            secondLogin = int(i);
    }
    EXPECT_GE(firstEnded, 0) << ::testing::PrintToString(lines);
    EXPECT_GT(secondLogin, firstEnded) << ::testing::PrintToString(lines);
}

TEST_F(ProcessLoginTest, OperatingSystemLoginTakesTheSystemUserAndKeepsThePasswordGlobal)
{
    server = net_test::startServer();
    adt::LongString systemUser;
    ASSERT_TRUE(core::getSystemCurrentUser(systemUser, false));
    currentADLogin = true;
    loginAs("someone", "secret");
    EXPECT_STREQ(userName.c_str(), systemUser.c_str());
    EXPECT_STREQ(userPassword.c_str(), "secret");
    pumpUntilState(CS_ERROR, 300);
    EXPECT_FALSE(net_test::logHas(net_test::receiveLog(*server), "login-ok")) << log.text();
}

} // namespace
