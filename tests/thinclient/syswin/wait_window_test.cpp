// Wait contexts inside a headless application window of 800 x 600: task
// classes, nesting, show delays and the wrapping show time on the test clock,
// cancellation through the confirmation, the synchronous completion
// hand-shake, the window's rows, heights, log pane and result texts.
#include "thinclient/syswin/wait_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/fake_clock.h"
#include "support/assert_text.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/syswin/alerts.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::TaskListener;
using gui::WaitWindow;
using gui::WaitWindowDependencies;
using gui::WaitWindowTask;

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

// The text of the cancellation the call throws.
template <class F>
std::string cancelText(F&& f)
{
    try {
        f();
    } catch (const adt::DetailedException& e) {
        return e.Text();
    }
    return "(nothing thrown)";
}

class WaitTest : public widgets_test::WidgetsTest, protected widgets_test::ModalWindowHost {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        openModalHost();
        clock = std::make_unique<vuro_test::FakeClock>();
        gui::installSyswinServices();
        context = std::make_unique<WaitWindowDependencies>();
    }
    void TearDown() override
    {
        context.reset();
        Fl::check();
        hideModalWindows();
        closeModalHost();
        clock.reset();
        WidgetsTest::TearDown();
    }

    TaskListener& listener() { return context->listener(); }
    WaitWindow* window() { return listener().window(); }
    bool shown() { return window() && window()->visible(); }

    // The client's way in: the current task, or a nested one under an active current.
    adt::SharedPtr<core::Task> begin(unsigned delayMs, core::TaskClass taskClass)
    {
        context->tasks().checkRootTask(taskClass);
        adt::SharedPtr<core::Task> current = context->tasks().current();
        adt::SharedPtr<core::Task> task;
        if (current->isActive()) {
            task = context->tasks().enter(delayMs, taskClass);
        } else {
            task = current;
            task->activate(delayMs);
        }
        context->enteredLevel(context->tasks().count());
        return task;
    }

    std::unique_ptr<vuro_test::FakeClock> clock;
    std::unique_ptr<WaitWindowDependencies> context;
};

// --- Task classes and nesting

TEST_F(WaitTest, TaskClassesMakeTheirTasks)
{
    struct Row {
        core::TaskClass requested;
        bool enterMakes;
        core::TaskClass madeClass;
        bool strictCancel;
        int icon;
    } rows[] = {
        {1, true, 1, false, 22},   {11, true, 11, false, 22}, {13, true, 13, false, 22}, {2, true, 2, true, 22},
        {3, true, 1, false, 0},    {5, true, 1, false, 0},    {6, true, 6, false, 22},   {7, true, 7, false, 22},
        {8, false, 8, false, 22},  {9, false, 9, false, 22},  {10, false, 10, false, 22}, {14, true, 14, false, 22},
        {15, false, 15, false, 22}, {16, true, 16, false, 22}, {20, true, 20, false, 22},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.requested);
        WaitWindowDependencies c;
        // The fresh root is a plain task that is never active.
        EXPECT_EQ(c.tasks().current()->taskClass(), 0);
        EXPECT_FALSE(c.tasks().current()->isActive());
        if (r.enterMakes) {
            adt::SharedPtr<core::Task> t = c.tasks().enter(0, r.requested);
            EXPECT_EQ(t->taskClass(), r.madeClass);
            EXPECT_EQ(t->strictCancel(), r.strictCancel);
            EXPECT_EQ(t->icon(), r.icon);
            EXPECT_FALSE(t->isActive()) << "the plain root below it is not active";
        } else {
            EXPECT_EQ(vuro_test::thrownText([&] { c.tasks().enter(0, r.requested); }), "Unknown class for tasks");
        }
        c.tasks().createDefaultTask(r.requested);
        EXPECT_EQ(c.tasks().current()->taskClass(), r.madeClass);
    }
    EXPECT_EQ(vuro_test::thrownText([&] { context->tasks().enter(0, 21); }), "Unknown class for tasks");
    EXPECT_EQ(vuro_test::thrownText([&] { context->tasks().createDefaultTask(21); }), "Unknown class for tasks");
    EXPECT_EQ(vuro_test::thrownText([&] { context->tasks().enter(0, adt::SharedPtr<core::Task>()); }),
              "Unknown class for tasks");
}

