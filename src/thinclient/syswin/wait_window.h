// Long operations as the user sees them: nested tasks of a wait context, their
// registration with the listener that owns the shared wait window, the show
// delay, cancellation and the synchronous completion hand-shake; the wait
// window itself with its task grid and progress bars.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/task.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_spacer.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class TaskListener;
class WaitWindow;
class WaitWindowDependencies;

using TaskState = int32_t;
enum : TaskState { TaskRunning = 0, TaskFinished = 1, TaskCancelled = 2, TaskFailed = 3 };

// The text every cancelled long operation receives.
inline constexpr const char* userCancelText = "Операция прервана пользователем";

class TaskDescriptor : public adt::RcObject {
public:
    TaskDescriptor(TaskListener* listener, core::TaskType type, const adt::SharedPtr<core::Task>& task,
                   uint32_t showTime);

    const adt::SharedPtr<core::Task>& task() const { return _task; }
    TaskState state() const { return _state; }
    void state(TaskState s) { _state = s; }
    core::TaskType taskType() const { return _taskType; }
    adt::DateTime stime() const { return _startTime; }
    uint32_t actime() const { return _showTime; }

    void sync(bool keepWaiting);
    void reportError(bool keepWaiting, const adt::LongString& text);
    void reportCancel(bool keepWaiting);
    void idle();
    bool show();
    void clearLog();
    void appendLogLine(const char* line);

private:
    TaskListener* _listener;
    core::TaskType _taskType;
    adt::SharedPtr<core::Task> _task;
    TaskState _state = TaskRunning;
    adt::DateTime _startTime;
    uint32_t _showTime;
};

class WaitWindowTask : public core::Task {
public:
    WaitWindowTask(core::TaskType type, TaskListener* listener);
    ~WaitWindowTask() override;

    core::TaskClass taskClass() const override { return _taskClass; }
    void taskClass(core::TaskClass c) override { _taskClass = c; }
    bool isActive() const override { return static_cast<bool>(_descriptor); }
    void activate(unsigned delayMs) override;
    void clear() override;
    void deactivate() override;
    void reportError(bool keepWaiting, const adt::LongString& text) override;
    void reportCancel(bool keepWaiting) override;
    void caption(const adt::LongString& value) override;
    void text(const adt::LongString& value) override;
    void instruction(const adt::LongString& value) override;
    void progressPos(int value) override;
    void progressMin(int value) override;
    void progressMax(int value) override;
    void hideCancelButton(bool on) override;
    void canAutoContinue(bool on) override;
    void sync(bool keepWaiting) override;
    bool idle() override;
    void clearLog() override;
    void appendLogLine(const char* line) override;
    void cancel() override;

    using core::Task::caption;
    using core::Task::text;
    using core::Task::instruction;
    using core::Task::hideCancelButton;
    using core::Task::canAutoContinue;

    // Registers the task first when it is not yet.
    adt::SharedPtr<TaskDescriptor> activateEx(unsigned delayMs);
    bool show();

    const adt::SharedPtr<TaskDescriptor>& descriptor() const { return _descriptor; }
    TaskListener* listener() const { return _listener; }

private:
    void reset();

    adt::SharedPtr<TaskDescriptor> _descriptor;
    TaskListener* _listener;
    core::TaskType _taskType;
    core::TaskClass _taskClass = 1;
};

class TaskListener : public core::ModalActionHolder {
public:
    TaskListener();
    ~TaskListener() override;
    TaskListener(const TaskListener&) = delete;
    TaskListener& operator=(const TaskListener&) = delete;

    bool isCurrentModalAction() override;

    adt::SharedPtr<TaskDescriptor> registerTask(core::TaskType type, const adt::SharedPtr<core::Task>& task,
                                                unsigned delayMs);
    void unregisterTask(const adt::SharedPtr<TaskDescriptor>& descriptor);

    void idle();
    bool showWindow();
    WaitWindow* window(bool update);
    WaitWindow* window() const { return _window; }
    void freeWindow();
    void leaveWindow();
    // The window's destructor: forgets it without deleting it.
    void nullWindow() { _window = nullptr; }

    void syncTask(bool keepWaiting, const adt::LongString& text, bool cancelled, bool failed);
    void clearLog();
    void appendLogLine(const char* line);

