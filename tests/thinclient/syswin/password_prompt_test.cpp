// The start screen's password prompt through built events: the user-name
// pick list from the login history and the saved connections, filtering as
// the user types, the list button, the eye button of the password, and
// where the focus goes when the prompt shows.
#include "thinclient/syswin/password_prompt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/temp_dir.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/login_history.h"
#include "widgets_test_support.h"

namespace {

using Prompt = gui::LaunchItemsPanel::LoginWindowV6;

std::vector<std::string> strings(const adt::Array<adt::LongString>& from)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < from.count(); ++i)
        out.emplace_back(from[i].c_str());
    return out;
}

class PasswordPromptTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        core::commonConfigFolderPath = adt::LongString(dir.path().c_str());
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 1200, 800);
        root->end();
        root->show();
        panel = std::make_unique<gui::LaunchPanel>();
        gui::LoginHistory& history = *items().loginHistory();
        history.users = adt::Array<adt::LongString>();
        history.servers = adt::Array<gui::LoginServerHistory>();
    }
    void TearDown() override
    {
        prompt.reset();
        panel.reset();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        WidgetsTest::TearDown();
    }

    gui::LaunchItemsPanel& items() { return panel->itemsPanel(); }
    void names(const std::vector<std::string>& history, const std::vector<std::string>& saved)
    {
        for (const std::string& n : history)
            items().loginHistory()->users.pushBack(adt::LongString(n.c_str()));
        for (const std::string& n : saved) {
            adt::SharedPtr<gui::LaunchItem> item(new gui::LaunchItem);
            item->user = adt::LongString(n.c_str());
            items().launchConfiguration()->items.pushBack(item);
        }
    }
    Prompt& open(const char* user, const char* password = "")
    {
        prompt = std::make_unique<Prompt>(adt::LongString("srv"), adt::LongString("demo"), adt::LongString(user),
                                          adt::LongString(password), adt::LongString(), items());
        prompt->showModal(nullptr, nullptr, root.get());
        for (int i = 0; i < 3; ++i)
            prompt->layout();
        return *prompt;
    }

    int send(int event, int keysym, const char* text = "", int state = 0)
    {
        return _events.send(root.get(), event, keysym, text, state);
    }
    void type(const std::string& text)
    {
        for (char c : text) {
            const char s[2] = {c, 0};
            send(FL_KEYBOARD, c, s);
        }
    }
    // A press and release of the left button in the middle of the widget.
    void click(const Fl_Widget& w)
    {
        Fl::e_x = Fl::e_x_root = w.x() + w.w() / 2;
        Fl::e_y = Fl::e_y_root = w.y() + w.h() / 2;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        Fl::handle(FL_PUSH, root.get());
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, root.get());
    }
    std::vector<std::string> rows()
    {
        return strings(static_cast<gui::TextInplaceListData&>(*prompt->_userName.input.listData).rows);
    }
    gui::InplacePopupList* popup() { return prompt->inplacePopup(); }
    void closePopup()
    {
        send(FL_KEYBOARD, FL_Escape);
        runTimers();
    }

    vuro_test::TempDir dir;
    widgets_test::EventSender _events;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LaunchPanel> panel;
    std::unique_ptr<Prompt> prompt;
};

TEST_F(PasswordPromptTest, UserNamesComeFromTheHistoryThenTheSavedConnections)
{
    names({"петров", "admin"}, {"admin", "guest", ""});
    Prompt& p = open("");
    EXPECT_EQ(p._userName.formatUiType, 2) << "the list button";
    EXPECT_STREQ(p._userName.typeButton1.tooltip(), "Показать список имён пользователей");
    EXPECT_EQ(rows(), (std::vector<std::string>{"петров", "admin", "guest"}));
    EXPECT_STREQ(p._userName.input.placeholderText, "Имя пользователя");
    EXPECT_STREQ(p._userName.tooltip(), "Введите имя пользователя");
    EXPECT_STREQ(p.passwordField.input.placeholderText, "Пароль");
    EXPECT_STREQ(p.passwordField.tooltip(), "Введите пароль");
}

TEST_F(PasswordPromptTest, WithoutKnownNamesThereIsNoListButton)
{
    Prompt& p = open("");
    EXPECT_EQ(p._userName.formatUiType, 0);
    EXPECT_EQ(p._userName.input.listData.get(), nullptr);
    type("a");
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(p.loginButton.active());
}

