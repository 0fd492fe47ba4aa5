// A tile's login against the test application server over TCP: the
// connection state window closes on success, shows the server's refusal with
// "Ок", and a cancel stops the login; the start screen is usable again after
// each failure.
#include "thinclient/syswin/launch_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "main_window_host.h"
#include "measuring_font_services.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "common/session_data.h"
#include "thinclient/syswin/connection_editor.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/password_prompt.h"
#include "thinclient/syswin/process_login.h"

namespace {

// The window's first child of the kind that shows a text.
template <class T>
T* childOf(gui::Window* w)
{
    for (int i = 0; w && i < w->children(); ++i)
        if (auto* c = dynamic_cast<T*>(w->child(i)); c && c->label())
            return c;
    return nullptr;
}

class LaunchFlowTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        // The shell's login entry, as the program installs it.
        gui::installLoginScreen();
        _savedViewport[0] = fl_viewport_w;
        _savedViewport[1] = fl_viewport_h;
        fl_viewport_w = 1024;
        fl_viewport_h = 768;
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
        saveConnection(false);
    }
    // One saved connection: server, agent "demo", user "admin", and the
    // flag that asks for the login.
    void saveConnection(bool askForLogin) { dir.write("launch/default", connectionRecord("demo", askForLogin)); }
    std::string connectionRecord(const std::string& agent, bool askForLogin)
    {
        std::string record = "\x01" + std::string(1, char(address.size())) + address + "\x02" +
                             std::string(1, char(agent.size())) + agent + "\x03\x05" "admin";
        if (askForLogin)
            record += std::string("\x06\x00", 2);
        return "\x01" + std::string(1, char(record.size())) + record;
    }
    // The command line named the saved connection with "-x" and this password.
    void commandLine(const char* password)
    {
        commandLineLogin.server = address.c_str();
        commandLineLogin.agent = "demo";
        commandLineLogin.user = "admin";
        commandLineLogin.password = password;
        userPassword = password;
    }
    void TearDown() override
    {
        panel.reset();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        fl_viewport_w = _savedViewport[0];
        fl_viewport_h = _savedViewport[1];
        adt::SetSystemLogFileName(_savedLog.c_str());
        ConnectionFixture::TearDown();
    }

    gui::LaunchItemsPanel& items() { return panel->itemsPanel(); }
    void openScreen()
    {
        panel = std::make_unique<gui::LaunchPanel>();
        panel->resize(0, 0, 1024, 748);
        root->add(panel.get());
        panel->layout();
    }
    void key(int k)
    {
        Fl::e_keysym = k;
        Fl::e_state = 0;
        Fl::focus(&items());
        items().handle(FL_KEYDOWN);
    }
    // Frames, each followed by the start screen's look at the connection,
    // as the main window does, until the state window closes or shows a
    // failure.
    bool runLogin()
    {
        return pump([&] {
            if (items().connecting && gui::LaunchPanel::connectionRunning())
                items().updateConnectionState();
            auto* label = childOf<gui::Button>(items().dialog());
            return !items().connecting || (label && std::string(label->label()) == "Ок");
        });
    }
    // The text the state window shows: its label, or the error box when a
    // long error took the label's place.
    std::string stateText()
    {
        gui::Window* w = items().dialog();
        for (int i = 0; w && i < w->children(); ++i)
            if (auto* m = dynamic_cast<gui::Memo*>(w->child(i)); m && m->visible())
                return m->value();
        return childOf<gui::Label>(w)->label();
    }

    gui::LaunchItemsPanel::LoginWindowV6* prompt()
    {
        return dynamic_cast<gui::LaunchItemsPanel::LoginWindowV6*>(items().dialog());
    }
    void promptKey(int k)
    {
        Fl::e_keysym = k;
        Fl::e_state = 0;
        prompt()->handle(FL_KEYDOWN);
    }

    gui::LaunchItemsPanel::LaunchItemEditor* editor()
    {
        return dynamic_cast<gui::LaunchItemsPanel::LaunchItemEditor*>(items().dialog());
    }
    // Fills the open editor and presses Login.
    void loginFromEditor(const char* user, const char* agent, bool askForLogin)
    {
        gui::LaunchItemsPanel::LaunchItemEditor* e = editor();
        ASSERT_NE(e, nullptr);
        e->_userName.input.value(user);
        e->_server.input.value(address.c_str());
        e->_agent.input.value(agent);
        e->askPassword.setCheckBoxState(askForLogin ? CheckBoxChecked : CheckBoxUnchecked);
        e->onInputEditEnd();
        e->loginButton.do_callback();
    }

    std::string address;
    vuro_test::TempDir dir;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LaunchPanel> panel;
    adt::FilePath _savedLog;
    int _savedViewport[2] = {0, 0};
};

