// The connection editor through built events: its buttons following the
// inputs, its pick lists, the agent list loaded from the test server on
// demand, and the launch item it writes.
#include "thinclient/syswin/connection_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "net_test_support.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/login_history.h"
#include "widgets_test_support.h"

namespace {

using Editor = gui::LaunchItemsPanel::LaunchItemEditor;
using testserver_test::ServerProcess;

std::vector<std::string> strings(const adt::Array<adt::LongString>& from)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < from.count(); ++i)
        out.emplace_back(from[i].c_str());
    return out;
}

std::vector<std::string> rowsOf(gui::InputGroup& input)
{
    auto* list = dynamic_cast<gui::TextInplaceListData*>(input.input.listData.get());
    return list ? strings(list->rows) : std::vector<std::string>{};
}

adt::SharedPtr<gui::LaunchItem> item(const char* user, const char* server, const char* agent = "",
                                     const char* key = "", uint8_t flags = 0)
{
    adt::SharedPtr<gui::LaunchItem> i(new gui::LaunchItem);
    i->user = adt::LongString(user);
    i->server = adt::LongString(server);
    i->agent = adt::LongString(agent);
    i->authorizationKey = adt::LongString(key);
    i->flags = flags;
    return i;
}

class ConnectionEditorTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        _savedViewport[0] = fl_viewport_w;
        _savedViewport[1] = fl_viewport_h;
        fl_viewport_w = 1200;
        fl_viewport_h = 800;
        core::commonConfigFolderPath = adt::LongString(dir.path().c_str());
        _savedKeys = authorizedKeyFolder;
        authorizedKeyFolder = adt::LongString(keys.path().c_str());
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 1200, 800);
        root->end();
        root->show();
        panel = std::make_unique<gui::LaunchPanel>();
        history().users = adt::Array<adt::LongString>();
        history().servers = adt::Array<gui::LoginServerHistory>();
    }
    void TearDown() override
    {
        editor.reset();
        tile.reset();
        panel.reset();
        root.reset();
        gui::modal_window(nullptr);
        authorizedKeyFolder = _savedKeys;
        fl_viewport_w = _savedViewport[0];
        fl_viewport_h = _savedViewport[1];
        fonts.reset();
        WidgetsTest::TearDown();
    }

    gui::LaunchItemsPanel& items() { return panel->itemsPanel(); }
    gui::LoginHistory& history() { return *items().loginHistory(); }
    gui::LaunchConfiguration& configuration() { return *items().launchConfiguration(); }

    Editor& open()
    {
        editor = std::make_unique<Editor>(nullptr);
        editor->setupPickList(items());
        show();
        return *editor;
    }
    void show() { editor->showModal(nullptr, nullptr, root.get()); }

    int send(int event, int keysym, const char* text = "", int state = 0)
    {
        return _events.send(root.get(), event, keysym, text, state);
    }
    void type(gui::InputGroup& input, const std::string& text)
    {
        Fl::focus(&input.input);
        for (char c : text) {
            const char s[2] = {c, 0};
            send(FL_KEYBOARD, c, s);
        }
    }
    void clear(gui::InputGroup& input)
    {
        input.input.value("");
        input.input.do_callback();
    }
    // A click on a list button, with Shift held or not.
    void click(Fl_Widget& button, bool shift = false)
    {
        Fl::e_state = shift ? FL_SHIFT : 0;
        button.do_callback();
        Fl::e_state = 0;
    }
    // Frames until done holds: the task queue, the toolkit's timeouts, and a
    // moment for the worker thread.
    bool pump(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            core::globalATQ.idle();
            runTimers();
            std::this_thread::yield();
        }
        return true;
    }
    void closePopup()
    {
        send(FL_KEYBOARD, FL_Escape);
        runTimers();
    }
    std::unique_ptr<ServerProcess> agentServer(const std::string& mode)
    {
        serverFixtures.write("server.txt", "agents = Бухгалтерия, Склад, demo\n");
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--fixtures", serverFixtures.path(), "--scenario", "agents=" + mode});
    }
    static int requestsSeen(ServerProcess& server)
    {
        return net_test::countLines(net_test::receiveLog(server), "agent-list-request");
    }
    void setServer(const std::string& text)
    {
        editor->_server.input.value(text.c_str());
        editor->_server.input.do_callback();
    }

    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    vuro_test::TempDir dir;
    vuro_test::TempDir keys;
    vuro_test::TempDir serverFixtures;
    widgets_test::EventSender _events;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LaunchPanel> panel;
    std::unique_ptr<gui::LaunchConfigItemPanel> tile;
    std::unique_ptr<Editor> editor;