    const adt::Array<adt::SharedPtr<TaskDescriptor>>& tasks() const { return _descriptors; }
    size_t tasksDCount() const { return _descriptors.count(); }
    adt::DateTime ctime() const { return _startTime; }
    uint32_t minShowTime() const { return _minShowTime; }
    WaitWindowDependencies* owner() const { return _owner; }
    void owner(WaitWindowDependencies* o) { _owner = o; }
    core::ModalAction* modalAction() const { return _modalAction.get(); }
    void modalAction(core::ModalAction* action);

    adt::SharedPtr<core::Task> rootTask() const;
    bool someTasksRunning() const;
    bool someTasksError() const;
    bool someTasksCancelled() const;
    bool interruptible() const;
    bool strictCancel() const;
    bool canAutoContinue() const;
    bool disallowClose() const;
    bool canModalActionStart(const adt::SharedPtr<core::Task>& task) const;

    bool stateConfirmWindow() const;
    bool hasSyncWaitWindow(bool anyCount) const;
    bool doneSyncWaitWindow() const;
    int syncModalResultWindow() const;
    void finishSyncWaitWindow();
    void setAsyncFreeWindow(bool on);
    bool startIdleDrawWindow(bool force);
    bool stopIdleDrawWindow();

private:
    void recalcMinShowTime();
    bool windowVisible() const;
    void updateWindowContent();
    void freeWindowObject();

    WaitWindowDependencies* _owner = nullptr;
    WaitWindow* _window = nullptr;
    adt::Array<adt::SharedPtr<TaskDescriptor>> _descriptors;
    adt::DateTime _startTime = 0;
    uint32_t _minShowTime = 0;
    adt::OwnedPtr<core::ModalAction> _modalAction;
};

class WWTasks {
public:
    explicit WWTasks(TaskListener* listener, core::TaskClass rootClass = 0);
    ~WWTasks();
    WWTasks(const WWTasks&) = delete;
    WWTasks& operator=(const WWTasks&) = delete;

    adt::SharedPtr<core::Task> current() const;
    size_t count() const { return _arrayTasks.count(); }
    adt::SharedPtr<core::Task> enter(unsigned delayMs, core::TaskClass taskClass);
    adt::SharedPtr<core::Task> enter(unsigned delayMs, const adt::SharedPtr<core::Task>& task);
    void leave();
    void leaveAll();
    bool checkRootTask(core::TaskClass taskClass);
    bool existCancelledTask() const;
    void createDefaultTask(core::TaskClass taskClass);

    const adt::SharedPtr<core::Task>& root() const { return _root; }

private:
    adt::SharedPtr<core::Task> makeEnterTask(core::TaskClass taskClass);

    adt::Array<adt::SharedPtr<core::Task>> _arrayTasks;
    adt::SharedPtr<core::Task> _root;
    TaskListener* _listener;
};

class WaitWindowDependencies {
public:
    WaitWindowDependencies();
    ~WaitWindowDependencies();
    WaitWindowDependencies(const WaitWindowDependencies&) = delete;
    WaitWindowDependencies& operator=(const WaitWindowDependencies&) = delete;

    WWTasks& tasks() { return _tasks; }
    TaskListener& listener() { return _listener; }
    uint64_t enteredLevel() const { return _enteredLevel; }
    void enteredLevel(uint64_t level) { _enteredLevel = level; }

    void freeTasks() { _tasks.leaveAll(); }
    bool idleI();
    void leaveImpl();
    core::AsyncBool leaveTask(core::TaskClass taskClass);
    core::AsyncBool doneTask(core::TaskClass taskClass);
    bool doneOneBeginSync();
    void doneOneEndSync();
    void doneManyEndSync();
    void failBeginSync(const adt::LongString& text);

private:
    uint64_t _enteredLevel = 0;
    // The listener comes first so that the tasks, which point at it, go before it.
    TaskListener _listener;
    WWTasks _tasks;
};

// One row's last shown values, kept so that a stopped task keeps its time and
// its progress.
struct DisplayStoppedParams {
    double progress = 0;
    adt::LongString text{"Подождите ..."};
    adt::LongString instruction;
    adt::LongString time{"00:00"};
};

// The rows of the registered tasks with their progress bars; display only.
class TaskGrid : public Grid {
public:
    explicit TaskGrid(TaskListener* listener);
    ~TaskGrid() override;

