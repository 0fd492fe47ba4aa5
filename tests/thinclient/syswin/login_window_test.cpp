// The classic connection state window: its text and result for every
// connection state, in a login and in a reconnection, and the close question
// with what each answer does to the application and the connection.
#include "thinclient/syswin/login_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/login_window_services.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

// What the main window was asked, and whether it already quits.
struct MainWindowLog {
    static inline bool quitting = false;
    static inline int quits = 0;
    static inline int lastRule = -1;
    static bool isQuitting() { return quitting; }
    static void quit(int32_t rule)
    {
        ++quits;
        lastRule = rule;
    }
};

const gui::LoginWindowServices recordingMainWindow{
    .quitting = MainWindowLog::isQuitting,
    .quit = MainWindowLog::quit,
};

class LoginStateWindowTest : public widgets_test::WidgetsTest, protected widgets_test::ModalWindowHost {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        openModalHost();
        gui::installSyswinServices();
        MainWindowLog::quitting = false;
        MainWindowLog::quits = 0;
        MainWindowLog::lastRule = -1;
        gui::installLoginWindowServices(&recordingMainWindow);
        serverConnectionHolder = new ServerConnection;
    }
    void TearDown() override
    {
        window.reset();
        serverConnectionHolder.free();
        hideModalWindows();
        closeModalHost();
        WidgetsTest::TearDown();
    }

    gui::LoginStateWindow& shownWindow(bool reconnecting)
    {
        window = std::make_unique<gui::LoginStateWindow>();
        window->reconnecting = reconnecting;
        window->showModal(nullptr, nullptr);
        return *window;
    }

    std::unique_ptr<gui::LoginStateWindow> window;
};

TEST_F(LoginStateWindowTest, TextAndResultForEveryState)
{
    const std::string lost = "Соединение с сервером разорвано. Переподключение ...";
    struct Row {
        int state;
        bool reconnecting;
        std::string text;
        int result;
    } rows[] = {
        {0, false, "Не соединено", 0},
        {1, false, "Инициализация соединения", 0},
        {2, false, "Поиск хоста", 0},
        {3, false, "Соединение", 0},
        {4, false, "Авторизация", 0},
        {5, false, "Подключено", 1},
        {6, false, "Ошибка", 2},
        {7, false, "Ошибка", 1},
        {8, false, "Прокси соединение", 0},
        {9, false, "Подготовка к соединению", 0},
        {9, true, "Подготовка к соединению", 0},
        {5, true, "Подключено", 1},
        {6, true, lost, 0},
        {7, true, "Ошибка", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.state) + (r.reconnecting ? " reconnecting" : " login"));
        gui::LoginStateWindow& w = shownWindow(r.reconnecting);
        serverConnection->setConnectionState(r.state);
        EXPECT_EQ(w.stateText(), r.text);
        EXPECT_EQ(w.modalResult(), r.result);
        EXPECT_EQ(gui::modal_window() == &w, r.result == 0) << "a result closes the window";
        w.hide();
    }
}

TEST_F(LoginStateWindowTest, NoConnectionReadsAsNotConnected)
{
    serverConnectionHolder.free();
    gui::LoginStateWindow& w = shownWindow(false);
    EXPECT_STREQ(w.stateText(), "Не соединено");
    EXPECT_EQ(w.modalResult(), 0);
}

TEST_F(LoginStateWindowTest, CloseQuestionStaysOpenUntilAnswered)
{
    gui::LoginStateWindow& w = shownWindow(true);
    EXPECT_FALSE(w.processing()) << "no question asked";
    w.askClose();
    gui::Window* question = w.closeConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(gui::modal_window(), question) << "shown at once";
    EXPECT_STREQ(question->title().c_str(), S_PRODUCT_TITLE);
    auto* dialog = dynamic_cast<gui::ConfirmDialog*>(question);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->okButton.label(), "Закрыть");
    EXPECT_STREQ(dialog->noButton.label(), "Отмена");
    EXPECT_TRUE(w.processing());
    EXPECT_TRUE(w.processing());
    EXPECT_EQ(MainWindowLog::quits, 0);
}

TEST_F(LoginStateWindowTest, AskingAgainReplacesTheQuestion)
{
    gui::LoginStateWindow& w = shownWindow(true);
    w.askClose();
    w.askClose();
    gui::Window* second = w.closeConfirmation();
    ASSERT_EQ(gui::modal_window(), second);
    adt::Array<gui::Window*> chain;
    second->getModals(chain);
    ASSERT_EQ(chain.count(), 2u) << "the new question over the state window, the first one gone";
    EXPECT_EQ(chain[1], &w);
}

TEST_F(LoginStateWindowTest, AnswersToTheCloseQuestion)
{
    struct Row {
        const char* name;
        int answer;
        bool alreadyQuitting;
        int quits;
        bool logsOut;
        bool questionKept;
    } rows[] = {
        {"Закрыть", 1, false, 1, true, true},
        {"answer 6", 6, false, 1, true, true},
        {"Закрыть while quitting", 1, true, 0, false, true},
        {"Отмена", 7, false, 0, false, false},
        {"Escape", 2, false, 0, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        serverConnectionHolder.free();
        serverConnectionHolder = new ServerConnection;
        MainWindowLog::quits = 0;
        MainWindowLog::quitting = r.alreadyQuitting;
        gui::LoginStateWindow& w = shownWindow(true);
        w.askClose();
        w.closeConfirmation()->modalResult(r.answer);
        EXPECT_FALSE(w.processing());
        EXPECT_EQ(MainWindowLog::quits, r.quits);
        if (r.quits)
            EXPECT_EQ(MainWindowLog::lastRule, 1);
        EXPECT_EQ(serverConnection->isLogouting(), r.logsOut);
        EXPECT_EQ(w.closeConfirmation() != nullptr, r.questionKept);
        w.hide();
    }
}

TEST_F(LoginStateWindowTest, CancelKeepsTheReconnectionGoing)
{
    gui::LoginStateWindow& w = shownWindow(true);
    serverConnection->setConnectionState(CS_ERROR);
    w.askClose();
    auto* dialog = dynamic_cast<gui::ConfirmDialog*>(w.closeConfirmation());
    ASSERT_NE(dialog, nullptr);
    dialog->noButton.do_callback();
    EXPECT_FALSE(w.processing());
    EXPECT_EQ(w.closeConfirmation(), nullptr);
    EXPECT_EQ(gui::modal_window(), &w);
    EXPECT_EQ(w.stateText(), std::string(gui::LoginStateWindow::reconnectingText));
    EXPECT_EQ(w.modalResult(), 0);
}

} // namespace
} // namespace syswin_test