private:
    int _savedViewport[2] = {0, 0};
    adt::LongString _savedKeys;
};

TEST_F(ConnectionEditorTest, ButtonsNeedAUserAndAServerUnlessDomainLoginIsOn)
{
    Editor& e = open();
    EXPECT_STREQ(e._userName.input.value(), "");
    EXPECT_STREQ(e._server.input.value(), "");
    EXPECT_EQ(e.askPassword.checkBoxState(), CheckBoxChecked);
    EXPECT_EQ(e.loginAsCurrentUser.checkBoxState(), CheckBoxUnchecked);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool enabled;
    } steps[] = {
        {"new", [] {}, false},
        {"server alone", [&] { type(e._server, "srv"); }, false},
        {"user typed", [&] { type(e._userName, "u"); }, true},
        {"user cleared", [&] { clear(e._userName); }, false},
        {"domain on", [&] {
             e.loginAsCurrentUser.setCheckBoxState(CheckBoxChecked);
             e.loginAsCurrentUser.do_callback();
         }, true},
        {"server cleared", [&] { clear(e._server); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(e.saveButton.active() != 0, s.enabled);
        EXPECT_EQ(e.loginButton.active() != 0, s.enabled);
    }
    EXPECT_FALSE(e._userName.active());
    EXPECT_FALSE(e._authorizedKey.active());

    // The disabled user's text still reaches the item.
    e._userName.input.value("someone");
    adt::SharedPtr<gui::LaunchItem> result = e.value();
    EXPECT_STREQ(result->user.c_str(), "someone");
    EXPECT_EQ(result->flags & gui::LaunchItem::DOMAIN_AUTHENTICATION, gui::LaunchItem::DOMAIN_AUTHENTICATION);
    EXPECT_EQ(result->flags & gui::LaunchItem::ASK_FOR_LOGIN, gui::LaunchItem::ASK_FOR_LOGIN);
}

TEST_F(ConnectionEditorTest, RowsStackUnderTheLogoInTheirOrder)
{
    keys.write("work.ppk", "key");
    Editor& e = open();
    for (int i = 0; i < 3; ++i)
        e.layout();
    const int top = e.y() + e.client_dy();
    struct Row {
        Fl_Widget* widget;
        int y;
        int h;
    } rows[] = {
        {&e.logo, 10, 128},
        {&e._userName, 188, 30},
        {&e._server, 243, 30},
        {&e._agent, 298, 30},
        {&e._authorizedKey, 353, 30},
        {&e.askPassword, 398, 30},
        {&e.loginAsCurrentUser, 438, 30},
        {&e.saveButton, 483, 40},
        {&e.loginButton, 483, 40},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.y);
        EXPECT_EQ(r.widget->y() - top, r.y);
        EXPECT_EQ(r.widget->h(), r.h);
    }
    EXPECT_LT(e.saveButton.x(), e.loginButton.x());
    EXPECT_EQ(e.saveButton.w(), 120);
}