TEST_F(LaunchFlowTest, EnterOnATileLogsInAndFilesTheLogin)
{
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    ASSERT_TRUE(items().connecting);
    ASSERT_NE(items().dialog(), nullptr);
    EXPECT_EQ(stateText(), "Подключение...");
    // The tile's values became the login's.
    EXPECT_STREQ(userName.c_str(), "admin");
    EXPECT_STREQ(agentName.c_str(), "demo");
    ASSERT_TRUE(runLogin()) << log.text();
    EXPECT_FALSE(items().connecting);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_EQ(serverConnection->getConnectionState(), CS_CONNECTED);

    items().onLogin(agentName);
    auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(1));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(items().launchConfiguration()->lastUsedItem.get(), tile->item.get());
    panel.reset();
    const std::string history = vuro_test::TempDir::read(dir.file(".login"));
    EXPECT_NE(history.find("\x01\x05" "admin"), std::string::npos);
    EXPECT_NE(vuro_test::TempDir::read(dir.file("launch/default")).find(std::string("\x02\x00", 2)),
              std::string::npos);
}

TEST_F(LaunchFlowTest, ARefusalShowsTheServersTextAndOkReturnsToTheTiles)
{
    commandLine("wrong");
    openScreen();
    key(FL_Enter);
    ASSERT_TRUE(runLogin()) << log.text();
    ASSERT_TRUE(items().connecting);
    EXPECT_EQ(stateText(), errorText());
    EXPECT_FALSE(errorText().empty());
    // The failed connection was stopped at once.
    EXPECT_FALSE(gui::LaunchPanel::connectionRunning());
    // No tile changes while the window is open.
    EXPECT_FALSE(items().sourcePanel(nullptr));

    Fl::e_keysym = FL_Escape;
    items().dialog()->handle(FL_KEYDOWN);
    EXPECT_FALSE(items().connecting);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_TRUE(items().sourcePanel(items().currentPanel()));
    EXPECT_FALSE(net_test::logHas(net_test::receiveLog(*server), "login-ok"));
}

TEST_F(LaunchFlowTest, ALongErrorGoesIntoTheBoxWithinTheViewport)
{
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Строка сообщения об ошибке номер " + std::to_string(i) + " достаточно длинная для окна\n";
    serverConnection->setError(text.c_str(), "", 1);
    items().updateConnectionState();
    gui::Window* window = items().dialog();
    ASSERT_NE(window, nullptr);
    gui::Memo* memo = nullptr;
    for (int i = 0; i < window->children(); ++i)
        if (auto* m = dynamic_cast<gui::Memo*>(window->child(i)))
            memo = m;
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->visible());
    EXPECT_EQ(stateText(), text);
    EXPECT_LE(memo->w(), 1024 / 2);
    EXPECT_LE(memo->h(), int(768 * 0.35));
    EXPECT_EQ(window->x(), (1024 - window->w()) / 2);
    EXPECT_EQ(window->y(), (768 - window->h()) / 2);
    EXPECT_EQ(childOf<gui::Button>(window)->label(), std::string("Ок"));
}

TEST_F(LaunchFlowTest, AShortErrorStaysInTheLabel)
{
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    const int width = items().dialog()->w();
    serverConnection->setError("Нет связи", "", 1);
    items().updateConnectionState();
    EXPECT_EQ(stateText(), "Нет связи");
    EXPECT_TRUE(childOf<gui::Label>(items().dialog())->visible());
    EXPECT_EQ(items().dialog()->w(), width);
}

TEST_F(LaunchFlowTest, StateSevenIsShownAsAFailure)
{
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    serverConnection->setConnectionState(CS_ERROR_CLOSED);
    items().updateConnectionState();
    ASSERT_NE(items().dialog(), nullptr);
    EXPECT_TRUE(items().connecting);
    EXPECT_EQ(childOf<gui::Button>(items().dialog())->label(), std::string("Ок"));
    EXPECT_FALSE(gui::LaunchPanel::connectionRunning());
}

