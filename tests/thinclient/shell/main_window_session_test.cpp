// The main window between sessions, on the screen window: the switch to the
// agent manager console and its tab, the reconnect window of a lost
// connection and the client update offered at login, against the test
// application server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "screen_window_test.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/davezadov_tab.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/login_panel.h"
#include "thinclient/syswin/client_update_windows.h"
#include "thinclient/syswin/login_window.h"
#include "thinclient/tools/client_update_process.h"

namespace {

void ignoreError(const char*, const char*, bool) {}
const core::DialogServices quietDialogs{.errorDialog = ignoreError};

struct Screen : gui_test::ScreenWindowTest {
    Screen() : ScreenWindowTest(800, 600, BuiltinFonts, "main-window-session") {}
    using ScreenWindowTest::SetUp;
    using ScreenWindowTest::TearDown;
    void TestBody() override {}
};

class MainWindowSessionTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        screen.SetUp();
        if (HasFatalFailure())
            return;
        core::installDialogServices(&quietDialogs);
        installMainWindowTables(true);
        // The test programs have no checksum list beside them.
        skipIntegrityCheck = true;
    }
    void TearDown() override
    {
        while (gui::Window* w = gui::modal_window())
            w->modalResult(gui::ModalResult::Cancel);
        Fl::do_widget_deletion();
        mainWindow.reset();
        ConnectionFixture::TearDown();
        screen.TearDown();
    }
    void step()
    {
        GuiMainLoopProcessTimers();
        mainWindow->mainLoop();
    }
    bool steps(const std::function<bool()>& done, int maxFrames = 1500)
    {
        return pump(
            [&] {
                step();
                return done();
            },
            maxFrames);
    }
    int consoleTabs() const
    {
        int n = 0;
        for (size_t i = 0; i < mainWindow->formCache().count(); ++i)
            n += dynamic_cast<davezadov::Tab*>(mainWindow->formCache().at(i)) != nullptr;
        return n;
    }
    static bool onStatusBar(Fl_Widget* w) { return mainWindow->statusBar().find(w) < mainWindow->statusBar().children(); }

    // Logged in and working, then the server goes away.
    void loseConnection()
    {
        loggedIn();
        ASSERT_FALSE(HasFatalFailure());
        mainWindow = std::make_unique<MainWindow>();
        ASSERT_TRUE(steps([] { return mainWindow->firstTabsDone(); })) << log.text();
        lostPort = server->port();
        server->stop();
        ASSERT_TRUE(steps([] { return mainWindow->reconnectWindow() != nullptr; })) << log.text();
    }

    Screen screen;
    uint16_t lostPort = 0;
};

// --- The agent manager console

TEST_F(MainWindowSessionTest, TheSwitchToTheConsoleEndsTheLoginOnceAndKeepsOneConsoleArgument)
{
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> after;
    } const cases[] = {
        {{}, {"--davezadov"}},
        {{"-s", "host"}, {"-s", "host", "--davezadov"}},
        {{"--davezadov", "-s", "host"}, {"--davezadov", "-s", "host"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.given));
        clientParams.clear();
        for (const std::string& p : c.given)
            clientParams.pushBack(adt::LongString(p.c_str()));
        core::agentManagerConsoleMode = false;
        fileConfigurationMode = false;
        launchPanelOnMainWindow = false;
        showLoginDialog = true;
        mainWindow = std::make_unique<MainWindow>();
        step();
        ASSERT_NE(mainWindow->loginWindow(), nullptr) << "the classic login shows first";
        gui::Button* requests = mainWindow->requestsButton();
        ASSERT_TRUE(onStatusBar(requests));

        mainWindow->switchToDAVezadov();
        mainWindow->switchToDAVezadov();
        EXPECT_TRUE(core::agentManagerConsoleMode);
        EXPECT_TRUE(fileConfigurationMode);
        EXPECT_EQ(mainWindow->loginWindow(), nullptr);
        EXPECT_EQ(mainWindow->launchPanel(), nullptr);
        EXPECT_FALSE(onStatusBar(requests));
        std::vector<std::string> params;
        for (const adt::LongString& p : clientParams)
            params.emplace_back(p.c_str());
        EXPECT_EQ(params, c.after);
        mainWindow.reset();
    }
}

TEST_F(MainWindowSessionTest, TheConsoleTabStandsInForTheLoginAndComesBackUntilAQuit)
{
    launchPanelOnMainWindow = false;
    showLoginDialog = true;
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->switchToDAVezadov();
    for (int i = 0; i < 3; ++i)
        step();
    ASSERT_EQ(consoleTabs(), 1);
    EXPECT_EQ(mainWindow->formCache().count(), 1u);
    EXPECT_EQ(mainWindow->loginWindow(), nullptr) << "no login in console mode";
    EXPECT_EQ(gui::modal_window(), nullptr);
    gui::ChromeTabs& tabs = *mainWindow->tabs();
    TopForm* console = mainWindow->formCache().at(0);
    EXPECT_TRUE(tabs.visible());
    EXPECT_EQ(tabs.active_tab(), console);
    EXPECT_STREQ(tabs.get_title(console).c_str(), "DA Vezadov");
    EXPECT_EQ(tabs.button_of(console)->get_icon(), 281);
    EXPECT_TRUE(console->checkTabId(1004));

    // Closed by the user, the console opens again (perhaps at the same
    // address: the old one is told by a label of its own); not once a quit
    // was asked.
    console->copy_label("closed");
    MainWindow::callbackCloseForm(nullptr, console);
    ASSERT_TRUE(steps([&] { return consoleTabs() == 1 && std::string(mainWindow->formCache().at(0)->label()) == "DA Vezadov"; }, 20));
    mainWindow->quit(MainWindow::QuitAtOnce);
    MainWindow::callbackCloseForm(nullptr, mainWindow->formCache().at(0));
    ASSERT_TRUE(steps([] { return mainWindow->formCache().isEmpty(); }, 20));
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(consoleTabs(), 0);
}

