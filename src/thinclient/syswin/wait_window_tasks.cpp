// The task stack, the listener and the wait context of wait_window.h.
#include "thinclient/syswin/wait_window.h"

#include <limits>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_services.h"

gui::WaitWindowDependencies* waitDependencies = nullptr;

namespace gui {

bool globalWaitWindowHidden = true;

namespace {

adt::ServiceSlot<WaitTaskServices> waitTaskServices;

const char* const unknownClassText = "Unknown class for tasks";

[[noreturn]] void throwUnknownClass()
{
    throw adt::Exception(unknownClassText);
}

} // namespace

// --- Task makers of later subsystems -------------------------------------

adt::SharedPtr<core::Task> WaitTaskServices::plainServerTask(TaskListener* listener)
{
    auto task = adt::makeShared<WaitWindowTask>(1, listener);
    task->taskClass(2);
    task->strictCancel(true);
    return task;
}

adt::SharedPtr<core::Task> WaitTaskServices::plainTaskOfClass(TaskListener* listener, core::TaskClass taskClass)
{
    auto task = adt::makeShared<WaitWindowTask>(0, listener);
    task->taskClass(taskClass);
    return task;
}

const WaitTaskServices* installWaitTaskServices(const WaitTaskServices* services)
{
    return waitTaskServices.install(services);
}

adt::SharedPtr<core::Task> createReplicationWaitWindowTask(TaskListener* listener)
{
    return waitTaskServices.get().replicationWaitWindowTask(listener);
}

adt::SharedPtr<core::Task> createFileUploadWaitWindowTask(TaskListener* listener)
{
    return waitTaskServices.get().fileUploadWaitWindowTask(listener);
}

adt::SharedPtr<core::Task> createExportAssemblyWaitWindowTask(TaskListener* listener)
{
    return waitTaskServices.get().exportAssemblyWaitWindowTask(listener);
}

adt::SharedPtr<core::Task> createSyncAssemblyWaitWindowTask(TaskListener* listener)
{
    return waitTaskServices.get().syncAssemblyWaitWindowTask(listener);
}

adt::SharedPtr<core::Task> createAssemblyPackagingWaitWindowTask(TaskListener* listener)
{
    return waitTaskServices.get().assemblyPackagingWaitWindowTask(listener);
}

adt::SharedPtr<core::Task> createApplyAssemblyWaitWindowTask(TaskListener* listener)
{
    return waitTaskServices.get().applyAssemblyWaitWindowTask(listener);
}

// --- TaskDescriptor ---------------------------------------------------------

TaskDescriptor::TaskDescriptor(TaskListener* listener, core::TaskType type, const adt::SharedPtr<core::Task>& task,
                               uint32_t showTime)
    : _listener(listener), _taskType(type), _task(task), _startTime(adt::CurrentDateTime()), _showTime(showTime)
{
}

void TaskDescriptor::sync(bool keepWaiting)
{
    _state = TaskFinished;
    _listener->syncTask(keepWaiting, adt::LongString(), false, false);
}

void TaskDescriptor::reportError(bool keepWaiting, const adt::LongString& text)
{
    _state = TaskFailed;
    _listener->syncTask(keepWaiting, text, false, true);
}

void TaskDescriptor::reportCancel(bool keepWaiting)
{
    _state = TaskCancelled;
    _listener->syncTask(keepWaiting, adt::LongString(), true, false);
}

void TaskDescriptor::idle()
{
    _listener->idle();
}

bool TaskDescriptor::show()
{
    return _listener->showWindow();
}

void TaskDescriptor::clearLog()
{
    _listener->clearLog();
}

void TaskDescriptor::appendLogLine(const char* line)
{
    _listener->appendLogLine(line);
}

// --- WaitWindowTask ---------------------------------------------------------

WaitWindowTask::WaitWindowTask(core::TaskType type, TaskListener* listener) : _listener(listener), _taskType(type)
{
    reset();
    progressIcon(22);
}

WaitWindowTask::~WaitWindowTask() = default;

void WaitWindowTask::reset()
{
    core::Task::caption(adt::LongString("Выполнение"));
    core::Task::text(adt::LongString("Подождите ..."));
    core::Task::progressMin(0);
    core::Task::progressMax(100);
    core::Task::progressPos(0);
    core::Task::hideCancelButton(true);
    core::Task::canAutoContinue(false);
}

void WaitWindowTask::activate(unsigned delayMs)
{
    activateEx(delayMs);
}

adt::SharedPtr<TaskDescriptor> WaitWindowTask::activateEx(unsigned delayMs)
{
    if (!_descriptor)
        _descriptor = _listener->registerTask(_taskType, adt::SharedPtr<core::Task>(this), delayMs);
    return _descriptor;
}

bool WaitWindowTask::show()
{
    activate(0);
    return _listener->showWindow();
}

void WaitWindowTask::clear()
{
    reset();
}

void WaitWindowTask::deactivate()
{
    if (!_descriptor)
        return;
    // Keep the registration alive while the listener takes it out: the list's
    // reference may be the last one besides ours.
    adt::SharedPtr<TaskDescriptor> descriptor = _descriptor;
    _listener->unregisterTask(descriptor);
    _descriptor = nullptr;
}

void WaitWindowTask::reportError(bool keepWaiting, const adt::LongString& text)
{
    activateEx(0)->reportError(keepWaiting, text);
}

void WaitWindowTask::reportCancel(bool keepWaiting)
{
    activateEx(0)->reportCancel(keepWaiting);
}

void WaitWindowTask::caption(const adt::LongString& value)
{
    core::Task::caption(value);
    idle();
}

void WaitWindowTask::text(const adt::LongString& value)
{
    core::Task::text(value);
    idle();
}

void WaitWindowTask::instruction(const adt::LongString& value)
{
    core::Task::instruction(value);
    idle();
}

void WaitWindowTask::progressPos(int value)
{
    core::Task::progressPos(value);
    idle();
}

void WaitWindowTask::progressMin(int value)
{
    core::Task::progressMin(value);
    idle();
}

void WaitWindowTask::progressMax(int value)
{
    core::Task::progressMax(value);
    idle();
}

void WaitWindowTask::hideCancelButton(bool on)
{
    core::Task::hideCancelButton(on);
    idle();
}

void WaitWindowTask::canAutoContinue(bool on)
{
    core::Task::canAutoContinue(on);
    idle();
}

void WaitWindowTask::sync(bool keepWaiting)
{
    activateEx(0)->sync(keepWaiting);
}

bool WaitWindowTask::idle()
{
    if (_descriptor)
        _listener->idle();
    return _listener->owner()->idleI();
}

void WaitWindowTask::clearLog()
{
    if (_descriptor)
        _listener->clearLog();
}

void WaitWindowTask::appendLogLine(const char* line)
{
    if (_descriptor)
        _listener->appendLogLine(line);
}

void WaitWindowTask::cancel()
{
    deactivate();
}

// --- TaskListener -----------------------------------------------------------

TaskListener::TaskListener() = default;

TaskListener::~TaskListener()
{
    freeWindowObject();
    if (_modalAction)
        _modalAction->dispose();
    // A registered task and its registration hold each other: deactivating
    // the task breaks the pair.
    while (_descriptors.count() > 0) {
        adt::SharedPtr<core::Task> task = _descriptors[_descriptors.count() - 1]->task();
        const size_t before = _descriptors.count();
        task->deactivate();
        if (_descriptors.count() == before)
            _descriptors.deleteAt(before - 1);
    }
    if (_modalAction) {
        _modalAction->dispose();
        _modalAction.free();
    }
}

void TaskListener::modalAction(core::ModalAction* action)
{
    _modalAction = adt::OwnedPtr<core::ModalAction>(action);
}

bool TaskListener::isCurrentModalAction()
{
    return _descriptors.count() > 0 && (!_window || !windowVisible());
}

adt::SharedPtr<TaskDescriptor> TaskListener::registerTask(core::TaskType type, const adt::SharedPtr<core::Task>& task,
                                                          unsigned delayMs)
{
    // The show time wraps with the 32-bit clock; idle() compares it unsigned.
    const uint32_t showTime = static_cast<uint32_t>(adt::Clock()) + delayMs;
    auto descriptor = adt::makeShared<TaskDescriptor>(this, type, task, showTime);
    _descriptors.pushBack(descriptor);
    if (_descriptors.count() == 1)
        _startTime = adt::CurrentDateTime();
    if (_window && windowVisible())
        updateWindowContent();
    if (delayMs == 0) {
        showWindow();
        return descriptor;
    }
    recalcMinShowTime();
    if (canModalActionStart(task) && _modalAction)
        _modalAction->start();
    return descriptor;
}

void TaskListener::recalcMinShowTime()
{
    uint32_t least = std::numeric_limits<uint32_t>::max();
    for (const auto& d : _descriptors)
        if (d->actime() < least)
            least = d->actime();
    _minShowTime = least;
}

void TaskListener::unregisterTask(const adt::SharedPtr<TaskDescriptor>& descriptor)
{
    for (size_t i = _descriptors.count(); i-- > 0;) {
        if (_descriptors[i].get() == descriptor.get()) {
            _descriptors.deleteAt(i);
            break;
        }
    }
    if (_descriptors.count() == 0 || !_window)
        return;
    if (windowVisible())
        updateWindowContent();
    else
        recalcMinShowTime();
}

void TaskListener::idle()
{
    if (_descriptors.count() == 0)
        return;
    if (_window && windowVisible()) {
        updateWindowContent();
        return;
    }
    if (static_cast<uint32_t>(adt::Clock()) < _minShowTime)
        return;
    if (_modalAction)
        _modalAction->run();
    showWindow();
}

bool TaskListener::canModalActionStart(const adt::SharedPtr<core::Task>& task) const
{
    if (_descriptors.count() != 1)
        return false;
    const core::TaskClass c = task->taskClass();
    return c == 1 || c == 7;
}

adt::SharedPtr<core::Task> TaskListener::rootTask() const
{
    ADT_ASSERT(_descriptors.count() > 0);
    return _descriptors[0]->task();
}

namespace {

template <class Pred>
bool anyDescriptor(const adt::Array<adt::SharedPtr<TaskDescriptor>>& list, Pred pred)
{
    for (const auto& d : list)
        if (pred(*d))
            return true;
    return false;
}

} // namespace

bool TaskListener::someTasksRunning() const
{
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.state() == TaskRunning; });
}

