// What the start screen offers besides logging in: the tile caption editor,
// the search strip, the settings button's menu with the login history, the
// wheel step and the authorization keys, and the tile menu with its keys.
#include "thinclient/syswin/launch_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "adt/adt_folder.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_menu.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/syswin/agent_name_editor.h"
#include "thinclient/syswin/connection_editor.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/line_count_window.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/login_window_services.h"
#include "thinclient/syswin/process_login.h"
#include "thinclient/syswin/search_panel.h"
#include "widgets_test_support.h"

namespace {

using namespace std::string_literals;

struct Connection {
    const char* agent;
    const char* caption;
    const char* user;
};

std::string fileMode(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    return text;
}

class LaunchActionsTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        fl_viewport_w = 1200;
        fl_viewport_h = 800;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        core::commonConfigFolderPath = dir.path().c_str();
        adt::GetSystemLogFileName(_savedLog);
        adt::SetSystemLogFileName(dir.file("client").c_str());
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 1200, 800);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        panel.reset();
        root.reset();
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        adt::SetSystemLogFileName(_savedLog.c_str());
        WidgetsTest::TearDown();
    }

    // Saves the connections as the launch file, then opens the start screen.
    void build(const std::vector<Connection>& connections)
    {
        {
            gui::LaunchConfiguration config;
            for (const Connection& c : connections) {
                adt::SharedPtr<gui::LaunchItem> item(new gui::LaunchItem);
                item->agent = c.agent;
                item->caption = c.caption;
                item->user = c.user;
                config.items.pushBack(item);
            }
            config.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY | gui::LaunchConfiguration::CHANGED;
        }
        panel = std::make_unique<gui::LaunchPanel>();
        panel->resize(0, 0, 1200, 800);
        root->add(panel.get());
        for (int i = 0; i < 3; ++i)
            panel->layout();
    }
    gui::LaunchItemsPanel& items() { return panel->itemsPanel(); }
    gui::LaunchConfigItemPanel* tile(int i) { return dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(i)); }
    void key(int k, int state = 0)
    {
        Fl::e_keysym = k;
        Fl::e_state = state;
        Fl::focus(&items());
        items().handle(FL_KEYDOWN);
        Fl::e_state = 0;
    }
    void dialogKey(int k)
    {
        Fl::e_keysym = k;
        Fl::e_state = 0;
        items().dialog()->handle(FL_KEYDOWN);
    }
    // The agents of the tiles shown, in order.
    std::string shown()
    {
        std::string names;
        for (int i = 1; i < items().children(); ++i)
            if (items().child(i)->visible())
                names += (names.empty() ? "" : " ") + std::string(tile(i)->item->agent.c_str());
        return names;
    }
    std::string currentAgent()
    {
        auto* t = dynamic_cast<gui::LaunchConfigItemPanel*>(items().currentPanel());
        return t ? t->item->agent.c_str() : "+";
    }
    // Chooses the menu entry with the id as the menu does.
    void choose(int id)
    {
        gui::PopupMenu& menu = items().popupMenu();
        gui::MenuItem* item = menu.items();
        while (!item->is_end() && item->id != id)
            ++item;
        ASSERT_FALSE(item->is_end()) << id;
        menu._afterPopupSignal.data = item;
        menu._afterPopupSignal.call(&menu);
    }
    gui::MenuItem* menuEntry(int id)
    {
        for (gui::MenuItem* item = items().popupMenu().items(); !item->is_end(); ++item)
            if (item->id == id)
                return item;
        return nullptr;
    }
    void closeMenu()
    {
        if (gui::MenuWindow* w = items().popupMenu().window())
            w->hide();
    }
    std::string launchFile() { return vuro_test::TempDir::read(dir.file("launch/default")); }
    gui::LaunchItemsPanel::LaunchItemEditor* editor()
    {
        return dynamic_cast<gui::LaunchItemsPanel::LaunchItemEditor*>(items().dialog());
    }
    // The open dialog's button with the caption, when there is one.
    gui::Button* dialogButton(const char* caption)
    {
        gui::Window* d = items().dialog();
        for (int i = 0; d && i < d->children(); ++i)
            if (auto* b = dynamic_cast<gui::Button*>(d->child(i)); b && b->label() && std::string(b->label()) == caption)
                return b;
        return nullptr;
    }
    // Fills the open editor and presses Save.
    void saveEditor(const char* user, const char* server, const char* agent, const char* key = "")
    {
        gui::LaunchItemsPanel::LaunchItemEditor* e = editor();
        ASSERT_NE(e, nullptr);
        e->_userName.input.value(user);
        e->_server.input.value(server);
        e->_agent.input.value(agent);
        e->_authorizedKey.input.value(key);
        e->onInputEditEnd();
        ASSERT_TRUE(e->saveButton.active());
        e->saveButton.do_callback();
        EXPECT_EQ(items().dialog(), nullptr);
    }

    vuro_test::TempDir dir;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LaunchPanel> panel;
    adt::FilePath _savedLog;
    int _saved[2] = {0, 0};
};