TEST_F(WaitTest, NewWaitTaskDefaultsAndClear)
{
    WaitWindowTask task(0, &listener());
    EXPECT_EQ(str(task.caption()), "Выполнение");
    EXPECT_EQ(str(task.text()), "Подождите ...");
    EXPECT_EQ(task.progressState().max, 100);
    EXPECT_TRUE(task.hideCancelButton());
    EXPECT_EQ(task.icon(), 22);
    EXPECT_EQ(task.taskClass(), 1);

    task.resultText(adt::LongString("готово"));
    task.interruptible(true);
    core::Task& base = task;
    base.instruction(adt::LongString("шаг"));
    base.caption(adt::LongString("другое"));
    base.progressPos(30);
    base.hideCancelButton(false);
    task.clear();
    EXPECT_EQ(str(task.caption()), "Выполнение");
    EXPECT_EQ(task.progressState().position, 0);
    EXPECT_TRUE(task.hideCancelButton());
    // Kept by clear().
    EXPECT_EQ(str(task.instruction()), "шаг");
    EXPECT_EQ(str(task.resultText()), "готово");
    EXPECT_TRUE(task.interruptible());
}

TEST_F(WaitTest, NestingRegistersOnlyUnderAnActiveTask)
{
    auto& tasks = context->tasks();
    ASSERT_TRUE(tasks.checkRootTask(1));
    adt::SharedPtr<core::Task> rootTask = tasks.current();
    // Under the inactive root: pushed, not registered.
    adt::SharedPtr<core::Task> nested = tasks.enter(1000, 1);
    EXPECT_FALSE(nested->isActive());
    EXPECT_EQ(listener().tasksDCount(), 0u);
    tasks.leave();

    rootTask->activate(1000);
    nested = tasks.enter(1000, 11);
    EXPECT_TRUE(nested->isActive());
    EXPECT_EQ(listener().tasksDCount(), 2u);
    EXPECT_EQ(listener().rootTask().get(), rootTask.get());

    // An active root of another class is kept.
    EXPECT_FALSE(tasks.checkRootTask(3));
    tasks.leave();
    EXPECT_FALSE(nested->isActive());
    EXPECT_EQ(listener().tasksDCount(), 1u);
    EXPECT_EQ(vuro_test::thrownText([&] { tasks.leave(); }), "WWTasks::leave : _arrayTasks.count() <= 1");
    EXPECT_FALSE(tasks.checkRootTask(1)) << "same class";
    tasks.leaveAll();
    EXPECT_FALSE(rootTask->isActive());
    EXPECT_TRUE(tasks.checkRootTask(3));
    EXPECT_NE(tasks.current().get(), rootTask.get());
    EXPECT_EQ(tasks.root().get(), tasks.current().get());
}

// --- Show delays on the test clock

TEST_F(WaitTest, ADelayedTaskShowsOnlyAfterItsDelay)
{
    adt::SharedPtr<core::Task> task = begin(2000, 1);
    EXPECT_FALSE(shown());
    clock->advance(1000);
    task->text(adt::LongString("первый шаг"));
    EXPECT_FALSE(shown()) << "one second into a two-second delay";
    clock->advance(999);
    task->idle();
    EXPECT_FALSE(shown());
    clock->advance(1);
    task->progressPos(10);
    ASSERT_TRUE(shown());
    EXPECT_FALSE(gui::globalWaitWindowHidden);
    EXPECT_EQ(str(window()->title()), "Выполнение");
    context->leaveImpl();
    EXPECT_FALSE(shown());
    EXPECT_EQ(context->enteredLevel(), 0u);
}