bool TaskListener::someTasksError() const
{
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.state() == TaskFailed; });
}

bool TaskListener::someTasksCancelled() const
{
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.state() == TaskCancelled; });
}

bool TaskListener::interruptible() const
{
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.task()->interruptible(); });
}

bool TaskListener::strictCancel() const
{
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.task()->strictCancel(); });
}

bool TaskListener::canAutoContinue() const
{
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.task()->canAutoContinue(); });
}

bool TaskListener::disallowClose() const
{
    if (interruptible() || someTasksError())
        return false;
    return anyDescriptor(_descriptors, [](const TaskDescriptor& d) { return d.task()->disallowClose(); });
}

// --- WWTasks ----------------------------------------------------------------

WWTasks::WWTasks(TaskListener* listener, core::TaskClass rootClass) : _listener(listener)
{
    createDefaultTask(rootClass);
}

WWTasks::~WWTasks()
{
    _arrayTasks.clear();
    _root = nullptr;
}

adt::SharedPtr<core::Task> WWTasks::current() const
{
    ADT_ASSERT_TEXT(_arrayTasks.count() > 0, "_arrayTasks.count() > 0");
    return _arrayTasks[_arrayTasks.count() - 1];
}

adt::SharedPtr<core::Task> WWTasks::makeEnterTask(core::TaskClass taskClass)
{
    const WaitTaskServices& s = waitTaskServices.get();
    switch (taskClass) {
    case 0:
        return adt::makeShared<core::Task>();
    case 1:
    case 11:
    case 12:
    case 13:
        return WaitTaskServices::plainTaskOfClass(_listener, taskClass);
    case 2:
        return s.serverWaitWindowTask(_listener);
    case 3:
    case 4:
    case 5:
        return adt::makeShared<forms::SummaryWaitWindowTask>(_listener);
    case 6:
        return s.reportWaitWindowTask(_listener);
    case 7:
        return s.traceFileTask(_listener);
    case 14:
        return s.schemeWaitWindowTask(_listener);
    case 16:
        return createFileUploadWaitWindowTask(_listener);
    case 17:
        return createExportAssemblyWaitWindowTask(_listener);
    case 18:
        return createSyncAssemblyWaitWindowTask(_listener);
    case 19:
        return createAssemblyPackagingWaitWindowTask(_listener);
    case 20:
        return createApplyAssemblyWaitWindowTask(_listener);
    default:
        return nullptr;
    }
}