TEST_F(LaunchFlowTest, CancelStopsTheLogin)
{
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    ASSERT_TRUE(gui::LaunchPanel::connectionRunning());
    // No tile can be used while the login runs.
    EXPECT_FALSE(panel->active());
    // Enter while the login runs starts nothing more.
    gui::Window* window = items().dialog();
    ServerConnection* connection = serverConnection;
    key(FL_Enter);
    EXPECT_EQ(items().dialog(), window);
    EXPECT_EQ(serverConnection, connection);
    Fl::e_keysym = FL_Escape;
    items().dialog()->handle(FL_KEYDOWN);
    EXPECT_FALSE(items().connecting);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_FALSE(gui::LaunchPanel::connectionRunning());
    // The screen comes back to use in the frames after.
    EXPECT_FALSE(panel->active());
    core::frameTick += 1;
    GuiMainLoopProcessTimers();
    core::frameTick += 1;
    GuiMainLoopProcessTimers();
    EXPECT_TRUE(panel->active());
}

// A connection that asks for the login: the prompt comes first, a wrong
// password shows the server's refusal, and after "Ок" the prompt is back
// with the same values, the password included, so that only the password
// needs correcting.
TEST_F(LaunchFlowTest, AWrongPasswordOnThePromptBringsThePromptBackWithTheSameValues)
{
    saveConnection(true);
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_FALSE(items().connecting);
    EXPECT_FALSE(gui::LaunchPanel::connectionRunning());
    EXPECT_STREQ(prompt()->user().c_str(), "admin");
    // The password known to the process is not offered: the prompt asks.
    EXPECT_STREQ(prompt()->passwordField.input.value(), "");
    EXPECT_EQ(Fl::focus(), &prompt()->passwordField.input);

    prompt()->passwordField.input.value("wrong");
    promptKey(FL_Enter);
    ASSERT_TRUE(items().connecting);
    EXPECT_STREQ(userPassword.c_str(), "wrong");
    ASSERT_TRUE(runLogin()) << log.text();
    EXPECT_EQ(stateText(), errorText());
    Fl::e_keysym = FL_Escape;
    items().dialog()->handle(FL_KEYDOWN);

    ASSERT_NE(prompt(), nullptr);
    EXPECT_FALSE(items().connecting);
    EXPECT_STREQ(prompt()->user().c_str(), "admin");
    EXPECT_STREQ(prompt()->passwordField.input.value(), "wrong");
    EXPECT_STREQ(prompt()->server.c_str(), address.c_str());
    EXPECT_STREQ(prompt()->agent.c_str(), "demo");

    prompt()->passwordField.input.value("admin");
    promptKey(FL_Enter);
    ASSERT_TRUE(runLogin()) << log.text();
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_EQ(serverConnection->getConnectionState(), CS_CONNECTED);
    EXPECT_STREQ(userPassword.c_str(), "admin");
    EXPECT_TRUE(net_test::logHas(net_test::receiveLog(*server), "login-ok"));
}

// Tile A asks for the login and names a database the server does not have;
// tile B asks for nothing and has no password of its own. The password typed
// for A serves A alone: B, tried before and after A, sends none and is
// refused both times.
TEST_F(LaunchFlowTest, APasswordTypedForOneTileNeverAnswersForAnother)
{
    dir.write("launch/default", connectionRecord("nosuch", true) + connectionRecord("demo", false));
    // A stale password of the process, as a classic login or a changed
    // password leaves it, is no one's to send either.
    userPassword = "admin";
    openScreen();
    ASSERT_EQ(items().children(), 3);
    auto* tileA = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(1));
    auto* tileB = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(2));
    ASSERT_NE(tileA, nullptr);
    ASSERT_NE(tileB, nullptr);
    ASSERT_STREQ(tileB->item->agent.c_str(), "demo");
    auto activate = [&](gui::LaunchConfigItemPanel* tile) {
        ASSERT_TRUE(items().sourcePanel(tile));
        key(FL_Enter);
    };
    auto closeFailure = [&] {
        ASSERT_TRUE(runLogin()) << log.text();
        ASSERT_EQ(stateText(), errorText());
        Fl::e_keysym = FL_Escape;
        items().dialog()->handle(FL_KEYDOWN);
    };

    activate(tileB);
    ASSERT_TRUE(items().connecting);
    EXPECT_STREQ(userPassword.c_str(), "") << "the direct road sends no password";
    closeFailure();
    ASSERT_EQ(items().dialog(), nullptr);

    activate(tileA);
    ASSERT_NE(prompt(), nullptr);
    prompt()->passwordField.input.value("admin");
    promptKey(FL_Enter);
    ASSERT_TRUE(items().connecting);
    closeFailure();
    // The prompt comes back for A with A's password; leaving it returns to the tiles.
    ASSERT_NE(prompt(), nullptr);
    EXPECT_STREQ(prompt()->passwordField.input.value(), "admin");
    promptKey(FL_Escape);
    ASSERT_EQ(items().dialog(), nullptr);

    activate(tileB);
    ASSERT_TRUE(items().connecting);
    EXPECT_STREQ(userPassword.c_str(), "");
    closeFailure();

    const std::vector<std::string> received = net_test::receiveLog(*server);
    EXPECT_FALSE(net_test::logHas(received, "login-ok")) << "B never logged in with A's password";
    EXPECT_EQ(net_test::countLines(received, "login-failed"), 2) << "B refused both times";
    EXPECT_EQ(net_test::countLines(received, "unknown-database"), 1) << "A tried once";
}