TEST_F(WaitTest, AWaitFinishedWithinItsDelayNeverShows)
{
    adt::SharedPtr<core::Task> task = begin(2000, 1);
    for (int i = 0; i < 10; ++i) {
        clock->advance(100);
        task->progressPos(i * 10);
    }
    context->leaveImpl();
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(task->isActive());
    EXPECT_TRUE(gui::globalWaitWindowHidden);
}

TEST_F(WaitTest, TheShowTimeWrapsWithTheThirtyTwoBitClock)
{
    // 1,000 ms before the 32-bit clock wraps: the show time wraps to 1,000,
    // below every clock reading until the wrap, so the comparison in idle()
    // lets the window show at once.
    clock->setMillis((int64_t(1) << 32) - 1000);
    adt::SharedPtr<core::Task> task = begin(2000, 1);
    ASSERT_EQ(listener().tasksDCount(), 1u);
    EXPECT_EQ(listener().tasks()[0]->actime(), 1000u);
    EXPECT_EQ(listener().minShowTime(), 1000u);
    task->idle();
    EXPECT_TRUE(shown());
    context->leaveImpl();

    // After the wrap the delay holds again.
    clock->setMillis((int64_t(1) << 32) + 10);
    task = begin(2000, 1);
    EXPECT_EQ(listener().minShowTime(), 2010u);
    clock->advance(1999);
    task->idle();
    EXPECT_FALSE(shown());
    clock->advance(1);
    task->idle();
    EXPECT_TRUE(shown());
}

// --- Cancellation

TEST_F(WaitTest, ConfirmedCancelThrowsIntoTheOperation)
{
    adt::SharedPtr<core::Task> outer = begin(0, 1);
    // Tasks that are not interruptible forbid cancelling and closing.
    outer->interruptible(true);
    outer->hideCancelButton(false);
    adt::SharedPtr<core::Task> inner = begin(0, 11);
    ASSERT_TRUE(shown());
    WaitWindow* w = window();
    EXPECT_TRUE(w->cancelBtn().visible());
    EXPECT_TRUE(w->cancelBtn().active());

    // Answering no keeps everything.
    w->cancelBtn().do_callback();
    ASSERT_NE(w->confirmWnd(), nullptr);
    EXPECT_TRUE(listener().stateConfirmWindow());
    EXPECT_EQ(context->leaveTask(11), core::AsyncNotYet) << "the confirmation is showing";
    w->confirmWnd()->modalResult(gui::ModalResult::No);
    EXPECT_EQ(w->confirmWnd(), nullptr);
    EXPECT_EQ(listener().tasksDCount(), 2u);
    EXPECT_NO_THROW(inner->progressPos(5));

    // Yes cancels every task, and the next setter throws.
    w->cancelBtn().do_callback();
    w->confirmWnd()->modalResult(gui::ModalResult::OK);
    EXPECT_EQ(listener().tasksDCount(), 0u);
    EXPECT_FALSE(outer->isActive());
    EXPECT_FALSE(inner->isActive());
    EXPECT_FALSE(w->visible()) << "no task remains";
    EXPECT_EQ(cancelText([&] { inner->progressPos(6); }), "Операция прервана пользователем");
    EXPECT_EQ(context->enteredLevel(), 0u);
    // With the level reset the next call no longer throws.
    EXPECT_FALSE(inner->idle());
}

TEST_F(WaitTest, ACancelledDescriptorThrowsFromEverySetter)
{
    adt::SharedPtr<core::Task> task = begin(0, 1);
    listener().tasks()[0]->state(gui::TaskCancelled);
    EXPECT_TRUE(context->tasks().existCancelledTask());
    EXPECT_EQ(cancelText([&] { task->caption(adt::LongString("x")); }), "Операция прервана пользователем");
    EXPECT_EQ(context->enteredLevel(), 0u);
}