// --- the caption editor

TEST_F(LaunchActionsTest, ACaptionTypedInTheEditorIsStoredAndShownAsTheTitle)
{
    build({{"base", "", "u"}});
    items().changeAgentName(*tile(1));
    auto* editor = dynamic_cast<gui::LaunchItemsPanel::AgentNameEditor*>(items().dialog());
    ASSERT_NE(editor, nullptr);
    // No caption yet: the default title is ticked and cannot be unticked,
    // and the agent shows as the tooltip while typing.
    EXPECT_STREQ(editor->caption.input.value(), "");
    EXPECT_EQ(editor->defaultTitle.checkBoxState(), CheckBoxChecked);
    EXPECT_FALSE(editor->defaultTitle.active());
    EXPECT_STREQ(editor->caption.tooltip(), "base");

    editor->caption.input.value("Main");
    editor->caption.finishSignal.call(&editor->caption);
    EXPECT_EQ(editor->defaultTitle.checkBoxState(), CheckBoxUnchecked);
    EXPECT_TRUE(editor->defaultTitle.active());
    dialogKey(FL_Enter);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_STREQ(tile(1)->titleText().c_str(), "Main");

    panel.reset();
    EXPECT_EQ(launchFile(), "\x01\x0f"
                            "\x02\x04" "base"
                            "\x03\x01" "u"
                            "\x08\x04" "Main"s);
}

TEST_F(LaunchActionsTest, TheDefaultTitleBoxClearsTheCaptionBackToTheAgent)
{
    build({{"base", "Main", "u"}});
    items().changeAgentName(*tile(1));
    auto* editor = dynamic_cast<gui::LaunchItemsPanel::AgentNameEditor*>(items().dialog());
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->caption.input.value(), "Main");
    EXPECT_EQ(editor->defaultTitle.checkBoxState(), CheckBoxUnchecked);
    EXPECT_TRUE(editor->defaultTitle.active());

    editor->defaultTitle.do_callback();
    EXPECT_STREQ(editor->caption.input.value(), "");
    editor->saveButton.do_callback();
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_STREQ(tile(1)->item->caption.c_str(), "");
    EXPECT_STREQ(tile(1)->titleText().c_str(), "base");

    panel.reset();
    EXPECT_EQ(launchFile(), "\x01\x09"
                            "\x02\x04" "base"
                            "\x03\x01" "u"s);
}

TEST_F(LaunchActionsTest, AnOpenDialogIsCentredAgainWhenTheViewportChanges)
{
    build({{"base", "", "u"}});
    items().changeAgentName(*tile(1));
    gui::Window* editor = items().dialog();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->x(), (1200 - editor->w()) / 2);
    fl_viewport_w = 1600;
    fl_viewport_h = 1000;
    items().layout();
    EXPECT_EQ(editor->x(), (1600 - editor->w()) / 2);
    EXPECT_EQ(editor->y(), (1000 - editor->h()) / 2);
    dialogKey(FL_Escape);
}

TEST_F(LaunchActionsTest, EscapeLeavesTheCaptionAndTheFileAlone)
{
    build({{"base", "Main", "u"}});
    const std::string before = launchFile();
    items().changeAgentName(*tile(1));
    auto* editor = dynamic_cast<gui::LaunchItemsPanel::AgentNameEditor*>(items().dialog());
    ASSERT_NE(editor, nullptr);
    editor->caption.input.value("Other");
    dialogKey(FL_Escape);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_STREQ(tile(1)->item->caption.c_str(), "Main");
    ::unlink(dir.file("launch/default").c_str());
    panel.reset();
    // Nothing changed, so nothing was written.
    EXPECT_EQ(fileMode(dir.file("launch/default")), "missing");
}

// --- the search strip