TEST_F(ConnectionEditorTest, PickListsComeFromTheHistoryTheConnectionsAndTheKeysFolder)
{
    keys.write("work.ppk", "key");
    keys.write("notes.txt", "not a key");
    {
        Editor& e = open();
        EXPECT_EQ(e._userName.formatUiType, 0) << "no list, no button";
        EXPECT_EQ(e._server.formatUiType, 0);
        EXPECT_EQ(e._agent.formatUiType, 2) << "the agent list is always offered";
    }
    history().users.pushBack(adt::LongString("петров"));
    history().servers.pushBack(gui::LoginServerHistory{adt::LongString("srv1"), adt::LongString("a")});
    configuration().items.pushBack(item("admin", "srv2"));
    configuration().items.pushBack(item("admin", "srv1"));
    configuration().items.pushBack(item("", "Srv2"));
    configuration().items.pushBack(item("", "srv2"));
    Editor& e = open();
    EXPECT_EQ(rowsOf(e._userName), (std::vector<std::string>{"петров", "admin"}));
    EXPECT_EQ(rowsOf(e._server), (std::vector<std::string>{"srv1", "srv2", "Srv2"}));
    EXPECT_EQ(rowsOf(e._authorizedKey), (std::vector<std::string>{"work"}));
    EXPECT_TRUE(e._authorizedKey.visible());
    EXPECT_EQ(e._userName.formatUiType, 2);

    // The server button opens the whole list; a row chosen lands in the input.
    click(e._server.typeButton1);
    ASSERT_NE(e.inplacePopup(), nullptr);
    EXPECT_EQ(e.currentObject(), &e._server);
    send(FL_KEYBOARD, FL_Down);
    send(FL_KEYBOARD, FL_Enter);
    runTimers();
    EXPECT_EQ(e.inplacePopup(), nullptr);
    EXPECT_STREQ(e._server.input.value(), "srv2");

    // The key list opens whole and a chosen key replaces the text.
    click(e._authorizedKey.typeButton1);
    ASSERT_NE(e.inplacePopup(), nullptr);
    send(FL_KEYBOARD, FL_Enter);
    runTimers();
    EXPECT_STREQ(e._authorizedKey.input.value(), "work");
    EXPECT_TRUE(e._authorizedKey.editEnded);
}

TEST_F(ConnectionEditorTest, AgentButtonLoadsOnceAndAgainForAnotherServer)
{
    auto server = agentServer("ansi");
    Editor& e = open();
    const std::string address = "127.0.0.1:" + std::to_string(server->port());
    setServer(address + "/demo");
    click(e._agent.typeButton1);
    EXPECT_TRUE(e.agentsLoading());
    EXPECT_EQ(Fl::focus(), &e._agent.input) << "the focus waits in the agent input";
    EXPECT_EQ(e.inplacePopup(), nullptr);
    ASSERT_TRUE(pump([&] { return e.inplacePopup() != nullptr; })) << log.text();
    EXPECT_TRUE(e.agentsLoaded());
    EXPECT_EQ(rowsOf(e._agent), (std::vector<std::string>{"Бухгалтерия", "Склад", "demo"}));
    closePopup();

    click(e._agent.typeButton1);
    ASSERT_NE(e.inplacePopup(), nullptr) << "the loaded list opens at once";
    EXPECT_FALSE(e.agentsLoading());
    closePopup();
    EXPECT_EQ(requestsSeen(*server), 1);

    setServer(address + "/other");
    EXPECT_FALSE(e.agentsLoaded());
    click(e._agent.typeButton1);
    EXPECT_TRUE(e.agentsLoading());
    ASSERT_TRUE(pump([&] { return e.inplacePopup() != nullptr; }));
    EXPECT_EQ(requestsSeen(*server), 2);
}

TEST_F(ConnectionEditorTest, ShiftReplacesARunningPlainLoadAndPlainClicksWait)
{
    auto server = agentServer("never-answer");
    Editor& e = open();
    setServer("127.0.0.1:" + std::to_string(server->port()) + "/demo");
    click(e._agent.typeButton1);
    const gui::LoadAgentsListTask* plain = e.loadAgentsListTask();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->omitAgent());
    click(e._agent.typeButton1);
    EXPECT_EQ(e.loadAgentsListTask(), plain) << "a plain click waits for the running load";

    click(e._agent.typeButton1, true);
    const gui::LoadAgentsListTask* shifted = e.loadAgentsListTask();
    ASSERT_NE(shifted, nullptr);
    EXPECT_TRUE(shifted->omitAgent());
    click(e._agent.typeButton1, true);
    EXPECT_EQ(e.loadAgentsListTask(), shifted);
    click(e._agent.typeButton1);
    EXPECT_EQ(e.loadAgentsListTask(), shifted);
    // The Shift load's request leaves the agent out.
    ASSERT_TRUE(pump([&] {
        for (const std::string& line : net_test::receiveLog(*server))
            if (line.find("agent-list-request") != std::string::npos && line.find("20 0b 2c 09") != std::string::npos)
                return true;
        return false;
    }));
    editor.reset();
    core::globalATQ.idle();
    EXPECT_TRUE(core::globalATQ.IsEmpty()) << "the editor's load goes with it";
}