adt::SharedPtr<core::Task> WWTasks::enter(unsigned delayMs, core::TaskClass taskClass)
{
    return enter(delayMs, makeEnterTask(taskClass));
}

adt::SharedPtr<core::Task> WWTasks::enter(unsigned delayMs, const adt::SharedPtr<core::Task>& task)
{
    if (!task)
        throwUnknownClass();
    if (current()->isActive())
        task->activate(delayMs);
    _arrayTasks.pushBack(task);
    return task;
}

void WWTasks::leave()
{
    const size_t n = _arrayTasks.count();
    if (n <= 1)
        throw adt::Exception("WWTasks::leave : _arrayTasks.count() <= 1");
    adt::SharedPtr<core::Task> top = _arrayTasks[n - 1];
    top->logLeave(static_cast<int>(n - 1));
    top->deactivate();
    _arrayTasks.deleteAt(n - 1);
}

void WWTasks::leaveAll()
{
    while (_arrayTasks.count() > 1)
        leave();
    adt::SharedPtr<core::Task> root = current();
    root->clear();
    root->deactivate();
}

bool WWTasks::checkRootTask(core::TaskClass taskClass)
{
    if (_arrayTasks.count() != 1)
        return false;
    const adt::SharedPtr<core::Task>& only = _arrayTasks[0];
    if (only->taskClass() == taskClass || only->isActive())
        return false;
    _arrayTasks.clear();
    _root = nullptr;
    createDefaultTask(taskClass);
    return true;
}