TEST_F(LaunchActionsTest, TypingNarrowsTheTilesByTitleOrUserInAnyCase)
{
    build({{"sales", "", "Иван"}, {"stock", "Склад Иванова", "petr"}, {"hr", "", "anna"}});
    struct Case {
        const char* text;
        const char* shown;
    } const cases[] = {
        {"иван", "sales stock"},     // the user of one, the caption of the other
        {"ИВАНОВ", "stock"},         // the longer text hides the first again
        {"иван", "sales stock"},     // and the shorter one brings it back
        {"s", "sales"},              // the agent is the title only without a caption
        {"AN", "hr"},
        {"zzz", ""},
        {"", "sales stock hr"},
    };
    gui::LaunchPanel::SearchPanel& strip = panel->searchPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        strip.field().input.value(c.text);
        strip.field().input.do_callback();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(strip.hasSearchText(), *c.text != 0);
        EXPECT_EQ(panel->searchActive(), *c.text != 0);
        // The add tile always stays.
        EXPECT_TRUE(items().child(0)->visible());
    }
}

TEST_F(LaunchActionsTest, AHiddenCurrentTileHandsTheSelectionOnAndAVisibleOneKeepsIt)
{
    build({{"a", "", "x"}, {"b", "", "y"}, {"c", "", "x"}});
    ASSERT_TRUE(items().sourcePanel(tile(3)));
    items().searchConnection("x");
    EXPECT_EQ(currentAgent(), "c");
    EXPECT_TRUE(panel->keyboardMode);
    items().searchConnection("a");
    // "c" went: the selection moves left to the nearest shown tile.
    EXPECT_EQ(currentAgent(), "a");
    items().searchConnection("b");
    // Left of "a" there is only the add tile.
    EXPECT_EQ(currentAgent(), "+");
    items().searchConnection("x");
    // The add tile is never kept: Left from it wraps to the last shown tile.
    EXPECT_EQ(currentAgent(), "c");
}

TEST_F(LaunchActionsTest, TheSearchFieldTakesAFifthOfTheRoomButNeverLessThanItsMinimum)
{
    build({});
    gui::LaunchPanel::SearchPanel& strip = panel->searchPanel();
    struct Case {
        int width, field;
    } const cases[] = {{1000, 204}, {2000, 390}, {100, 204}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        strip.resize(0, 30, c.width, 38);
        strip.layout();
        EXPECT_EQ(strip.settingsButton().x(), c.width - 38);
        EXPECT_EQ(strip.settingsButton().w(), 38);
        EXPECT_EQ(strip.field().w(), c.field);
        EXPECT_EQ(strip.field().x(), c.width - 38 - 10 - c.field);
    }
}

TEST_F(LaunchActionsTest, TypingAnywhereOnTheStartScreenStartsASearch)
{
    build({{"alpha", "", ""}, {"beta", "", ""}});
    Fl::focus(&items());
    Fl::e_keysym = 'b';
    Fl::e_text = const_cast<char*>("b");
    Fl::e_length = 1;
    Fl::e_state = 0;
    EXPECT_EQ(panel->handle(FL_KEYDOWN), 1);
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    EXPECT_EQ(Fl::focus(), &panel->searchPanel().field().input);
    EXPECT_STREQ(panel->searchPanel().field().input.value(), "b");
    EXPECT_EQ(shown(), "beta");
}

TEST_F(LaunchActionsTest, UpAndDownInTheSearchFieldMoveThroughTheTiles)
{
    build({{"a", "", ""}, {"b", "", ""}});
    ASSERT_TRUE(items().sourcePanel(tile(1)));
    gui::LaunchPanel::SearchPanel::SearchField& field = panel->searchPanel().field();
    Fl::focus(&field.input);
    Fl::e_keysym = FL_Down;
    EXPECT_EQ(field.handle(FL_KEYUP), 1);
    EXPECT_EQ(currentAgent(), "b");
    Fl::e_keysym = FL_Up;
    EXPECT_EQ(field.handle(FL_KEYUP), 1);
    EXPECT_EQ(currentAgent(), "a");
    EXPECT_EQ(Fl::focus(), &field.input);
}

// --- the settings menu