TEST_F(ConnectionEditorTest, TypingAnAgentLoadsAndOpensTheListFiltered)
{
    auto server = agentServer("utf8");
    Editor& e = open();
    setServer("127.0.0.1:" + std::to_string(server->port()));
    type(e._agent, "d");
    EXPECT_TRUE(e.agentsLoading());
    EXPECT_STREQ(e._agent.input.value(), "d");
    ASSERT_TRUE(pump([&] { return e.inplacePopup() != nullptr; })) << log.text();
    EXPECT_EQ(rowsOf(e._agent), (std::vector<std::string>{"demo"}));
    send(FL_KEYBOARD, FL_Enter);
    runTimers();
    EXPECT_STREQ(e._agent.input.value(), "demo");
}

TEST_F(ConnectionEditorTest, ValueWritesTheInputsIntoTheLaunchItem)
{
    adt::SharedPtr<gui::LaunchItem> stored =
        item("admin", "srv:5001/demo", "demo", "old-key", gui::LaunchItem::ASK_FOR_LOGIN);
    stored->caption = adt::LongString("Склад");

    // Unchanged: the same item comes back, not marked; the hidden key input
    // (no key installed) keeps the stored key.
    editor = std::make_unique<Editor>(items(), adt::SharedPtr<gui::LaunchItem>(stored), nullptr);
    EXPECT_FALSE(editor->_authorizedKey.visible());
    EXPECT_STREQ(editor->_authorizedKey.input.value(), "old-key");
    EXPECT_TRUE(editor->saveButton.active());
    adt::SharedPtr<gui::LaunchItem> result = editor->value();
    EXPECT_EQ(result.get(), stored.get());
    EXPECT_EQ(result->flags & gui::LaunchItem::MODIFIED, 0);

    // Changed inputs and switches are written; the caption comes from the tile.
    adt::SharedPtr<gui::LaunchItem> shown = item("x", "y");
    shown->caption = adt::LongString("Бухгалтерия");
    tile = std::make_unique<gui::LaunchConfigItemPanel>(shown, items());
    editor = std::make_unique<Editor>(items(), adt::SharedPtr<gui::LaunchItem>(stored), tile.get());
    show();
    type(editor->_userName, "2");
    editor->askPassword.setCheckBoxState(CheckBoxUnchecked);
    click(editor->saveButton);
    EXPECT_EQ(editor->modalResult(), 1);
    EXPECT_TRUE(editor->saveOnly());
    result = editor->value();
    EXPECT_STREQ(result->user.c_str(), "admin2");
    EXPECT_STREQ(result->server.c_str(), "srv:5001/demo");
    EXPECT_STREQ(result->caption.c_str(), "Бухгалтерия");
    EXPECT_STREQ(result->authorizationKey.c_str(), "old-key");
    EXPECT_EQ(result->flags, gui::LaunchItem::MODIFIED);

    // A new connection gets a new item; Login and Escape end the window too.
    editor = std::make_unique<Editor>(nullptr);
    editor->setupPickList(items());
    show();
    type(editor->_server, "s");
    type(editor->_userName, "u");
    click(editor->loginButton);
    EXPECT_EQ(editor->modalResult(), 1);
    EXPECT_FALSE(editor->saveOnly());
    result = editor->value();
    EXPECT_STREQ(result->user.c_str(), "u");
    EXPECT_STREQ(result->authorizationKey.c_str(), "");
    show();
    Fl::focus(&editor->_server.input);
    send(FL_KEYDOWN, FL_Escape);
    EXPECT_EQ(editor->modalResult(), 2);
}

} // namespace