    int taskHeight();
    void updateGrid();
    void drawProgress(int row, int x, int y, int w, int h, const adt::SharedPtr<TaskDescriptor>& descriptor);
    static bool isStoppedTask(TaskState state) { return state >= TaskFinished && state <= TaskFailed; }

    int handle(int event) override;
    int rowHeight(int row) override;
    void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y, int w,
                      int h) override;
    void drawRowCells(DrawInfo& info, int from, int to) override;
    int handle_key(int) override { return 0; }
    int handle_doubleClick() override { return 0; }
    int handle_mouse(int) override { return 0; }
    void headerClick(adt::SharedPtr<GridColumn>) override {}
    void indicatorHeaderClick() override {}
    void rowIndicatorClick(int) override {}

    const adt::Array<DisplayStoppedParams>& rowCache() const { return _rowCache; }

private:
    adt::SharedPtr<GridColumn> _column;
    TaskListener* _listener;
    adt::Array<DisplayStoppedParams> _rowCache;
};

// Horizontal lines from the top colour down by the decrement, the last line
// exactly the top colour less the decrement.
void draw_progress_bar_bg(int x, int y, int w, int h, unsigned char r, unsigned char g, unsigned char b,
                          unsigned char dr, unsigned char dg, unsigned char db);

// Elapsed time as the wait window writes it: "05:07", "1ч. 02:03".
adt::LongString elapsedText(adt::DateTime from, adt::DateTime to);

class WaitWindow : public Window {
public:
    explicit WaitWindow(TaskListener* listener);
    ~WaitWindow() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    void execute();
    void updateWindow(bool);
    void beginSync(const adt::LongString& text, bool cancelled, bool failed);
    void endSync();
    void finishSync() { _syncState = 0; }
    bool isSyncEnd() const { return _syncState == 2; }
    bool isSyncWait(bool anyCount) const;
    int syncModalResult() const { return modalResult(); }
    int syncState() const { return _syncState; }
    void asyncFreeWnd(bool on) { _asyncFreeWnd = on; }
    bool inStateConfirmWnd() const;
    void freeConfirmWnd();
    bool runIdleDraw(bool force);
    bool runningIdleDraw();
    bool disallowCloseWindow() const;
    void freeResources();
    void leave();
    void clearLog();
    void appendLogLine(const char* line);
    void toggleLog();
    void updateButtonLog();
    void setButtonsFocus();
    void setTaskGridSize();
    int minSharedHeight();
    void initSize();
    void stopDrawTimer();
    bool failRect(int x, int y) const;
    void createConfirmWnd();
    // The listener let the window go; it no longer reports to it.
    void detachListener();

    static void redrawCallback(void* data);
    static void toggleCallback(Fl_Widget*, void*);
    static void doCloseCallback(Fl_Widget*, void*);
    static void doUserCancelCallback(Fl_Widget*, void*);
    static void doUserCancelWithCloseCallback(Fl_Widget*, void*);
    static void cancelCallback(core::Signal& signal);
    static void confirmWndCallback(core::Signal& signal);

    // For tests and the listener: the parts the user sees.
    Label& statusLabel() { return _statusLabel; }
    Label& timeLabel() { return _timeLabel; }
    Button& closeBtn() { return _closeButton; }
    Button& cancelBtn() { return _cancelButton; }
    Button& toggleButton() { return _toggleButton; }
    CheckButton& closeOnCompletionBox() { return _autoCloseBox; }
    TaskGrid& taskGrid() { return _taskGrid; }
    Memo& logMemo() { return _logMemo; }
    Window* confirmWnd() const { return _confirmWnd; }
    const adt::StringBuffer& logText() const { return _logText; }
    int resultIcon() const { return _resultIcon; }
    const adt::LongString& elapsed() const { return _elapsedText; }
    const adt::LongString& errorText() const { return _errorText; }

    static constexpr int ButtonRowHeight = 30;
    static constexpr int BaseWidth = 500;
    static constexpr int LogHeight = 180;
    static constexpr int SpacerBase = 15;
    static constexpr int BaseHeight = 145;
    static constexpr int IdleDrawInterval = 100;

private:
    void doClose();
    void doUserCancel(bool closeAfter);
    void onConfirm(int result);
    void resizeHeight(int height);
    static WaitWindow* modalWaitWindow();

