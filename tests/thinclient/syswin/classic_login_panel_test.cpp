// The classic login window's form without a server: what it takes from the
// login history and the settings, the server section and the key field, the
// right-click menu, Cancel, and installing and removing key files.
#include "thinclient/syswin/login_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/stat.h>

#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/login_window_services.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The form needs the real fonts: the window measures its caption with them.
class ClassicLoginPanelTest : public gui_test::ScreenWindowTest {
protected:
    ClassicLoginPanelTest() : ScreenWindowTest(800, 600, BuiltinFonts, "classic-login-panel") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        _savedViewport = fl_viewport_w;
        core::commonConfigFolderPath = dir.path().c_str();
        adt::GetSystemLogFileName(_savedLog);
        adt::SetSystemLogFileName(dir.file("client").c_str());
        keys = dir.file("keys");
        _savedKeys = authorizedKeyFolder;
        authorizedKeyFolder = keys.c_str();
        _previousDialogs = core::installFileDialogServices(&_dialogs);
        chosen.clear();
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        window.reset();
        root.reset();
        gui::modal_window(nullptr);
        core::installFileDialogServices(_previousDialogs);
        authorizedKeyFolder = _savedKeys;
        fl_viewport_w = _savedViewport;
        adt::SetSystemLogFileName(_savedLog.c_str());
        userName.Clear();
        serverName.Clear();
        agentName.Clear();
        userPassword.Clear();
        commandLineLogin = CommandLineLogin();
        core::explicitAuthorizedKey.Clear();
        ScreenWindowTest::TearDown();
    }

    // Runs the timeouts due on the next frame.
    static void runTimers()
    {
        for (int i = 0; i < 2; ++i) {
            core::frameTick += 1;
            GuiMainLoopProcessTimers();
        }
    }

    // The history file the window reads, written through the history itself.
    void remember(std::initializer_list<const char*> users,
                  std::initializer_list<std::pair<const char*, const char*>> servers, const char* key = "")
    {
        gui::LoginHistory history;
        for (const char* u : users)
            history.users.pushBack(adt::LongString(u));
        for (const auto& [server, agent] : servers)
            history.servers.pushBack(gui::LoginServerHistory{adt::LongString(server), adt::LongString(agent)});
        history.keyName = key;
        history.store();
    }
    gui::LoginPanel& open(int cancelResult = 0)
    {
        window = std::make_unique<gui::LoginWindow>(cancelResult);
        root->add(window.get());
        window->show();
        window->layout();
        return window->panel();
    }
    static int chooseFile(const char*, const char*, const char*, const char* const*, int, adt::LongString& out,
                          int& index)
    {
        if (chosen.empty())
            return 2;
        out = chosen.c_str();
        index = 0;
        return 1;
    }

    static inline std::string chosen;
    vuro_test::TempDir dir;
    std::string keys;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LoginWindow> window;
    core::FileDialogServices _dialogs{.openDialog = chooseFile};
    const core::FileDialogServices* _previousDialogs = nullptr;
    adt::LongString _savedKeys;
    adt::FilePath _savedLog;
    int _savedViewport = 0;
};

TEST_F(ClassicLoginPanelTest, WithoutHistoryOrSettingsTheFormIsEmptyAndNothingIsRemembered)
{
    gui::LoginPanel& p = open();
    EXPECT_STREQ(p.userField.input.value(), "");
    EXPECT_STREQ(p.serverField.input.value(), "");
    EXPECT_EQ(p.history->users.count(), 0u);
    EXPECT_EQ(p.history->servers.count(), 0u);
    EXPECT_FALSE(exists(dir.file(".login")));
    EXPECT_FALSE(p.serverField.visible());
    EXPECT_STREQ(window->title().c_str(), "ВУРО");
}