// --- The reconnect window

TEST_F(MainWindowSessionTest, ALostConnectionShowsTheReconnectWindowUntilTheNextLogin)
{
    loseConnection();
    ASSERT_FALSE(HasFatalFailure());
    gui::LoginStateWindow* window = mainWindow->reconnectWindow();
    EXPECT_TRUE(window->reconnecting);
    EXPECT_EQ(gui::modal_window(), window);
    EXPECT_EQ(mainWindow->statusTextColor(), 88u);

    // Its close button asks whether to quit; while asked, the step stops
    // there; declined, the window comes back.
    window->modalResult(gui::ModalResult::Cancel);
    ASSERT_NE(window->closeConfirmation(), nullptr);
    EXPECT_FALSE(window->visible());
    step();
    EXPECT_FALSE(window->visible()) << "the question holds the step";
    window->closeConfirmation()->modalResult(gui::ModalResult::Cancel);
    step();
    EXPECT_EQ(window->closeConfirmation(), nullptr);
    EXPECT_TRUE(window->visible());
    EXPECT_EQ(gui::modal_window(), window);
    EXPECT_FALSE(mainWindow->quitRequested());

    // The server is back on its port.
    server = net_test::startServer({}, {"--port", std::to_string(lostPort)});
    ASSERT_TRUE(steps([] { return mainWindow->reconnectWindow() == nullptr; })) << log.text() << " state " << connection().getConnectionState();
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
    EXPECT_EQ(gui::modal_window(), nullptr);
    ASSERT_TRUE(steps([] { return mainWindow->firstTabsDone(); })) << log.text();
    EXPECT_EQ(mainWindow->reconnectWindow(), nullptr);
}

TEST_F(MainWindowSessionTest, ClosingTheReconnectWindowQuitsAtOnceWhenConfirmed)
{
    loseConnection();
    ASSERT_FALSE(HasFatalFailure());
    gui::LoginStateWindow* window = mainWindow->reconnectWindow();
    window->modalResult(gui::ModalResult::Cancel);
    ASSERT_NE(window->closeConfirmation(), nullptr);
    window->closeConfirmation()->modalResult(gui::ModalResult::OK);
    step();
    EXPECT_TRUE(mainWindow->quitRequested());
    EXPECT_FALSE(mainWindow->running());
}

// --- The client update offered at login

TEST_F(MainWindowSessionTest, AnOfferedUpdateIsAskedOnTheStartScreenBeforeTheSessionStarts)
{
    struct Case {
        const char* name;
        std::vector<std::string> scenarios;
        bool startScreen;
        int answer;  // 0: nothing is asked
    } const cases[] = {
        {"no offer", {}, true, 0},
        {"put off", {"client-update=6.3.2000"}, true, gui::ModalResult::Cancel},
        // Nobody answers the standard question here: the dialogs are quiet.
        {"classic login", {"client-update=6.3.2000"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launchPanelOnMainWindow = c.startScreen;
        // A server without an offer turns the update off for the run.
        core::clientUpdateEnabled = true;
        loggedIn(c.scenarios);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(core::needClientUpdate(), !c.scenarios.empty());
        mainWindow = std::make_unique<MainWindow>();
        if (c.answer) {
            ASSERT_TRUE(steps([] { return mainWindow->updateProcess() != nullptr; }, 5));
            gui::Window* question = mainWindow->updateProcess()->confirmationWindow();
            ASSERT_NE(dynamic_cast<gui::ConfirmUpdateWindow*>(question), nullptr);
            EXPECT_EQ(gui::modal_window(), question);
            for (int i = 0; i < 10; ++i)
                step();
            EXPECT_NE(mainWindow->updateProcess(), nullptr) << "the question holds the session";
            EXPECT_FALSE(mainWindow->firstTabsDone());
            EXPECT_TRUE(mainWindow->eventsHandled());
            question->modalResult(c.answer);
        }
        ASSERT_TRUE(steps([] { return mainWindow->firstTabsDone(); })) << log.text();
        EXPECT_EQ(mainWindow->updateProcess(), nullptr);
        EXPECT_FALSE(mainWindow->quitRequested()) << "nothing was installed";
        mainWindow.reset();
        connection().close();
    }
}

// Accepting installs into the running program's folder: the update itself
// is tested on a throwaway folder (client_update_server_test.cpp).
TEST_F(MainWindowSessionTest, ADeclinedUpdateEndsTheSessionWhenTheServerSaysSo)
{
    launchPanelOnMainWindow = true;
    loggedIn({"client-update=6.3.2000", "login-flags=1"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(connection().loginFlags(), 1u);
    mainWindow = std::make_unique<MainWindow>();
    ASSERT_TRUE(steps([] { return mainWindow->updateProcess() != nullptr; }, 5));
    gui::Window* question = mainWindow->updateProcess()->confirmationWindow();
    ASSERT_NE(dynamic_cast<gui::ConfirmUpdateWindow*>(question), nullptr);
    question->modalResult(gui::ModalResult::Cancel);
    ASSERT_TRUE(steps([] { return mainWindow->updateProcess() == nullptr; }, 20));
    EXPECT_TRUE(log.contains("update client: the offered client was declined, logging out"));
    EXPECT_NE(connection().getConnectionState(), CS_CONNECTED);
    EXPECT_STREQ(serverName.c_str(), "");
    EXPECT_STREQ(userName.c_str(), "");
    EXPECT_STREQ(agentName.c_str(), "");
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_FALSE(mainWindow->firstTabsDone());
    mainWindow.reset();
    connection().close();
}

} // namespace