bool WWTasks::existCancelledTask() const
{
    return _listener->someTasksCancelled();
}

void WWTasks::createDefaultTask(core::TaskClass taskClass)
{
    adt::SharedPtr<core::Task> task;
    const WaitTaskServices& s = waitTaskServices.get();
    switch (taskClass) {
    case 8:
    case 9:
        task = WaitTaskServices::plainTaskOfClass(_listener, taskClass);
        break;
    case 10:
        task = createReplicationWaitWindowTask(_listener);
        break;
    case 15:
        task = s.printWaitWindowTask(_listener);
        break;
    default:
        task = makeEnterTask(taskClass);
        break;
    }
    if (!task)
        throwUnknownClass();
    _arrayTasks.pushBack(task);
    if (_arrayTasks.count() == 1)
        _root = task;
}

// --- WaitWindowDependencies -------------------------------------------------

WaitWindowDependencies::WaitWindowDependencies() : _tasks(&_listener)
{
    _listener.modalAction(new core::ModalAction(&_listener));
    _listener.owner(this);
}

WaitWindowDependencies::~WaitWindowDependencies()
{
    _listener.freeWindow();
    _tasks.leaveAll();
}

bool WaitWindowDependencies::idleI()
{
    if (_listener.someTasksCancelled()) {
        _enteredLevel = 0;
        throw adt::DetailedException(userCancelText, "");
    }
    if (_enteredLevel == 0 || _tasks.count() == 0)
        return false;
    if (_tasks.current()->isActive())
        return true;
    _enteredLevel = 0;
    throw adt::DetailedException(userCancelText, "");
}