TEST_F(ClassicLoginPanelTest, TheMostRecentUserAndServerFillTheFormAndAnExplicitKeyWins)
{
    remember({"anna", "boris"}, {{"srv1", "db1"}, {"srv2", "db2"}}, "remembered");
    core::explicitAuthorizedKey = "given";
    gui::LoginPanel& p = open();
    EXPECT_STREQ(userName.c_str(), "anna");
    EXPECT_STREQ(p.userField.input.value(), "anna");
    // All of the name is selected, so typing replaces it.
    EXPECT_EQ(p.userField.input.markPos, 0);
    EXPECT_EQ(p.userField.input.cursorPos, 4);
    EXPECT_STREQ(p.serverField.input.value(), "srv1");
    EXPECT_STREQ(p.databaseField.input.value(), "db1");
    EXPECT_STREQ(p.keyField.input.value(), "given");
    EXPECT_STREQ(window->title().c_str(), "db1");

    // Typing a remembered server fills in its database.
    p.serverField.input.value("srv2");
    gui::LoginPanel::serverListMatched(&p.serverField.input, &p);
    EXPECT_STREQ(p.databaseField.input.value(), "db2");
    EXPECT_STREQ(window->title().c_str(), "db2");
}

TEST_F(ClassicLoginPanelTest, WithoutKeyFilesTheKeyFieldNeverShowsAndNoKeyIsStored)
{
    remember({"anna"}, {{"srv1", "db1"}}, "old");
    gui::LoginPanel& p = open();
    p.moreButton->do_callback();
    EXPECT_TRUE(p.serverField.visible());
    EXPECT_FALSE(p.moreButton->active());
    EXPECT_FALSE(p.keyField.visible());
    p.keyField.input.value("typed");
    p.passwordField.value("secret");
    p.okButton.do_callback();
    EXPECT_STREQ(core::explicitAuthorizedKey.c_str(), "");
    gui::LoginHistory stored;
    stored.load();
    EXPECT_STREQ(stored.keyName.c_str(), "");
    EXPECT_STREQ(userPassword.c_str(), "secret");
}

// The form offers the command line's password for the command line's own
// connection only; a password typed for another connection is never shown.
TEST_F(ClassicLoginPanelTest, OnlyTheCommandLinesOwnConnectionStartsWithAPassword)
{
    commandLineLogin = CommandLineLogin{"srv1", "db1", "anna", "from-x"};
    struct Case { const char* server; const char* agent; const char* user; const char* shown; } cases[] = {
        {"srv1", "db1", "anna", "from-x"},
        {"srv2", "db1", "anna", ""},
        {"srv1", "db2", "anna", ""},
        {"srv1", "db1", "boris", ""},
    };
    for (const Case& c : cases) {
        serverName = c.server;
        agentName = c.agent;
        userName = c.user;
        userPassword = "typed-for-another";
        gui::LoginPanel& p = open();
        EXPECT_STREQ(p.passwordField.value(), c.shown) << c.server << " " << c.agent << " " << c.user;
        window.reset();
    }
}

TEST_F(ClassicLoginPanelTest, AnInstalledKeyIsNamedUpToItsLastDotAndRemovingKeysHidesTheField)
{
    fl_viewport_w = 400;
    gui::LoginPanel& p = open();
    EXPECT_EQ(gui::LoginPanel::tier(), gui::LoginPanel::Medium);
    dir.write("in/office.main.ppk", "KEY");
    chosen = dir.file("in/office.main.ppk");
    p.command(gui::LoginPanel::InstallKey);
    EXPECT_FALSE(exists(keys + "/office.main.ppk")) << "installs after the menu has closed";
    runTimers();
    EXPECT_EQ(vuro_test::TempDir::read(keys + "/office.main.ppk"), "KEY");
    EXPECT_STREQ(p.keyField.input.value(), "office.main");
    EXPECT_TRUE(p.serverField.visible());
    EXPECT_TRUE(p.keyField.visible());
    EXPECT_TRUE(p.keyLabel.visible());

    // A login with keys present stores the trimmed key name.
    p.keyField.input.value("  office.main \t");
    p.okButton.do_callback();
    EXPECT_STREQ(core::explicitAuthorizedKey.c_str(), "office.main");

    dir.write("keys/notes.txt", "n");
    p.command(gui::LoginPanel::RemoveKeys);
    runTimers();
    EXPECT_FALSE(exists(keys + "/office.main.ppk"));
    EXPECT_TRUE(exists(keys + "/notes.txt"));
    EXPECT_STREQ(p.keyField.input.value(), "");
    EXPECT_FALSE(p.keyField.visible());
    EXPECT_FALSE(p.keyLabel.visible());
    window->layout();
    EXPECT_FALSE(p.keyLabel.visible());
}