// The command line's password serves the connection it names, and a tile
// of that connection logs in with it; a tile of another user does not.
TEST_F(LaunchFlowTest, TheCommandLinesPasswordServesOnlyItsOwnConnection)
{
    struct Case {
        const char* server;  // null: the test server's address
        const char* agent;
        const char* user;
        const char* sent;
    } cases[] = {
        {nullptr, "demo", "admin", "admin"},
        {nullptr, "demo", "guest", ""},
        {nullptr, "other", "admin", ""},
        {"127.0.0.2:1", "demo", "admin", ""},
        {nullptr, "Demo", "admin", ""},
    };
    commandLine("admin");
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.agent) + " " + c.user);
        items().connect(adt::LongString(c.user), adt::LongString(c.server ? c.server : address.c_str()),
                        adt::LongString(c.agent), adt::LongString(), false, false);
        ASSERT_TRUE(items().connecting);
        EXPECT_STREQ(userPassword.c_str(), c.sent);
        Fl::e_keysym = FL_Escape;
        items().dialog()->handle(FL_KEYDOWN);
        ASSERT_EQ(items().dialog(), nullptr);
    }
}

TEST_F(LaunchFlowTest, EscapeOnThePromptReturnsToTheTilesWithoutConnecting)
{
    saveConnection(true);
    openScreen();
    key(FL_Enter);
    ASSERT_NE(prompt(), nullptr);
    promptKey(FL_Escape);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_FALSE(items().connecting);
    EXPECT_EQ(serverConnection, nullptr);
}

// A command line naming no saved connection opens the prompt filled with
// its values instead of logging in with them straight away.
TEST_F(LaunchFlowTest, ACommandLineLoginMatchingNoTileOpensThePromptFilled)
{
    serverName = address.c_str();
    agentName = "other";
    userName = "guest";
    userPassword = "secret";
    openScreen();
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(serverConnection, nullptr);
    EXPECT_STREQ(prompt()->user().c_str(), "guest");
    EXPECT_STREQ(prompt()->agent.c_str(), "other");
    EXPECT_STREQ(prompt()->passwordField.input.value(), "");
}

// Without a user name the prompt cannot confirm: the button is off and
// Enter does nothing until a name is typed.
TEST_F(LaunchFlowTest, ThePromptConfirmsOnlyWithAUserName)
{
    openScreen();
    items().connect(adt::LongString(), adt::LongString(address.c_str()), adt::LongString("demo"),
                    adt::LongString(), false, true);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(Fl::focus(), &prompt()->_userName.input);
    EXPECT_FALSE(prompt()->loginButton.active());
    promptKey(FL_Enter);
    EXPECT_EQ(prompt()->modalResult(), 0);
    prompt()->_userName.input.value("admin");
    prompt()->_userName.input.do_callback();
    EXPECT_TRUE(prompt()->loginButton.active());
    // An empty password is the server's to judge.
    promptKey(FL_Enter);
    EXPECT_TRUE(items().connecting);
    EXPECT_STREQ(userName.c_str(), "admin");
    EXPECT_STREQ(userPassword.c_str(), "");
}

// After a login the saved connection keeps the picture the server sent for
// its agent, so that the tile shows it from the next start on.
TEST_F(LaunchFlowTest, ALoginTakesTheAgentsPictureIntoTheSavedConnection)
{
    vuro_test::TempDir fixtures;
    const std::string demo = testserver_test::demoFixtures();
    fixtures.write("server.txt", vuro_test::TempDir::read(demo + "/server.txt"));
    fixtures.write("users.txt", vuro_test::TempDir::read(demo + "/users.txt"));
    fixtures.write("agent.png", "PICTURE");
    server = net_test::startServer({}, {"--fixtures", fixtures.path()});
    address = net_test::localServer(server->port());
    saveConnection(false);
    commandLine("admin");
    openScreen();
    key(FL_Enter);
    ASSERT_TRUE(runLogin()) << log.text();
    ASSERT_EQ(serverConnection->getConnectionState(), CS_CONNECTED);
    items().onLogin(agentName);
    panel.reset();
    const std::string record = "\x01" + std::string(1, char(address.size())) + address +
                               "\x02\x04" "demo"
                               "\x03\x05" "admin"
                               "\x05\x07" "PICTURE";
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("launch/default")),
              "\x01" + std::string(1, char(record.size())) + record + std::string("\x02\x00", 2));
}

