// The classic login window against the test application server over TCP:
// Ctrl+W logs in as the operating-system user, a later OK logs in with the
// typed name and password again, and F8 does nothing until a developer
// login is configured.
#include "thinclient/syswin/login_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "main_window_host.h"
#include "measuring_font_services.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/login_window.h"
#include "thinclient/syswin/process_login.h"

namespace {

class ClassicLoginTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        gui::installLoginScreen();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 1024, 768);
        root->end();
        root->show();
        core::commonConfigFolderPath = dir.path().c_str();
        adt::GetSystemLogFileName(_savedLog);
        adt::SetSystemLogFileName(dir.file("client").c_str());
        server = net_test::startServer();
        address = net_test::localServer(server->port());
        serverName = address.c_str();
        agentName = "demo";
        userName.Clear();
        userPassword.Clear();
        window = std::make_unique<gui::LoginWindow>(0);
        root->add(window.get());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        adt::SetSystemLogFileName(_savedLog.c_str());
        currentADLogin = false;
        ConnectionFixture::TearDown();
    }

    gui::LoginPanel& panel() { return window->panel(); }
    int key(int k, int state)
    {
        Fl::e_keysym = k;
        Fl::e_state = state;
        const int used = window->handle(FL_KEYDOWN);
        Fl::e_state = 0;
        return used;
    }
    bool ended()
    {
        return pump([] {
            const int state = serverConnection->getConnectionState();
            return state == CS_CONNECTED || state == CS_ERROR || state == CS_ERROR_CLOSED;
        });
    }

    std::string address;
    vuro_test::TempDir dir;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LoginWindow> window;
    adt::FilePath _savedLog;
};

TEST_F(ClassicLoginTest, AnOkAfterCtrlWLogsInWithTheTypedNameNotTheSystemUser)
{
    EXPECT_FALSE(currentADLogin);
    panel().passwordField.value("typed");
    EXPECT_EQ(key('w', FL_CTRL), 1);
    EXPECT_TRUE(currentADLogin);
    // The account of the process (the login name of its terminal, else the
    // account of its user id), which the test server does not know.
    adt::LongString systemUser;
    ASSERT_TRUE(core::getSystemCurrentUser(systemUser, false));
    EXPECT_STREQ(panel().userField.input.value(), systemUser.c_str());
    EXPECT_STREQ(panel().passwordField.value(), "");
    EXPECT_STREQ(userPassword.c_str(), "");
    ASSERT_NE(panel().stateWindow.get(), nullptr);
    ASSERT_NE(serverConnection, nullptr);
    ASSERT_TRUE(ended()) << log.text();
    EXPECT_TRUE(net_test::logHas(net_test::receiveLog(*server), "refused os-login"));

    panel().userField.input.value("admin");
    panel().passwordField.value("admin");
    panel().okButton.do_callback();
    EXPECT_FALSE(currentADLogin);
    ASSERT_TRUE(ended()) << log.text();
    EXPECT_EQ(serverConnection->getConnectionState(), CS_CONNECTED) << errorText();
    EXPECT_TRUE(net_test::logHas(net_test::receiveLog(*server), "login-ok user=\"admin\""));
    EXPECT_STREQ(userName.c_str(), "admin");

    // The login went into the history.
    gui::LoginHistory history;
    history.load();
    ASSERT_GE(history.users.count(), 1u);
    EXPECT_STREQ(history.users[0].c_str(), "admin");
    ASSERT_GE(history.servers.count(), 1u);
    EXPECT_STREQ(history.servers[0].server.c_str(), address.c_str());
}

TEST_F(ClassicLoginTest, CtrlWithoutWOrWWithoutCtrlIsOrdinaryTyping)
{
    key('w', 0);
    key('q', FL_CTRL);
    EXPECT_FALSE(currentADLogin);
    EXPECT_EQ(serverConnection, nullptr);
}

TEST_F(ClassicLoginTest, F8DoesNothingUntilADeveloperLoginIsSet)
{
    panel().userField.input.value("someone");
    EXPECT_EQ(key(FL_F + 8, 0), 0);
    EXPECT_EQ(serverConnection, nullptr);
    EXPECT_EQ(panel().stateWindow.get(), nullptr);
    EXPECT_STREQ(panel().userField.input.value(), "someone");

    gui::developerLoginUser = "admin";
    gui::developerLoginServer = address.c_str();
    serverName = "elsewhere";
    EXPECT_EQ(key(FL_F + 8, 0), 1);
    ASSERT_NE(serverConnection, nullptr);
    EXPECT_STREQ(userName.c_str(), "admin");
    EXPECT_STREQ(serverName.c_str(), address.c_str());
    EXPECT_STREQ(userPassword.c_str(), "");
    ASSERT_TRUE(ended()) << log.text();
    // The password is asked of the user, never built in.
    EXPECT_FALSE(net_test::logHas(net_test::receiveLog(*server), "login-ok"));
}

} // namespace
