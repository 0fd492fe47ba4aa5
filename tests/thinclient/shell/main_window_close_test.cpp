// Closing the application against the test application server: the close
// query over the tree tab and top forms, the confirmation asked with several
// tabs open, forms that refuse or answer late, the window's close request,
// modal windows in the way, and the exit codes of a batch run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "client-v6/dk/designer_tabs.h"
#include "main_window_server_test.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/notify_window.h"

namespace {

void ignoreError(const char*, const char*, bool) {}
const core::DialogServices quietDialogs{.errorDialog = ignoreError};

constexpr double FormNode = 101;
constexpr int AnswerOk = 1;
constexpr int AnswerNo = 7;

class MainWindowCloseTest : public shell_test::MainWindowServerTest {
protected:
    MainWindowCloseTest() : MainWindowServerTest("main-window-close", &quietDialogs) {}

    // With a form given, another instance of it opens.
    TopForm* openForm(double node, TopForm* again = nullptr)
    {
        const size_t before = mainWindow->formCache().count();
        if (again)
            mainWindow->executeNode(node, 1, again->params());
        else
            mainWindow->executeNode(node, 0);
        EXPECT_TRUE(steps([&] {
            return mainWindow->formCache().count() > before &&
                   mainWindow->tabs()->tab_index(mainWindow->formCache().at(before)) >= 0;
        })) << log.text();
        return mainWindow->formCache().count() > before ? mainWindow->formCache().at(before) : nullptr;
    }
    // Runs the close query to its confirmation and answers it.
    void answerConfirmation(int answer)
    {
        ASSERT_TRUE(steps([] { return mainWindow->closeConfirmDialog() != nullptr; }, 40));
        EXPECT_EQ(mainWindow->closeQueryState(), MainWindow::CloseAsking);
        gui::Window* dialog = mainWindow->closeConfirmDialog();
        EXPECT_EQ(gui::modal_window(), dialog);
        EXPECT_STREQ(dialog->title().c_str(), "Закрытие программы");
        idleFrames();
        EXPECT_FALSE(mainWindow->quitRequested()) << "the query waits for the answer";
        dialog->modalResult(answer);
    }
    void expectClosed()
    {
        EXPECT_TRUE(mainWindow->quitRequested());
        EXPECT_FALSE(mainWindow->running()) << "the loop stops at once";
        EXPECT_EQ(mainWindow->navigator(), nullptr) << "the tree tab went";
        EXPECT_EQ(mainWindow->closeQueryState(), MainWindow::CloseNotAsked);
    }
    void expectCancelled()
    {
        EXPECT_FALSE(mainWindow->quitRequested());
        EXPECT_TRUE(mainWindow->running());
        EXPECT_FALSE(mainWindow->closeQueryRunning());
        EXPECT_FALSE(fl_quit) << "the close request is dropped";
        EXPECT_EQ(mainWindow->closeQueryState(), MainWindow::CloseNotAsked);
        EXPECT_EQ(mainWindow->closeConfirmDialog(), nullptr);
    }
};

TEST_F(MainWindowCloseTest, WithOnlyTheTreeTabTheWindowsCloseRequestEndsTheRunWithoutAQuestion)
{
    ASSERT_EQ(mainWindow->tabs()->page_count(), 1);
    EXPECT_EQ(mainWindow->openTabCount(), 1);
    fl_quit = true;
    step();
    EXPECT_EQ(mainWindow->closeConfirmDialog(), nullptr);
    EXPECT_EQ(gui::modal_window(), nullptr);
    expectClosed();
    EXPECT_EQ(applicationExitCode, EXIT_CODE_OK);
}

TEST_F(MainWindowCloseTest, SeveralTabsAskTheUserFirst)
{
    struct Row {
        const char* what;
        int answer;
        bool closes;
    };
    for (const Row& row : {Row{"no", AnswerNo, false}, Row{"yes", AnswerOk, true}}) {
        SCOPED_TRACE(row.what);
        if (!mainWindow->tabs())
            break;
        TopForm* form = openForm(FormNode);
        ASSERT_NE(form, nullptr);
        step();
        EXPECT_EQ(mainWindow->openTabCount(), 2);
        fl_quit = true;
        answerConfirmation(row.answer);
        if (HasFatalFailure())
            return;
        if (row.closes) {
            ASSERT_TRUE(steps([] { return mainWindow->quitRequested(); }, 40)) << log.text();
            EXPECT_EQ(mainWindow->formCache().count(), 0u) << "the form was closed";
            expectClosed();
            continue;
        }
        idleFrames();
        expectCancelled();
        ASSERT_EQ(mainWindow->formCache().count(), 1u) << "a refused question closes nothing";
        EXPECT_EQ(form->form()->closeQueries, 0) << "the form was not asked";
        MainWindow::callbackCloseForm(nullptr, form);
        ASSERT_TRUE(steps([] { return mainWindow->formCache().count() == 0; })) << log.text();
    }
}

TEST_F(MainWindowCloseTest, AFormThatRefusesKeepsTheApplicationAndTheFormsClosedBeforeStayClosed)
{
    TopForm* first = openForm(FormNode);
    TopForm* second = first ? openForm(FormNode, first) : nullptr;
    ASSERT_TRUE(first && second);
    second->form()->closeAnswer = forms::Form::CloseRefused;
    step();
    // The main menu's close command.
    core::Signal command;
    MainWindow::closeApplicationCallback(command);
    answerConfirmation(AnswerOk);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(steps([] { return !mainWindow->closeQueryRunning(); }, 60)) << log.text();
    expectCancelled();
    ASSERT_EQ(mainWindow->formCache().count(), 1u);
    EXPECT_EQ(mainWindow->formCache().at(0), second) << "the first form closed, the refusing one stays";
    EXPECT_EQ(second->form()->closeQueries, 1);
    EXPECT_NE(mainWindow->navigator(), nullptr);
    EXPECT_EQ(mainWindow->tabs()->page_count(), 2);
}

TEST_F(MainWindowCloseTest, AFormThatAnswersLateIsWaitedFor)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    form->form()->undecidedCloseQueries = 4;
    step();
    fl_quit = true;
    answerConfirmation(AnswerOk);
    ASSERT_FALSE(HasFatalFailure());
    step();
    EXPECT_TRUE(mainWindow->closeQueryRunning());
    EXPECT_FALSE(mainWindow->quitRequested()) << "the form has not answered yet";
    ASSERT_TRUE(steps([] { return mainWindow->quitRequested(); }, 60)) << log.text();
    EXPECT_EQ(mainWindow->formCache().count(), 0u);
    expectClosed();
}