TEST_F(LaunchFlowTest, OnlyAPlainKeyNameReachesTheConnection)
{
    struct Case {
        const char* key;
        const char* used;
        bool warned;
    } cases[] = {
        {"work", "work", false},
        {"", "", false},
        {"../secret", "", true},
        {"keys/work", "", true},
        {".hidden", "", true},
        {"a..b", "", true},
    };
    const adt::LongString address(net_test::localServer(server->port()).c_str());
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        log.clear();
        items().connect(adt::LongString("admin"), address, adt::LongString("demo"), adt::LongString(c.key), false,
                        false);
        EXPECT_STREQ(core::explicitAuthorizedKey.c_str(), c.used);
        EXPECT_EQ(log.text().find("Недопустимое имя ключа авторизации") != std::string::npos, c.warned) << log.text();
        Fl::e_keysym = FL_Escape;
        ASSERT_NE(items().dialog(), nullptr);
        items().dialog()->handle(FL_KEYDOWN);
        EXPECT_EQ(items().dialog(), nullptr);
    }
}

} // namespace

namespace {

// A new connection logged in from the editor: a cancelled prompt returns to
// the editor with the name typed there, and after the login the connection
// is filed with the agent the server named.
TEST_F(LaunchFlowTest, ALoginFromTheEditorFilesTheConnectionWithTheServersAgent)
{
    openScreen();
    items().addConnection();
    loginFromEditor("admin", "", true);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_TRUE(items().connecting);
    EXPECT_STREQ(prompt()->user().c_str(), "admin");
    prompt()->_userName.input.value("boss");
    promptKey(FL_Escape);
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(items().connecting);
    EXPECT_STREQ(editor()->_userName.input.value(), "boss");
    EXPECT_STREQ(editor()->_server.input.value(), address.c_str());

    loginFromEditor("admin", "", true);
    ASSERT_NE(prompt(), nullptr);
    prompt()->passwordField.input.value("admin");
    promptKey(FL_Enter);
    ASSERT_TRUE(runLogin()) << log.text();
    EXPECT_EQ(items().dialog(), nullptr);
    ASSERT_EQ(serverConnection->getConnectionState(), CS_CONNECTED);
    ASSERT_GT(serverAgentName.Length(), 0u);
    EXPECT_EQ(items().children(), 2);

    items().onLogin(serverAgentName);
    ASSERT_EQ(items().children(), 3);
    auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(2));
    ASSERT_NE(tile, nullptr);
    EXPECT_STREQ(tile->item->agent.c_str(), serverAgentName.c_str());
    EXPECT_STREQ(tile->item->user.c_str(), "admin");
    EXPECT_EQ(items().launchConfiguration()->lastUsedItem.get(), tile->item.get());
    panel.reset();
    const std::string stored = vuro_test::TempDir::read(dir.file("launch/default"));
    EXPECT_NE(stored.find("\x02" + std::string(1, char(serverAgentName.Length())) + serverAgentName.c_str()),
              std::string::npos);
}

TEST_F(LaunchFlowTest, AFailedLoginFromTheEditorReturnsToTheEditorWithItsValues)
{
    userPassword = "admin";
    openScreen();
    items().addConnection();
    // Without the prompt the editor logs in with an empty password.
    loginFromEditor("admin", "demo", false);
    ASSERT_TRUE(items().connecting);
    ASSERT_TRUE(runLogin()) << log.text();
    EXPECT_EQ(stateText(), errorText());
    Fl::e_keysym = FL_Escape;
    items().dialog()->handle(FL_KEYDOWN);
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(items().connecting);
    EXPECT_FALSE(items().newConnection);
    EXPECT_STREQ(editor()->_userName.input.value(), "admin");
    EXPECT_STREQ(editor()->_server.input.value(), address.c_str());
    EXPECT_STREQ(editor()->_agent.input.value(), "demo");
    EXPECT_EQ(items().children(), 2);
    Fl::e_keysym = FL_Escape;
    editor()->handle(FL_KEYDOWN);
    EXPECT_EQ(items().dialog(), nullptr);
}

} // namespace