TEST_F(WaitTest, SummariesAreCancelledOnlyThroughCancel)
{
    adt::SharedPtr<core::Task> rootTask = begin(0, 1);
    adt::SharedPtr<core::Task> summary = context->tasks().enter(0, 3);
    context->enteredLevel(context->tasks().count());
    summary->text(adt::LongString("итоги"));
    listener().tasks()[0]->state(gui::TaskCancelled);
    EXPECT_NO_THROW(summary->progressPos(50));
    summary->cancel();
    EXPECT_FALSE(summary->isActive());
    EXPECT_EQ(str(summary->text()), "Подождите ...");
    EXPECT_EQ(summary->progressState().position, 0);
}

TEST_F(WaitTest, TheCloseBoxOfAWaitThatMayNotStopOnlyWarns)
{
    begin(0, 1)->hideCancelButton(false);
    ASSERT_TRUE(shown());
    EXPECT_FALSE(window()->closeBtn().visible()) << "closing is disallowed";
    window()->Window::closeButton()->do_callback();
    auto* warning = gui::modal_window();
    ASSERT_NE(warning, window());
    EXPECT_EQ(window()->confirmWnd(), nullptr);
    warning->modalResult(gui::ModalResult::OK);
    EXPECT_EQ(gui::modal_window(), window());
}

// --- Synchronous completion