TEST_F(LaunchActionsTest, ClearingTheHistoryKeepsOnlyTheCurrentLogin)
{
    build({{"a", "", ""}});
    gui::LoginHistory* history = items().loginHistory();
    history->setUser("old");
    history->setServer("far", "base");
    userName = "bob";
    serverName = "h";
    agentName = "db";
    ASSERT_TRUE(items().sourcePanel(tile(1)));
    items().doSettingsPopup(core::Point{10, 10});
    // The current tile keeps its look while the menu shows.
    EXPECT_TRUE(tile(1)->stateFlags & gui::LaunchItemPanel::popupOpen);
    choose(0);
    closeMenu();
    runTimers();
    EXPECT_FALSE(tile(1)->stateFlags & gui::LaunchItemPanel::popupOpen);
    EXPECT_EQ(vuro_test::TempDir::read(dir.file(".login")), "\x01\x03" "bob"
                                                            "\x02\x01" "h"
                                                            "\x03\x02" "db"s);
}

int consoleSwitches = 0;

TEST_F(LaunchActionsTest, TheConsoleItemSwitchesTheMainWindowOnceTheMenuHasReturned)
{
    consoleSwitches = 0;
    static const gui::LoginWindowServices console{.switchToDAVezadov = [] { ++consoleSwitches; }};
    gui::installLoginWindowServices(&console);
    build({});
    items().doSettingsPopup(core::Point{10, 10});
    choose(3);
    closeMenu();
    EXPECT_EQ(consoleSwitches, 0) << "the start screen is still in its menu's call";
    runTimers();
    EXPECT_EQ(consoleSwitches, 1);
    gui::installLoginWindowServices(nullptr);
}

TEST_F(LaunchActionsTest, TheWheelStepWindowStoresWhatWasSavedAndOneForNoPositiveNumber)
{
    struct Case {
        const char* text;
        int result;
        int stored;
    } const cases[] = {
        {"7", 1, 7}, {"0", 1, 1}, {"-5", 1, 1}, {"", 1, 1}, {"abc", 1, 1}, {"9", 2, 3},
    };
    build({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        theme::scrollLineCountScrolledByMouseWheel = 3;
        items().doSettingsPopup(core::Point{10, 10});
        choose(1);
        closeMenu();
        auto* window = dynamic_cast<gui::LineCountScrollByMouseWheelSettingWindow*>(items().dialog());
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->panel.input.input.value(), "3");
        window->panel.input.input.value(c.text);
        if (c.result == 1)
            window->panel.saveButton.do_callback();
        else
            window->modalResult(c.result);
        EXPECT_EQ(items().dialog(), nullptr);
        EXPECT_EQ(theme::scrollLineCountScrolledByMouseWheel, c.stored);
    }
    theme::scrollLineCountScrolledByMouseWheel = 7;
    panel.reset();
    EXPECT_EQ(launchFile(), "\x03\x04\x07\x00\x00\x00"s);
}

// --- authorization keys

class KeyInstallTest : public LaunchActionsTest {
protected:
    void SetUp() override
    {
        LaunchActionsTest::SetUp();
        keys = dir.file("config/keys");
        authorizedKeyFolder = keys.c_str();
        _previous = core::installFileDialogServices(&_dialogs);
        build({});
    }
    void TearDown() override
    {
        core::installFileDialogServices(_previous);
        LaunchActionsTest::TearDown();
    }
    static int chooseFile(const char* filterList, const char*, const char*, const char* const* texts, int count,
                          adt::LongString& out, int& index)
    {
        lastFilter = filterList;
        lastFilterText = count > 0 ? texts[0] : "";
        if (chosen.empty())
            return 2;
        out = chosen.c_str();
        index = 0;
        return 1;
    }
    void install(const std::string& source)
    {
        chosen = source;
        items().installCertificate();
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        for (const adt::LongString& name : items().authorizationKeysItems())
            names.push_back(name.c_str());
        return names;
    }
    // Everything in the keys folder, hidden files included.
    std::vector<std::string> folderEntries()
    {
        std::vector<std::string> names;
        for (adt::DirectoryIterator it(keys.c_str()); it.hasEntry; it.Next())
            names.push_back(it.name.c_str());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline std::string chosen;
    static inline std::string lastFilter;
    static inline std::string lastFilterText;
    std::string keys;
    core::FileDialogServices _dialogs{.openDialog = chooseFile};
    const core::FileDialogServices* _previous = nullptr;
};

TEST_F(KeyInstallTest, AnInstalledKeyIsTheOwnersAloneAndListedOnce)
{
    dir.write("in/work.ppk", "first");
    install(dir.file("in/work.ppk"));
    EXPECT_EQ(lastFilter, "ppk");
    EXPECT_EQ(lastFilterText, "Файлы ключей (*.ppk)");
    EXPECT_EQ(fileMode(keys), "0700");
    EXPECT_EQ(fileMode(keys + "/work.ppk"), "0600");
    EXPECT_EQ(vuro_test::TempDir::read(keys + "/work.ppk"), "first");
    EXPECT_EQ(listed(), std::vector<std::string>{"work"});

    // The same name again replaces the file; no temporary file stays behind.
    dir.write("in/work.ppk", "second, longer");
    install(dir.file("in/work.ppk"));
    EXPECT_EQ(vuro_test::TempDir::read(keys + "/work.ppk"), "second, longer");
    EXPECT_EQ(fileMode(keys + "/work.ppk"), "0600");
    EXPECT_EQ(listed(), std::vector<std::string>{"work"});
    // A file of another kind is copied but is no key.
    dir.write("in/notes.txt", "n");
    install(dir.file("in/notes.txt"));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"notes.txt", "work.ppk"}));
    EXPECT_EQ(listed(), std::vector<std::string>{"work"});
}