    bool _closeAfterCancel = false;
    Memo _logMemo;
    adt::StringBuffer _logText;
    bool _logPending = false;
    Label _timeLabel;
    Label _statusLabel;
    Group _buttonRow;
    Group _buttonGroup;
    Spacer _innerSpacer1;
    Spacer _innerSpacer2;
    Spacer _spacer1;
    Spacer _spacer2;
    Spacer _spacer3;
    Button _closeButton;
    Button _cancelButton;
    Button _toggleButton;
    CheckButton _autoCloseBox;
    Window* _confirmWnd = nullptr;
    TaskGrid _taskGrid;
    bool _logShown = false;
    int _syncState = 0;
    int _resultIcon = 0;
    TaskListener* _listener;
    adt::LongString _elapsedText{"00:00"};
    adt::LongString _errorText;
    uint32_t _lastIdleDraw = 0;
    bool _idleDrawRunning = false;
    bool _asyncFreeWnd = false;
};

// Task makers of the subsystems above this one (server tasks, reports, file
// tracking, diagrams, uploads, replication and assemblies), installed by the
// application at start-up. Until then each default makes a plain wait task of
// its class, which the wait window shows the same way.
struct WaitTaskServices {
    adt::SharedPtr<core::Task> (*serverWaitWindowTask)(TaskListener*) = plainServerTask;
    adt::SharedPtr<core::Task> (*reportWaitWindowTask)(TaskListener*) = plainTask<6>;
    adt::SharedPtr<core::Task> (*traceFileTask)(TaskListener*) = plainTask<7>;
    adt::SharedPtr<core::Task> (*replicationWaitWindowTask)(TaskListener*) = plainTask<10>;
    adt::SharedPtr<core::Task> (*schemeWaitWindowTask)(TaskListener*) = plainTask<14>;
    adt::SharedPtr<core::Task> (*printWaitWindowTask)(TaskListener*) = plainTask<15>;
    adt::SharedPtr<core::Task> (*fileUploadWaitWindowTask)(TaskListener*) = plainTask<16>;
    adt::SharedPtr<core::Task> (*exportAssemblyWaitWindowTask)(TaskListener*) = plainTask<17>;
    adt::SharedPtr<core::Task> (*syncAssemblyWaitWindowTask)(TaskListener*) = plainTask<18>;
    adt::SharedPtr<core::Task> (*assemblyPackagingWaitWindowTask)(TaskListener*) = plainTask<19>;
    adt::SharedPtr<core::Task> (*applyAssemblyWaitWindowTask)(TaskListener*) = plainTask<20>;

    // A wait task of type 1 with strict cancel, as server-task waits are.
    static adt::SharedPtr<core::Task> plainServerTask(TaskListener* listener);
    template <core::TaskClass C>
    static adt::SharedPtr<core::Task> plainTask(TaskListener* listener)
    {
        return plainTaskOfClass(listener, C);
    }
    static adt::SharedPtr<core::Task> plainTaskOfClass(TaskListener* listener, core::TaskClass taskClass);
};

const WaitTaskServices* installWaitTaskServices(const WaitTaskServices* services);

adt::SharedPtr<core::Task> createReplicationWaitWindowTask(TaskListener* listener);
adt::SharedPtr<core::Task> createFileUploadWaitWindowTask(TaskListener* listener);
adt::SharedPtr<core::Task> createExportAssemblyWaitWindowTask(TaskListener* listener);
adt::SharedPtr<core::Task> createSyncAssemblyWaitWindowTask(TaskListener* listener);
adt::SharedPtr<core::Task> createAssemblyPackagingWaitWindowTask(TaskListener* listener);
adt::SharedPtr<core::Task> createApplyAssemblyWaitWindowTask(TaskListener* listener);

// False while a wait window is shown.
extern bool globalWaitWindowHidden;

} // namespace gui

namespace forms {

// Summaries of grids and trees: never cancelled from inside their idle(),
// only through cancel().
class SummaryWaitWindowTask : public gui::WaitWindowTask {
public:
    explicit SummaryWaitWindowTask(gui::TaskListener* listener) : gui::WaitWindowTask(0, listener) {}

    core::TaskClass taskClass() const override { return 1; }
    using gui::WaitWindowTask::taskClass;
    int icon() const override { return 0; }
    bool idle() override;
    void cancel() override;
};

} // namespace forms

// The context shared by the script wait-window package and the waiter of the
// application tools; the script package makes it, the test reset deletes it.
extern gui::WaitWindowDependencies* waitDependencies;