TEST_F(PasswordPromptTest, TypingFiltersTheNamesAndFollowsTheButton)
{
    names({"operator", "admin"}, {"Оператор"});
    Prompt& p = open("");
    EXPECT_FALSE(p.loginButton.active());
    type("op");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(p.currentObject(), &p._userName);
    EXPECT_EQ(rows(), (std::vector<std::string>{"op", "operator"}));
    EXPECT_EQ(popup()->currentRow(), 0);
    EXPECT_TRUE(p.loginButton.active()) << "the button follows the text while the list is open";
    // Down takes the next row into the input; Enter chooses it.
    send(FL_KEYBOARD, FL_Down);
    EXPECT_STREQ(p._userName.input.value(), "operator");
    send(FL_KEYBOARD, FL_Enter);
    runTimers();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(p._userName.state, gui::PopupInputBase::State::Ready);
    EXPECT_STREQ(p.user().c_str(), "operator");
    EXPECT_EQ(p.modalResult(), 0) << "the Enter that chose the row is the list's";

    // A letter no name holds closes the list; the name stays as typed.
    p._userName.input.value("");
    p._userName.input.do_callback();
    EXPECT_FALSE(p.loginButton.active());
    type("adm");
    ASSERT_NE(popup(), nullptr);
    type("q");
    runTimers();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_STREQ(p.user().c_str(), "admq");
    EXPECT_TRUE(p.loginButton.active());
}

TEST_F(PasswordPromptTest, TheListButtonShowsEveryNameTheTypedTextFirst)
{
    names({"operator", "admin"}, {});
    Prompt& p = open("adm");
    click(p._userName.typeButton1);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(p.hostFlags & gui::PopupSearchHostBase::OpenedFromButton, gui::PopupSearchHostBase::OpenedFromButton);
    EXPECT_EQ(rows(), (std::vector<std::string>{"adm", "operator", "admin"}));
    closePopup();
    EXPECT_EQ(popup(), nullptr);
    // Once closed, the button opens it again.
    click(p._userName.typeButton1);
    EXPECT_NE(popup(), nullptr);
    closePopup();
}

TEST_F(PasswordPromptTest, TheEyeButtonShowsAndHidesThePassword)
{
    Prompt& p = open("admin", "secret");
    struct Step {
        int kind;
        const char* tooltip;
    } steps[] = {
        {gui::Input::Secret, "Показать пароль"},
        {gui::Input::Normal, "Скрыть пароль"},
        {gui::Input::Secret, "Показать пароль"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            click(p.passwordField.extraButton);
        EXPECT_EQ(p.passwordField.input.inputKind(), steps[i].kind);
        EXPECT_STREQ(p.passwordField.extraButton.tooltip(), steps[i].tooltip);
        EXPECT_STREQ(p.password().c_str(), "secret");
    }
}

TEST_F(PasswordPromptTest, FocusGoesToThePasswordOnlyWhenANameIsGiven)
{
    struct Case {
        const char* user;
        bool focusOnPassword;
        bool buttonActive;
    } cases[] = {
        {"admin", true, true},
        {"", false, false},
    };
    names({"admin"}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Prompt& p = open(c.user);
        EXPECT_EQ(Fl::focus(), c.focusOnPassword ? &p.passwordField.input : &p._userName.input);
        EXPECT_EQ(p.loginButton.active() != 0, c.buttonActive);
        prompt.reset();
    }
}

TEST_F(PasswordPromptTest, EnterConfirmsOnlyWithANameAndEscapeCancels)
{
    Prompt& p = open("");
    send(FL_KEYBOARD, FL_Enter);
    EXPECT_EQ(p.modalResult(), 0);
    // The toolkit's own Enter moves on to the next input; back to the name.
    Fl::focus(&p._userName.input);
    type("admin");
    send(FL_KEYBOARD, FL_Enter);
    EXPECT_EQ(p.modalResult(), 1) << "an empty password is the server's to judge";
    EXPECT_STREQ(p.user().c_str(), "admin");
    EXPECT_STREQ(p.password().c_str(), "");

    Prompt& again = open("admin", "wrong");
    EXPECT_STREQ(again.password().c_str(), "wrong");
    send(FL_KEYBOARD, FL_Escape);
    EXPECT_EQ(again.modalResult(), 2);
}

} // namespace