// The menu entry asks for the file only after the menu has closed.
TEST_F(KeyInstallTest, TheMenuEntryInstallsFromTheNextFrame)
{
    dir.write("in/late.ppk", "k");
    chosen = dir.file("in/late.ppk");
    items().doSettingsPopup(core::Point{10, 10});
    choose(5);
    closeMenu();
    EXPECT_EQ(fileMode(keys + "/late.ppk"), "missing");
    runTimers();
    EXPECT_EQ(fileMode(keys + "/late.ppk"), "0600");
}

TEST_F(KeyInstallTest, ASymbolicLinkInTheKeysPlaceIsRefusedAndItsTargetKept)
{
    dir.write("outside", "precious");
    dir.write("config/keys/.keep", "");
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), (keys + "/work.ppk").c_str()), 0);
    dir.write("in/work.ppk", "key");
    EXPECT_THROW(install(dir.file("in/work.ppk")), adt::Exception);
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("outside")), "precious");
    EXPECT_EQ(fileMode(dir.file("outside")), fileMode(dir.file("in/work.ppk")));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{".keep", "work.ppk"}));
}

TEST_F(KeyInstallTest, ACancelledDialogOrAMissingSourceInstallsNothing)
{
    install("");
    EXPECT_EQ(fileMode(keys), "missing");
    EXPECT_THROW(install(dir.file("in/none.ppk")), adt::LastError);
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(KeyInstallTest, TheRemoveMenuListsTheKeysAndRemovesTheChosenOne)
{
    items().doSettingsPopup(core::Point{10, 10});
    gui::MenuItem* remove = menuEntry(6);
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->enabled());
    EXPECT_EQ(remove->submenu, nullptr);
    closeMenu();

    dir.write("in/a.ppk", "a");
    dir.write("in/b.ppk", "b");
    install(dir.file("in/a.ppk"));
    items().doSettingsPopup(core::Point{10, 10});
    remove = menuEntry(6);
    ASSERT_TRUE(remove->enabled());
    ASSERT_NE(remove->submenu, nullptr);
    EXPECT_STREQ(remove->submenu[0].caption, "a");
    EXPECT_TRUE(remove->submenu[1].is_end());
    closeMenu();

    install(dir.file("in/b.ppk"));
    items().doSettingsPopup(core::Point{10, 10});
    remove = menuEntry(6);
    ASSERT_NE(remove->submenu, nullptr);
    EXPECT_TRUE(remove->submenu[1].isSeparator());
    EXPECT_TRUE(remove->submenu[3].is_end());
    // The entry chosen in the submenu carries the key's index.
    gui::MenuItem& chosenKey = remove->submenu[2];
    const std::string name = chosenKey.caption;
    gui::PopupMenu& menu = items().popupMenu();
    menu._afterPopupSignal.data = &chosenKey;
    menu._afterPopupSignal.call(&menu);
    closeMenu();
    const std::string other = name == "a" ? "b" : "a";
    EXPECT_EQ(fileMode(keys + "/" + name + ".ppk"), "missing");
    EXPECT_EQ(fileMode(keys + "/" + other + ".ppk"), "0600");
    EXPECT_EQ(listed(), std::vector<std::string>{other});
}

// --- the tile menu and its keys