void WaitWindowDependencies::leaveImpl()
{
    if (_tasks.count() >= 2) {
        _tasks.leave();
        _enteredLevel = _tasks.count();
        return;
    }
    _enteredLevel = 0;
    adt::SharedPtr<core::Task> task = _tasks.current();
    task->deactivate();
    task->clear();
    _listener.leaveWindow();
}

bool WaitWindowDependencies::doneOneBeginSync()
{
    adt::SharedPtr<core::Task> task = _tasks.current();
    if (!task->isActive())
        return false;
    task->sync(true);
    _listener.setAsyncFreeWindow(true);
    return true;
}

void WaitWindowDependencies::failBeginSync(const adt::LongString& text)
{
    adt::SharedPtr<core::Task> task = _tasks.current();
    if (!task->isActive())
        return;
    task->reportError(true, text);
    _listener.setAsyncFreeWindow(true);
}

void WaitWindowDependencies::doneOneEndSync()
{
    _enteredLevel = 0;
    _tasks.current()->clear();
}

void WaitWindowDependencies::doneManyEndSync()
{
    _tasks.leave();
    _enteredLevel = _tasks.count();
}

core::AsyncBool WaitWindowDependencies::leaveTask(core::TaskClass taskClass)
{
    if (_listener.stateConfirmWindow())
        return core::AsyncNotYet;
    if (_tasks.count() == 0)
        return core::AsyncYes;
    if (_tasks.current()->taskClass() != taskClass)
        return core::AsyncNo;
    if (_listener.window() && _listener.hasSyncWaitWindow(false)) {
        ADT_ASSERT_TEXT(_tasks.count() > 1, "cnt > 1");
        if (!_listener.doneSyncWaitWindow())
            return core::AsyncNotYet;
        _listener.finishSyncWaitWindow();
        _tasks.leave();
        _enteredLevel = _tasks.count();
        return core::AsyncYes;
    }
    if (_listener.window() && _listener.hasSyncWaitWindow(true)) {
        ADT_ASSERT_TEXT(_tasks.count() == 1, "cnt == 1");
        if (_listener.syncModalResultWindow() == 0)
            return core::AsyncNotYet;
        _listener.finishSyncWaitWindow();
        doneOneEndSync();
        _listener.freeWindow();
        return core::AsyncYes;
    }
    leaveImpl();
    return core::AsyncYes;
}

core::AsyncBool WaitWindowDependencies::doneTask(core::TaskClass taskClass)
{
    if (_listener.stateConfirmWindow())
        return core::AsyncNotYet;
    if (_tasks.count() == 0)
        return core::AsyncYes;
    if (_tasks.current()->taskClass() != taskClass)
        return core::AsyncNo;
    if (_listener.window() && _listener.hasSyncWaitWindow(false)) {
        if (!_listener.doneSyncWaitWindow())
            return core::AsyncNotYet;
        _listener.finishSyncWaitWindow();
    } else if (_listener.window() && _listener.hasSyncWaitWindow(true)) {
        if (_listener.syncModalResultWindow() == 0)
            return core::AsyncNotYet;
        _listener.finishSyncWaitWindow();
        if (_tasks.count() < 2) {
            doneOneEndSync();
            _listener.freeWindow();
        }
        return core::AsyncYes;
    }
    if (_tasks.count() < 2) {
        const bool wasActive = _tasks.current()->isActive();
        doneOneBeginSync();
        if (wasActive)
            return core::AsyncNotYet;
        doneOneEndSync();
        return core::AsyncYes;
    }
    _tasks.leave();
    _enteredLevel = _tasks.count();
    return core::AsyncYes;
}

} // namespace gui

namespace forms {

bool SummaryWaitWindowTask::idle()
{
    if (descriptor())
        listener()->idle();
    return false;
}

void SummaryWaitWindowTask::cancel()
{
    clear();
    deactivate();
}

} // namespace forms