TEST_F(WaitTest, DoneTaskOnASingleRootShowsTheResultUntilClosed)
{
    adt::SharedPtr<core::Task> task = begin(1000, 1);
    task->interruptible(true);
    task->resultText(adt::LongString("Загружено 5 записей"));
    EXPECT_EQ(context->doneTask(1), core::AsyncNotYet);
    ASSERT_TRUE(shown());
    WaitWindow* w = window();
    EXPECT_EQ(w->syncState(), 1);
    EXPECT_EQ(std::string(w->statusLabel().label()), "Загружено 5 записей");
    EXPECT_EQ(w->resultIcon(), 0);
    EXPECT_TRUE(w->closeBtn().visible());
    EXPECT_EQ(context->doneTask(1), core::AsyncNotYet) << "waiting for the user";
    EXPECT_EQ(context->doneTask(2), core::AsyncNo) << "another class";

    w->closeBtn().do_callback();
    EXPECT_FALSE(w->visible());
    EXPECT_EQ(window(), w) << "marked for deferred release: the context frees it";
    EXPECT_EQ(w->syncState(), 0) << "closing released the window's state";
    EXPECT_EQ(context->doneTask(1), core::AsyncYes);
    EXPECT_EQ(context->enteredLevel(), 0u);
    // The hidden window serves the next wait of the context.
    begin(0, 1);
    EXPECT_EQ(window(), w);
    EXPECT_TRUE(w->visible());
    listener().freeWindow();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(WaitTest, ResultsOfFailedCancelledAndSeveralTasks)
{
    adt::SharedPtr<core::Task> outer = begin(0, 1);
    outer->interruptible(true);
    adt::SharedPtr<core::Task> inner = begin(0, 11);
    inner->sync(true);
    WaitWindow* w = window();
    EXPECT_EQ(std::string(w->statusLabel().label()), "Ожидание");
    EXPECT_EQ(std::string(w->closeBtn().label()), "Продолжить");
    EXPECT_EQ(w->resultIcon(), 4);
    EXPECT_EQ(context->leaveTask(11), core::AsyncNotYet);
    w->closeBtn().do_callback();
    EXPECT_TRUE(w->isSyncEnd());
    EXPECT_EQ(context->leaveTask(11), core::AsyncYes);
    EXPECT_EQ(context->tasks().count(), 1u);

    context->failBeginSync(adt::LongString("Нет связи"));
    EXPECT_EQ(std::string(w->statusLabel().label()), "Ошибка");
    EXPECT_EQ(w->statusLabel().labelcolor(), 88u);
    EXPECT_EQ(w->resultIcon(), 3);
    EXPECT_EQ(str(w->errorText()), "Нет связи");
    outer->interruptible(false);
    EXPECT_FALSE(listener().disallowClose()) << "a failed task lets the window close";

    outer->reportCancel(false);
    EXPECT_EQ(std::string(w->statusLabel().label()), "Прервано");
    EXPECT_EQ(w->syncState(), 0) << "nobody waits for it";
}

TEST_F(WaitTest, CloseOnCompletionFreesTheWindowAtOnce)
{
    adt::SharedPtr<core::Task> task = begin(0, 1);
    task->canAutoContinue(true);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(window()->closeOnCompletionBox().visible());
    window()->closeOnCompletionBox().value(1);
    task->sync(false);
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(task->isActive()) << "the window's release left every task";
}

// --- Rows, heights and the log

TEST_F(WaitTest, GridAndWindowHeightFollowTheTasks)
{
    adt::SharedPtr<core::Task> outer = begin(0, 1);
    WaitWindow* w = window();
    const int r = w->taskGrid().taskHeight();
    EXPECT_EQ(w->taskGrid().h(), 1 * (r + 1) + 3);
    const int oneTask = w->h();
    begin(0, 11);
    EXPECT_EQ(w->taskGrid().rowCount(), 2);
    EXPECT_EQ(w->taskGrid().h(), 2 * (r + 1) + 3);
    EXPECT_EQ(w->h(), oneTask + r + 1);
    context->leaveImpl();
    EXPECT_EQ(w->h(), oneTask);

    // With the log open the window does not shrink.
    begin(0, 11)->appendLogLine("строка 1");
    const int withLog = w->h();
    EXPECT_EQ(std::string(w->toggleButton().label()), "^^^");
    EXPECT_TRUE(w->toggleButton().visible());
    context->leaveImpl();
    EXPECT_EQ(w->h(), withLog);
}

TEST_F(WaitTest, TheFirstLogLineOpensThePane)
{
    adt::SharedPtr<core::Task> task = begin(0, 1);
    WaitWindow* w = window();
    const int before = w->h();
    EXPECT_FALSE(w->toggleButton().visible());
    task->appendLogLine("первая");
    task->appendLogLine("вторая");
    EXPECT_EQ(std::string(w->logText().c_str()), "первая\nвторая");
    const int base = w->minSharedHeight() + w->toggleButton().h() + 7;
    EXPECT_EQ(w->h(), base + WaitWindow::LogHeight);
    EXPECT_GT(w->h(), before);
    w->layout();
    EXPECT_STREQ(w->logMemo().value(), "первая\nвторая");
    EXPECT_EQ(w->logMemo().type(), 12) << "read-only, several lines";
    w->toggleLog();
    EXPECT_EQ(std::string(w->toggleButton().label()), ".....");
    EXPECT_EQ(w->h(), base);
    task->clearLog();
    EXPECT_EQ(w->logText().Length(), 0);
    EXPECT_TRUE(w->toggleButton().visible());
}

TEST_F(WaitTest, IdleDrawsAreSpacedByAHundredMilliseconds)
{
    begin(0, 1);
    EXPECT_TRUE(listener().startIdleDrawWindow(false));
    EXPECT_TRUE(listener().stopIdleDrawWindow());
    EXPECT_FALSE(listener().stopIdleDrawWindow());
    clock->advance(99);
    EXPECT_FALSE(listener().startIdleDrawWindow(false));
    EXPECT_TRUE(listener().startIdleDrawWindow(true));
    clock->advance(100);
    EXPECT_TRUE(listener().startIdleDrawWindow(false));
}

TEST_F(WaitTest, ADelayedScriptWaitStartsItsModalActionAndRunsItWhenShown)
{
    adt::SharedPtr<core::Task> task = begin(500, 1);
    core::ModalAction* action = listener().modalAction();
    EXPECT_TRUE(core::modalActionStack.contains(action));
    EXPECT_EQ(action->state, core::ModalAction::Started);
    EXPECT_TRUE(listener().isCurrentModalAction()) << "no window yet";
    clock->advance(500);
    task->idle();
    EXPECT_EQ(action->state, core::ModalAction::Running);
    EXPECT_FALSE(listener().isCurrentModalAction()) << "the window shows";

    // A second registration does not start it again; a server wait never does.
    WaitWindowDependencies other;
    other.tasks().enter(500, 2);
    EXPECT_EQ(other.listener().modalAction()->state, core::ModalAction::Created);
}

TEST_F(WaitTest, KeysOnTheButtonsAndTheFullInterfaceMode)
{
    adt::SharedPtr<core::Task> task = begin(0, 1);
    task->hideCancelButton(false);
    WaitWindow* w = window();
    EXPECT_FALSE(w->cancelBtn().visible()) << "a task that is not interruptible forbids it";
    core::userUiSettings.userInterface = 1;
    task->idle();
    EXPECT_TRUE(w->cancelBtn().visible()) << "the full interface never forbids closing";
    core::userUiSettings.userInterface = 0;

    task->interruptible(true);
    task->idle();
    w->setButtonsFocus();
    ASSERT_EQ(Fl::focus(), &w->cancelBtn());
    Fl::e_keysym = FL_Escape;
    Fl::e_state = 0;
    EXPECT_EQ(w->handle(FL_KEYBOARD), 1);
    ASSERT_NE(w->confirmWnd(), nullptr) << "Escape on Cancel asks first";
    w->confirmWnd()->modalResult(gui::ModalResult::No);

    task->sync(true);
    ASSERT_EQ(Fl::focus(), &w->closeBtn());
    Fl::e_keysym = FL_Enter;
    EXPECT_EQ(w->handle(FL_KEYBOARD), 1);
    EXPECT_EQ(w->modalResult(), 8);
    EXPECT_FALSE(w->visible());
}

TEST_F(WaitTest, TheRowCacheKeepsWhatStoppedRowsShowed)
{
    adt::SharedPtr<core::Task> outer = begin(0, 1);
    adt::SharedPtr<core::Task> inner = begin(0, 11);
    inner->text(adt::LongString("шаг 2"));
    inner->instruction(adt::LongString("Проверка"));
    gui::TaskGrid& grid = window()->taskGrid();
    ASSERT_EQ(grid.rowCache().count(), 2u);
    EXPECT_EQ(str(grid.rowCache()[1].text), "шаг 2");
    EXPECT_EQ(str(grid.rowCache()[1].instruction), "Проверка");
    EXPECT_EQ(str(grid.rowCache()[1].time), "00:00");
    EXPECT_EQ(grid.rowHeight(0), grid.taskHeight());
    EXPECT_GE(grid.taskHeight(), 32);

    context->leaveImpl();
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.rowCache().count(), 2u) << "the cache never shrinks";
    EXPECT_EQ(str(grid.rowCache()[1].text), "шаг 2");

    // Clicks and keys on the grid do nothing.
    EXPECT_EQ(grid.handle_key(FL_Down), 0);
    EXPECT_EQ(grid.handle_mouse(FL_PUSH), 0);
    EXPECT_EQ(grid.handle_doubleClick(), 0);
    EXPECT_TRUE(gui::TaskGrid::isStoppedTask(gui::TaskCancelled));
    EXPECT_FALSE(gui::TaskGrid::isStoppedTask(gui::TaskRunning));
}

TEST(WaitElapsedText, HoursMinutesSeconds)
{
    const double second = 1.0 / 86400;
    struct Row {
        double seconds;
        const char* text;
    } rows[] = {{0, "00:00"}, {5 * 60 + 7, "05:07"}, {59 * 60 + 59, "59:59"}, {3600 + 2 * 60 + 3, "1ч. 02:03"},
                {25 * 3600, "25ч. 00:00"}};
    for (const Row& r : rows)
        EXPECT_EQ(str(gui::elapsedText(45000.0, 45000.0 + r.seconds * second)), r.text) << r.seconds;
}

} // namespace
} // namespace syswin_test