TEST_F(LaunchActionsTest, TheMenuButtonOpensTheTileMenuAndItsEntriesReachTheirActions)
{
    build({{"a", "", "u"}, {"b", "", "v"}});
    ASSERT_TRUE(items().sourcePanel(tile(1)));
    gui::LaunchConfigItemPanel& t = *tile(1);
    // The button shows on the current tile only.
    EXPECT_TRUE(t.menuButton->visible());
    EXPECT_FALSE(tile(2)->menuButton->visible());
    EXPECT_EQ(t.menuButton->w(), 40);
    EXPECT_EQ(t.menuButton->h(), 27);

    vuro_test::LogCapture log;
    Fl::e_x = t.menuButton->x() + 5;
    Fl::e_y = t.menuButton->y() + 5;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    EXPECT_EQ(items().handle(FL_PUSH), 1);
    // A press on the button never starts the tile's activation; the
    // release goes to the button.
    EXPECT_FALSE(t.pushed());
    ASSERT_EQ(Fl::pushed(), t.menuButton);
    Fl::e_state = 0;
    Fl::pushed()->handle(FL_RELEASE);
    Fl::pushed(nullptr);
    gui::MenuWindow* window = items().popupMenu().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->visible());
    EXPECT_TRUE(t.stateFlags & gui::LaunchItemPanel::popupOpen);
    EXPECT_STREQ(menuEntry(5)->caption, "Показывать окно ввода логина/пароля");
    EXPECT_FALSE(log.contains("not available"));

    // While the menu shows, the tile keeps its look.
    EXPECT_EQ(t.handle(FL_LEAVE), 2);
    closeMenu();
    runTimers();
    EXPECT_FALSE(t.stateFlags & gui::LaunchItemPanel::popupOpen);

    choose(5);
    EXPECT_TRUE(t.item->flags & gui::LaunchItem::ASK_FOR_LOGIN);
    t.doPopup(false);
    EXPECT_STREQ(menuEntry(5)->caption, "Не показывать окно входа");
    closeMenu();
    runTimers();
    choose(1);
    EXPECT_EQ(editor()->sourceTile, &t);
    dialogKey(FL_Escape);
    choose(3);
    EXPECT_TRUE(dialogButton("Да"));
    dialogKey(FL_Escape);
    EXPECT_EQ(shown(), "a b");
    choose(2);
    EXPECT_NE(dynamic_cast<gui::LaunchItemsPanel::AgentNameEditor*>(items().dialog()), nullptr);
    dialogKey(FL_Escape);
    choose(4);
    EXPECT_EQ(shown(), "a a b");
}

TEST_F(LaunchActionsTest, MenuF2AndDeleteActOnTheCurrentConnectionTileOnly)
{
    build({{"a", "", "u"}, {"b", "", "v"}});
    vuro_test::LogCapture log;
    // On the add tile these keys do nothing.
    ASSERT_TRUE(items().sourcePanel(&items().addTile()));
    key(FL_Menu);
    key(FL_F + 2);
    key(FL_Delete);
    EXPECT_EQ(items().popupMenu().window(), nullptr);
    EXPECT_EQ(items().dialog(), nullptr);

    ASSERT_TRUE(items().sourcePanel(tile(2)));
    key(FL_F + 2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->sourceTile, tile(2));
    dialogKey(FL_Escape);
    key(FL_Delete);
    EXPECT_TRUE(dialogButton("Нет"));
    dialogKey(FL_Escape);
    // With a modifier F2 is no action key.
    key(FL_F + 2, FL_CTRL);
    EXPECT_EQ(items().dialog(), nullptr);

    key(FL_Menu);
    ASSERT_NE(items().popupMenu().window(), nullptr);
    EXPECT_TRUE(items().popupMenu().window()->visible());
    EXPECT_TRUE(tile(2)->stateFlags & gui::LaunchItemPanel::popupOpen);
    closeMenu();
    runTimers();
    key(FL_F + 10, FL_SHIFT);
    EXPECT_TRUE(items().popupMenu().window()->visible());
    closeMenu();
    runTimers();
}

TEST_F(LaunchActionsTest, TheAddTileAsksForANewConnection)
{
    build({});
    vuro_test::LogCapture log;
    ASSERT_TRUE(items().sourcePanel(&items().addTile()));
    key(FL_Enter);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->sourceTile, nullptr);
    EXPECT_STREQ(editor()->_userName.input.value(), "");
    EXPECT_EQ(editor()->askPassword.checkBoxState(), CheckBoxChecked);
    EXPECT_EQ(editor()->loginAsCurrentUser.checkBoxState(), CheckBoxUnchecked);
    EXPECT_EQ(items().currentPanel(), &items().addTile());
    dialogKey(FL_Escape);
}

// --- adding, changing, duplicating and deleting connections