TEST_F(ClassicLoginPanelTest, AKeyNameThatIsNoPlainFileNameIsNotUsed)
{
    dir.write("keys/office.ppk", "KEY");
    gui::LoginPanel& p = open();
    p.moreButton->do_callback();
    ASSERT_TRUE(p.keyField.visible());
    vuro_test::LogCapture log;
    p.keyField.input.value("../outside");
    p.okButton.do_callback();
    EXPECT_STREQ(core::explicitAuthorizedKey.c_str(), "");
    EXPECT_TRUE(log.contains("../outside"));
}

TEST_F(ClassicLoginPanelTest, TheMenuTrimsTheHistoryToTheMostRecentEntries)
{
    remember({"anna", "boris", "vera"}, {{"srv1", "db1"}, {"srv2", "db2"}});
    gui::LoginPanel& p = open();
    p.command(gui::LoginPanel::ClearUsers);
    ASSERT_EQ(p.history->users.count(), 1u);
    EXPECT_STREQ(p.history->users[0].c_str(), "anna");
    EXPECT_EQ(p.history->servers.count(), 2u);
    p.command(gui::LoginPanel::ClearServers);
    ASSERT_EQ(p.history->servers.count(), 1u);
    EXPECT_STREQ(p.history->servers[0].server.c_str(), "srv1");
    // Only the next login writes the file.
    gui::LoginHistory stored;
    stored.load();
    EXPECT_EQ(stored.users.count(), 3u);

    // A right click on the form opens the menu with the four entries.
    Fl::e_x = p.x() + 2;
    Fl::e_y = p.y() + p.h() - 2;
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    EXPECT_EQ(p.handle(FL_RELEASE), 1);
    ASSERT_NE(p.popupMenu.get(), nullptr);
    std::string captions;
    for (const gui::MenuItem* item = p.popupMenu->items(); !item->is_end(); ++item)
        captions += std::string(item->caption && *item->caption ? item->caption : "-") + ";";
    EXPECT_EQ(captions, "Очистить историю имен пользователей;Очистить историю сервера;"
                        "Очистить аутентификационные данные;-;Установить ключ аутентификации;");
    if (gui::MenuWindow* w = p.popupMenu->window())
        w->hide();
}

TEST_F(ClassicLoginPanelTest, CancelQuitsTheApplicationOrEndsTheWindowWithItsResult)
{
    static int quitRule = 0;
    const gui::LoginWindowServices services{.quitting = [] { return false; },
                                            .quit = [](int32_t rule) { quitRule = rule; }};
    const gui::LoginWindowServices* previous = gui::installLoginWindowServices(&services);
    quitRule = 0;
    gui::LoginPanel& p = open(0);
    p.cancelButton.do_callback();
    EXPECT_EQ(quitRule, 1);
    window.reset();
    quitRule = 0;
    gui::LoginPanel& q = open(7);
    window->showModal(nullptr, nullptr);
    q.cancelButton.do_callback();
    EXPECT_EQ(quitRule, 0);
    EXPECT_EQ(window->modalResult(), 7);
    gui::installLoginWindowServices(previous);
}

TEST_F(ClassicLoginPanelTest, AViewportChangeMovesTheFormToItsTier)
{
    gui::LoginPanel& p = open();
    EXPECT_FALSE(p.userLabel.visible());
    const int wide = window->w();
    fl_viewport_w = 300;
    window->viewportSizeChanged();
    window->layout();
    EXPECT_TRUE(p.userLabel.visible());
    EXPECT_TRUE(p.headers[gui::LoginPanel::Narrow]->visible());
    EXPECT_FALSE(p.headers[gui::LoginPanel::Wide]->visible());
    EXPECT_LT(window->w(), wide);
}

} // namespace