// A question the application can drop is cancelled by the close; any other
// must be answered by the user while the query waits.
struct AutoClosableBox : gui::Window, gui::AutoClosableWindow {
    AutoClosableBox() : gui::Window(adt::LongString("auto"), 0) {}
};

TEST_F(MainWindowCloseTest, ModalWindowsAreCancelledWhenAutoClosableElseWaitedFor)
{
    auto* box = new AutoClosableBox();
    box->showModal(nullptr, nullptr);
    ASSERT_EQ(gui::modal_window(), box);
    fl_quit = true;
    ASSERT_TRUE(steps([] { return mainWindow->quitRequested(); }, 40)) << log.text();
    EXPECT_EQ(box->modalResult(), 2);
    EXPECT_EQ(gui::modal_window(), nullptr);
    delete box;
}

TEST_F(MainWindowCloseTest, AnOrdinaryModalWindowKeepsTheQueryWaiting)
{
    auto* box = new gui::Window(adt::LongString("question"), 0);
    box->showModal(nullptr, nullptr);
    fl_quit = true;
    idleFrames();
    EXPECT_TRUE(mainWindow->closeQueryRunning());
    EXPECT_FALSE(mainWindow->quitRequested());
    EXPECT_EQ(box->modalResult(), 0);
    box->modalResult(1);
    ASSERT_TRUE(steps([] { return mainWindow->quitRequested(); }, 40)) << log.text();
    delete box;
}

// A designer that answers the application's close as the test tells it and
// remembers what it was told.
struct AnsweringDesigner : dk::GenericDesigner {
    AnsweringDesigner(double id, bool agree) : dk::GenericDesigner(id, "Конструктор", 9), agree(agree) {}
    bool notifyClose() override
    {
        ++asked;
        canceling = !agree;
        return agree;
    }
    void notifyCancelClose() override
    {
        ++cancelled;
        canceling = false;
    }
    bool isTabCanceling() const override { return canceling; }
    bool agree;
    bool canceling = false;
    int asked = 0;
    int cancelled = 0;
};

TEST_F(MainWindowCloseTest, DesignersAreToldNewestFirstAndOneRefusalCancelsForAll)
{
    auto* older = new AnsweringDesigner(500, true);
    auto* newer = new AnsweringDesigner(501, false);
    mainWindow->createDesignerTab(older);
    mainWindow->createDesignerTab(newer);
    step();
    fl_quit = true;
    answerConfirmation(AnswerOk);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(steps([] { return !mainWindow->closeQueryRunning(); }, 40));
    expectCancelled();
    EXPECT_EQ(newer->asked, 1);
    EXPECT_EQ(older->asked, 0) << "the newest refused before the older was asked";
    EXPECT_EQ(newer->cancelled, 1) << "every designer hears that the close is off";
    EXPECT_EQ(older->cancelled, 1);

    newer->agree = true;
    fl_quit = true;
    answerConfirmation(AnswerOk);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(steps([] { return mainWindow->quitRequested(); }, 40));
    EXPECT_EQ(older->asked, 1);
    EXPECT_EQ(newer->asked, 2);
    // Agreeing designers stay until the window goes; only the tree tab left.
    EXPECT_EQ(mainWindow->tabs()->tab_index(older), 0);
    EXPECT_EQ(mainWindow->tabs()->tab_index(newer), 1);
    expectClosed();
}

TEST_F(MainWindowCloseTest, TheNotificationWindowOutlivesTheMainWindow)
{
    notify::NotifyView& centre = notify::NotifyView::instance();
    centre.showWindow();
    gui::NotifyWindow* window = centre.window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->parent(), mainWindow.get()) << "shown over the main window";
    mainWindow.reset();
    ASSERT_EQ(centre.window(), window);
    EXPECT_EQ(window->parent(), nullptr) << "taken off before the window's children go";
}

TEST(ExitCodes, OnlyABatchRunReportsThroughItsExitCode)
{
    struct Row {
        bool batch;
        ExitCodes code;
        int32_t expected;
    };
    const Row rows[] = {
        {true, EXIT_CODE_LOGIN_REFUSED, 10},
        {true, EXIT_CODE_NODE_NOT_FOUND, 11},
        {true, EXIT_CODE_OTHER, 1},
        {false, EXIT_CODE_LOGIN_REFUSED, 0},
        {false, EXIT_CODE_NODE_NOT_FOUND, 0},
    };
    for (const Row& row : rows) {
        applicationExitCode = 0;
        core::batchMode = row.batch;
        MainWindow::setApplicationExitCode(row.code);
        EXPECT_EQ(applicationExitCode, row.expected) << row.batch << " " << row.code;
    }
    core::batchMode = false;
    applicationExitCode = 0;
}

} // namespace