TEST_F(LaunchActionsTest, SavingANewConnectionAppendsItsTileAndStoresItAndItsLogin)
{
    build({{"a", "", "u"}});
    ASSERT_TRUE(items().sourcePanel(tile(1)));
    items().addConnection();
    saveEditor("nu", "srv", "db");
    ASSERT_EQ(items().children(), 3);
    EXPECT_EQ(shown(), "a db");
    EXPECT_EQ(items().currentPanel(), tile(2));
    EXPECT_TRUE(panel->scrollToCurrent);
    EXPECT_TRUE(panel->keyboardMode);

    gui::LoginHistory history;
    history.load();
    ASSERT_EQ(history.users.count(), 1u);
    EXPECT_STREQ(history.users[0].c_str(), "nu");
    ASSERT_EQ(history.servers.count(), 1u);
    EXPECT_STREQ(history.servers[0].server.c_str(), "srv");
    EXPECT_STREQ(history.servers[0].agent.c_str(), "db");

    panel.reset();
    EXPECT_EQ(launchFile(), "\x01\x06"
                            "\x02\x01" "a"
                            "\x03\x01" "u"
                            "\x01\x0f"
                            "\x01\x03" "srv"
                            "\x02\x02" "db"
                            "\x03\x02" "nu"
                            "\x06\x00"s);
}

TEST_F(LaunchActionsTest, ACancelledEditorChangesNothing)
{
    build({{"a", "", "u"}});
    const std::string before = launchFile();
    items().addConnection();
    editor()->_userName.input.value("x");
    dialogKey(FL_Escape);
    EXPECT_EQ(items().dialog(), nullptr);
    EXPECT_EQ(shown(), "a");
    items().changeConnection(*tile(1));
    editor()->_agent.input.value("other");
    dialogKey(FL_Escape);
    EXPECT_STREQ(tile(1)->item->agent.c_str(), "a");
    ::unlink(dir.file("launch/default").c_str());
    panel.reset();
    EXPECT_EQ(fileMode(dir.file("launch/default")), "missing");
}

TEST_F(LaunchActionsTest, ChangingAConnectionUpdatesItsTileInPlace)
{
    build({{"a", "Main", ""}, {"b", "", "v"}});
    items().changeConnection(*tile(1));
    gui::LaunchItemsPanel::LaunchItemEditor* e = editor();
    ASSERT_NE(e, nullptr);
    // A stored connection may be saved again as it is, even without a user.
    EXPECT_TRUE(e->saveButton.active());
    EXPECT_TRUE(e->loginButton.active());
    EXPECT_STREQ(e->_agent.input.value(), "a");
    EXPECT_EQ(e->askPassword.checkBoxState(), CheckBoxUnchecked);
    saveEditor("w", "s2", "a2");
    EXPECT_EQ(items().children(), 3);
    EXPECT_EQ(shown(), "a2 b");
    EXPECT_EQ(items().currentPanel(), tile(1));
    // The caption stays with the tile.
    EXPECT_STREQ(tile(1)->titleText().c_str(), "Main");
    panel.reset();
    EXPECT_EQ(launchFile(), "\x01\x11"
                            "\x01\x02" "s2"
                            "\x02\x02" "a2"
                            "\x03\x01" "w"
                            "\x08\x04" "Main"
                            "\x01\x06"
                            "\x02\x01" "b"
                            "\x03\x01" "v"s);
}

TEST_F(LaunchActionsTest, AKeyNameThatIsNoPlainFileNameIsDroppedWithAWarning)
{
    build({});
    vuro_test::LogCapture log;
    items().addConnection();
    saveEditor("u", "s", "db", "../../.ssh/id");
    ASSERT_EQ(items().children(), 2);
    EXPECT_STREQ(tile(1)->item->authorizationKey.c_str(), "");
    EXPECT_TRUE(log.contains("../../.ssh/id"));
    items().changeConnection(*tile(1));
    saveEditor("u", "s", "db", "office");
    EXPECT_STREQ(tile(1)->item->authorizationKey.c_str(), "office");
}

TEST_F(LaunchActionsTest, ADuplicateFollowsItsSourceInTheTilesAndTheFile)
{
    build({{"a", "", "u"}, {"b", "Bee", "v"}, {"c", "", "w"}});
    tile(2)->item->flags |= gui::LaunchItem::ASK_FOR_LOGIN;
    ASSERT_TRUE(items().sourcePanel(tile(2)));
    items().cloneConnection(*tile(2));
    EXPECT_EQ(shown(), "a b b c");
    EXPECT_EQ(items().currentPanel(), tile(3));
    EXPECT_NE(tile(3)->item.get(), tile(2)->item.get());
    EXPECT_STREQ(tile(3)->titleText().c_str(), "Bee");
    EXPECT_TRUE(tile(3)->item->flags & gui::LaunchItem::ASK_FOR_LOGIN);
    EXPECT_TRUE(panel->scrollToCurrent);
    panel.reset();
    EXPECT_EQ(launchFile(), "\x01\x06" "\x02\x01" "a" "\x03\x01" "u"
                            "\x01\x0d" "\x02\x01" "b" "\x03\x01" "v" "\x06\x00" "\x08\x03" "Bee"
                            "\x01\x0d" "\x02\x01" "b" "\x03\x01" "v" "\x06\x00" "\x08\x03" "Bee"
                            "\x01\x06" "\x02\x01" "c" "\x03\x01" "w"s);
}

TEST_F(LaunchActionsTest, DeletingAsksAndThenHandsTheSelectionOn)
{
    struct Case {
        std::vector<Connection> connections;
        int deleted;
        const char* left;
        const char* current;
    };
    const Case cases[] = {
        {{{"a", "", "u"}, {"b", "", "v"}, {"c", "", "w"}}, 2, "a c", "c"},
        {{{"a", "", "u"}, {"b", "", "v"}}, 2, "a", "a"},
        {{{"a", "", "u"}}, 1, "", "+"},
    };
    for (const Case& c : cases) {
        ::unlink(dir.file("launch/default").c_str());
        build(c.connections);
        ASSERT_TRUE(items().sourcePanel(tile(c.deleted)));
        // No keeps the connection.
        items().askDeleteConnection(*tile(c.deleted));
        ASSERT_NE(dialogButton("Нет"), nullptr);
        EXPECT_EQ(items().dialog()->w(), 310);
        EXPECT_EQ(items().dialog()->h(), 293);
        dialogButton("Нет")->do_callback();
        EXPECT_EQ(items().dialog(), nullptr);
        EXPECT_EQ(items().children(), int(c.connections.size()) + 1);

        items().askDeleteConnection(*tile(c.deleted));
        dialogButton("Да")->do_callback();
        EXPECT_EQ(items().dialog(), nullptr);
        EXPECT_EQ(shown(), c.left);
        EXPECT_EQ(currentAgent(), c.current);
        panel.reset();
        gui::LaunchConfiguration stored;
        std::string agents;
        for (size_t i = 0; i < stored.items.count(); ++i)
            agents += (agents.empty() ? "" : " ") + std::string(stored.items[i]->agent.c_str());
        EXPECT_EQ(agents, c.left);
    }
}

TEST_F(LaunchActionsTest, DeletingTheLastUsedConnectionForgetsItAndAnotherIsKept)
{
    build({{"a", "", "u"}, {"b", "", "v"}});
    items().launchConfiguration()->lastUsedItem = tile(1)->item;
    ASSERT_TRUE(items().sourcePanel(tile(2)));
    items().deleteConnection(*tile(2));
    EXPECT_EQ(items().launchConfiguration()->lastUsedItem.get(), tile(1)->item.get());
    items().deleteConnection(*tile(1));
    EXPECT_EQ(items().launchConfiguration()->lastUsedItem.get(), nullptr);
    EXPECT_EQ(items().currentPanel(), &items().addTile());
}

TEST_F(LaunchActionsTest, NoConnectionIsDeletedWhileALoginRuns)
{
    build({{"a", "", "u"}});
    ASSERT_TRUE(items().sourcePanel(tile(1)));
    items().connecting = true;
    items().deleteConnection(*tile(1));
    items().connecting = false;
    EXPECT_EQ(shown(), "a");
}

// --- the launch window

TEST_F(LaunchActionsTest, TheLaunchWindowStretchesItsPanelOverTheClientArea)
{
    dir.write("launch/default", "");
    gui::LaunchWindow window;
    window.resize(0, 0, 900, 700);
    window.layout();
    gui::LaunchPanel& launch = window.launchPanel();
    EXPECT_EQ(launch.x(), window.x() + window.client_dx());
    EXPECT_EQ(launch.y(), window.y() + window.client_dy());
    EXPECT_EQ(launch.w(), window.w() - window.client_dw());
    EXPECT_EQ(launch.h(), window.h() - window.client_dh());
    EXPECT_EQ(launch.itemsPanel().children(), 1);
}

} // namespace
