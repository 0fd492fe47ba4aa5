// The wait window, its task grid and the listener's window operations.
#include "thinclient/syswin/wait_window.h"

#include <cmath>

#include "adt/adt_assert.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/syswin/alerts.h"

namespace gui {

namespace {

void alignWidget(Fl_Widget& w, unsigned align, int rank)
{
    w.clear_flag(waMask);
    w.set_flag(align & waMask);
    w.layoutLeft = w.layoutTop = w.layoutRight = w.layoutBottom = int16_t(rank);
}

int visibleHeight(const Fl_Widget& w)
{
    return w.visible() ? w.h() : 0;
}

constexpr double RedrawPeriod = 0.05;
constexpr int ModalResultClosed = 8;

} // namespace

adt::LongString elapsedText(adt::DateTime from, adt::DateTime to)
{
    long long seconds = std::llround((to - from) * 86400.0);
    if (seconds < 0)
        seconds = 0;
    const long long hours = seconds / 3600;
    const int minutes = int(seconds / 60 % 60);
    const int secs = int(seconds % 60);
    adt::StringBuffer out;
    char buf[32];
    if (hours > 0) {
        std::snprintf(buf, sizeof buf, "%lldч. ", hours);
        out.Append(buf);
    }
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
    out.Append(buf);
    return adt::LongString(out.c_str());
}

// --- Listener: its window ---------------------------------------------------

bool TaskListener::windowVisible() const
{
    return _window && _window->visible();
}

void TaskListener::updateWindowContent()
{
    _window->updateWindow(false);
}

void TaskListener::freeWindowObject()
{
    if (!_window)
        return;
    WaitWindow* w = _window;
    _window = nullptr;
    w->stopDrawTimer();
    w->detachListener();
    if (w->visible())
        w->hide();
    // Out of its parent, so that a parent going first does not take it along.
    if (Fl_Group* parent = w->parent())
        parent->remove(*w);
    // Deferred: the window may be freed from inside one of its own callbacks.
    Fl::delete_widget(w);
}

bool TaskListener::showWindow()
{
    WaitWindow* w = window(false);
    if (!w->visible())
        w->execute();
    w->updateWindow(true);
    return w->visible();
}

WaitWindow* TaskListener::window(bool update)
{
    if (!_window) {
        _window = new WaitWindow(this);
        if (update)
            _window->updateWindow(true);
    }
    return _window;
}

void TaskListener::freeWindow()
{
    if (_modalAction)
        _modalAction->dispose();
    freeWindowObject();
}

void TaskListener::leaveWindow()
{
    if (!_window)
        return;
    if (_window->visible())
        _window->hide();
    _window->freeResources();
    _window->modalResult(ModalResult::Cancel);
}

void TaskListener::syncTask(bool keepWaiting, const adt::LongString& text, bool cancelled, bool failed)
{
    showWindow();
    const bool wasVisible = _window && _window->visible();
    if (!_window)
        window(true);
    if (!wasVisible)
        _window->execute();
    _window->beginSync(text, cancelled, failed);
    // Close on completion may have freed the window.
    if (!keepWaiting && _window)
        _window->finishSync();
}

void TaskListener::clearLog()
{
    window(true)->clearLog();
    idle();
}

void TaskListener::appendLogLine(const char* line)
{
    window(true)->appendLogLine(line);
    idle();
}

bool TaskListener::stateConfirmWindow() const
{
    return _window && _window->inStateConfirmWnd();
}

bool TaskListener::hasSyncWaitWindow(bool anyCount) const
{
    return _window && _window->isSyncWait(anyCount);
}

bool TaskListener::doneSyncWaitWindow() const
{
    return _window && _window->isSyncEnd();
}

int TaskListener::syncModalResultWindow() const
{
    return _window ? _window->syncModalResult() : 1;
}

void TaskListener::finishSyncWaitWindow()
{
    if (_window)
        _window->finishSync();
}

void TaskListener::setAsyncFreeWindow(bool on)
{
    if (_window)
        _window->asyncFreeWnd(on);
}

bool TaskListener::startIdleDrawWindow(bool force)
{
    return _window && _window->runIdleDraw(force);
}

bool TaskListener::stopIdleDrawWindow()
{
    return _window && _window->runningIdleDraw();
}

// --- WaitWindow -------------------------------------------------------------

WaitWindow::WaitWindow(TaskListener* listener)
    : Window(adt::LongString(""), 0x23C),
      _timeLabel("", ws120x20),
      _statusLabel("", ws120x20),
      _buttonRow(nullptr, ws320x240),
      _buttonGroup(nullptr, ws320x240),
      _innerSpacer1(10),
      _innerSpacer2(10),
      _spacer1(int(SpacerBase * 0.15)),
      _spacer2(int(SpacerBase * 0.75)),
      _spacer3(SpacerBase / 2),
      _closeButton("Закрыть", 0),
      _cancelButton("Отмена", 0),
      _toggleButton(".....", 0),
      _autoCloseBox("Закрыть при завершении"),
      _taskGrid(listener),
      _listener(listener)
{
    ADT_ASSERT_TEXT(_listener != nullptr, "_listener");
    inset_x = inset_y = 3;
    _logMemo.type(12);
    _logMemo.size(_logMemo.w(), 0);
    alignWidget(_logMemo, waClient, 0);
    alignWidget(_toggleButton, waBottom, 0);
    _toggleButton.size(_toggleButton.w(), 15);
    _toggleButton.callback(toggleCallback);
    _toggleButton.hide();

    alignWidget(_closeButton, waRight, 1);
    alignWidget(_innerSpacer1, waRight, 2);
    alignWidget(_cancelButton, waRight, 3);
    alignWidget(_innerSpacer2, waRight, 4);
    alignWidget(_autoCloseBox, waRight, 5);
    _buttonGroup << _closeButton << _innerSpacer1 << _cancelButton << _innerSpacer2 << _autoCloseBox;
    alignWidget(_buttonGroup, waRight, 0);
    _buttonGroup.size(_closeButton.w() + _innerSpacer1.w() + _cancelButton.w() + _innerSpacer2.w() + _autoCloseBox.w(),
                      ButtonRowHeight);
    _buttonRow << _buttonGroup;
    _buttonRow.size(_buttonRow.w(), ButtonRowHeight);

    alignWidget(_spacer1, waTop, 1);
    alignWidget(_buttonRow, waTop, 2);
    alignWidget(_spacer2, waTop, 3);
    alignWidget(_taskGrid, waTop, 4);
    alignWidget(_spacer3, waTop, 5);
    setTaskGridSize();
    *this << _spacer1 << _buttonRow << _spacer2 << _taskGrid << _spacer3 << _logMemo << _toggleButton;

    _closeButton.callback(doCloseCallback);
    _cancelButton.callback(doUserCancelCallback);
    Window::closeButton()->callback(doUserCancelWithCloseCallback);
    if (disallowCloseWindow())
        _closeButton.hide();
    updateButtonLog();
    _cancelButton.deactivate();

    _timeLabel.label(_elapsedText.c_str());
    *this << _timeLabel << _statusLabel;
    _timeLabel.position(x() + 70, y() + 58);
    _statusLabel.position(x() + 70, y() + 38);
    initSize();
    Fl::add_timeout(RedrawPeriod, redrawCallback, this);
}

WaitWindow::~WaitWindow()
{
    if (visible())
        globalWaitWindowHidden = true;
    if (_listener)
        _listener->nullWindow();
    stopDrawTimer();
    _buttonGroup.removeAll();
    _buttonRow.removeAll();
    freeConfirmWnd();
}

void WaitWindow::detachListener()
{
    _listener = nullptr;
}

void WaitWindow::initSize()
{
    const int vw = viewport_w(), vh = viewport_h();
    minW = int16_t(BaseWidth);
    maxW = int16_t(2 * vw);
    minH = int16_t(BaseHeight);
    maxH = int16_t(2 * vh);
    int height = BaseHeight;
    if (_toggleButton.visible())
        height += _toggleButton.h() + _spacer3.h();
    size(BaseWidth + 200, height);
}

void WaitWindow::stopDrawTimer()
{
    Fl::remove_timeout(redrawCallback, this);
}

void WaitWindow::redrawCallback(void* data)
{
    auto* w = static_cast<WaitWindow*>(data);
    w->redraw();
    Fl::repeat_timeout(RedrawPeriod, redrawCallback, data);
}

void WaitWindow::execute()
{
    showModal(this, &WaitWindow::cancelCallback);
    setButtonsFocus();
}

bool WaitWindow::disallowCloseWindow() const
{
    if (!_listener || core::userUiSettings.userInterface == 1)
        return false;
    return _listener->disallowClose();
}

void WaitWindow::setTaskGridSize()
{
    const int n = _listener ? int(_listener->tasksDCount()) : 0;
    const int h = n * (_taskGrid.taskHeight() + 1) + 3;
    if (_taskGrid.h() != h)
        _taskGrid.size(_taskGrid.w(), h);
}

int WaitWindow::minSharedHeight()
{
    return client_dh() + _buttonRow.h() + _spacer1.h() + _spacer2.h() + _taskGrid.h();
}

void WaitWindow::resizeHeight(int height)
{
    if (height != h())
        resize(x(), y(), w(), height);
}

void WaitWindow::updateWindow(bool)
{
    if (!_listener)
        return;
    if (_listener->tasksDCount() == 0) {
        title(adt::LongString("Выполняется"));
        _statusLabel.copy_label("Выполняется");
        _cancelButton.hide();
    } else {
        const adt::SharedPtr<core::Task> root = _listener->rootTask();
        const auto& list = _listener->tasks();
        const TaskDescriptor& last = *list[list.count() - 1];
        const char* caption = root->caption().Length() > 0 ? root->caption().c_str() : "Выполняется";
        title(adt::LongString(caption));
        _statusLabel.copy_label(caption);
        const bool disallow = disallowCloseWindow();
        if (root->hideCancelButton() || disallow) {
            _closeButton.hide();
            _cancelButton.hide();
        } else {
            _closeButton.deactivate();
            if (last.state() == TaskCancelled)
                _cancelButton.deactivate();
            else
                _cancelButton.activate();
            _closeButton.show();
            _cancelButton.show();
        }
        if (_listener->canAutoContinue() && last.state() != TaskCancelled)
            _autoCloseBox.show();
        else
            _autoCloseBox.hide();
    }
    _taskGrid.updateGrid();
    setTaskGridSize();
    int height = client_dh() + _buttonRow.h() + _spacer1.h() + _spacer2.h() + _taskGrid.h();
    if (_toggleButton.visible())
        height += _toggleButton.h() + _spacer3.h();
    if (_logMemo.h() > 0 && height < h())
        height = h();
    resizeHeight(height);
}

bool WaitWindow::isSyncWait(bool anyCount) const
{
    if (_syncState != 1 && _syncState != 2)
        return false;
    return anyCount || (_listener && _listener->tasksDCount() >= 2);
}

void WaitWindow::beginSync(const adt::LongString& text, bool cancelled, bool failed)
{
    _syncState = 1;
    const size_t count = _listener ? _listener->tasksDCount() : 0;
    if (failed) {
        _errorText = text;
        _statusLabel.labelfont(labelfont() | 5);
        _statusLabel.labelsize(labelsize());
        _statusLabel.labelcolor(88);
        _statusLabel.copy_label("Ошибка");
        _resultIcon = 3;
        _closeButton.copy_label("Закрыть");
        int mw = 0, mh = 0;
        fl_font(_statusLabel.labelfont(), _statusLabel.labelsize());
        fl_measure("Ошибка", mw, mh);
        _statusLabel.size(mw + 4, _statusLabel.h());
    } else if (cancelled) {
        _statusLabel.copy_label("Прервано");
        _resultIcon = 1;
        _closeButton.copy_label("Закрыть");
        _cancelButton.hide();
        _autoCloseBox.hide();
    } else if (_autoCloseBox.value()) {
        ADT_ASSERT_TEXT(!_asyncFreeWnd, "!_asyncFreeWnd");
        freeResources();
        modalResult(ModalResultClosed);
        if (_listener)
            _listener->freeWindow();
        return;
    } else if (count >= 2) {
        _statusLabel.copy_label("Ожидание");
        _resultIcon = 4;
        _closeButton.copy_label("Продолжить");
    } else {
        _statusLabel.labelfont(labelfont());
        _statusLabel.labelcolor(labelcolor());
        const adt::LongString* result = count == 1 ? &_listener->tasks()[0]->task()->resultText() : nullptr;
        _statusLabel.copy_label(result && result->Length() > 0 ? result->c_str() : "Завершено успешно");
        _resultIcon = 0;
        _closeButton.copy_label("Закрыть");
        _autoCloseBox.hide();
    }
    if (!disallowCloseWindow()) {
        _closeButton.show();
        _closeButton.activate();
        Fl::focus(&_closeButton);
    }
    _cancelButton.deactivate();
    _cancelButton.hide();
}

void WaitWindow::endSync()
{
    _syncState = 2;
    _statusLabel.labelfont(labelfont());
    _statusLabel.labelcolor(labelcolor());
}

bool WaitWindow::inStateConfirmWnd() const
{
    return _confirmWnd && _confirmWnd->visible();
}

void WaitWindow::freeConfirmWnd()
{
    delete _confirmWnd;
    _confirmWnd = nullptr;
}

bool WaitWindow::runIdleDraw(bool force)
{
    const uint32_t now = static_cast<uint32_t>(adt::Clock());
    if (!force && static_cast<int32_t>(now - _lastIdleDraw) < IdleDrawInterval)
        return false;
    _idleDrawRunning = true;
    _lastIdleDraw = now;
    return true;
}

bool WaitWindow::runningIdleDraw()
{
    const bool was = _idleDrawRunning;
    _idleDrawRunning = false;
    return was;
}

void WaitWindow::freeResources()
{
    _syncState = 0;
    freeConfirmWnd();
    if (_listener && _listener->owner())
        _listener->owner()->freeTasks();
    _logShown = false;
    _logText.Clear();
    _logPending = false;
    _logMemo.value("");
    _logMemo.size(_logMemo.w(), 0);
    resizeHeight(minSharedHeight() + visibleHeight(_toggleButton) + _spacer3.h());
    updateButtonLog();
}

void WaitWindow::leave()
{
    freeResources();
    modalResult(ModalResult::Cancel);
}

void WaitWindow::clearLog()
{
    _logText.Clear();
    _logPending = false;
    _logMemo.value("");
}

void WaitWindow::appendLogLine(const char* line)
{
    if (_logText.Length() > 0)
        _logText.Append("\n");
    _logText.Append(line ? line : "");
    if (!_logPending) {
        _logPending = true;
        _logMemo.value("");
        _logMemo.position(0);
        relayout();
    }
    if (!_toggleButton.visible())
        _toggleButton.show();
    if (!_logShown) {
        toggleLog();
        _logShown = true;
    }
}

void WaitWindow::layout()
{
    if (_logPending) {
        _logMemo.static_value(_logText.c_str(), _logText.Length());
        _logMemo.position(_logText.Length());
        _logPending = false;
    }
    _timeLabel.position(x() + 70, y() + 58);
    _statusLabel.position(x() + 70, y() + 38);
    Window::layout();
    updateButtonLog();
}

void WaitWindow::updateButtonLog()
{
    _toggleButton.label(_logMemo.h() > 0 ? "^^^" : ".....");
}

void WaitWindow::toggleLog()
{
    const int base = minSharedHeight() + _toggleButton.h() + _spacer3.h();
    if (_logMemo.h() > 0) {
        _logMemo.size(_logMemo.w(), 0);
        resizeHeight(base);
    } else {
        if (_logText.Length() > 0)
            _logMemo.size(_logMemo.w(), 1);
        resizeHeight(base + LogHeight);
    }
    relayout();
    updateButtonLog();
}

void WaitWindow::toggleCallback(Fl_Widget*, void*)
{
    if (WaitWindow* w = modalWaitWindow())
        w->toggleLog();
}

void WaitWindow::setButtonsFocus()
{
    if (_cancelButton.visible() && _cancelButton.active())
        Fl::focus(&_cancelButton);
    else if (_closeButton.visible() && _closeButton.active())
        Fl::focus(&_closeButton);
    else if (Fl::focus() != this)
        Fl::focus(this);
}

bool WaitWindow::failRect(int X, int Y) const
{
    return X >= _statusLabel.x() && X <= _statusLabel.x() + _statusLabel.w() && Y >= _statusLabel.y() &&
           Y <= _statusLabel.y() + _statusLabel.h();
}

WaitWindow* WaitWindow::modalWaitWindow()
{
    return dynamic_cast<WaitWindow*>(modal_window());
}

void WaitWindow::doClose()
{
    if (_listener && core::userUiSettings.userInterface != 1 && _listener->disallowClose())
        return;
    if (isSyncWait(false)) {
        endSync();
        return;
    }
    freeResources();
    const bool deferred = _asyncFreeWnd;
    TaskListener* listener = _listener;
    modalResult(ModalResultClosed);
    if (!deferred && listener)
        listener->freeWindow();
}

void WaitWindow::doCloseCallback(Fl_Widget*, void*)
{
    if (WaitWindow* w = modalWaitWindow())
        w->doClose();
}

void WaitWindow::doUserCancel(bool closeAfter)
{
    if (isSyncWait(false)) {
        endSync();
        return;
    }
    if (_listener && _listener->someTasksRunning()) {
        _closeAfterCancel = closeAfter;
        createConfirmWnd();
    } else {
        modalResult(ModalResult::Cancel);
    }
}

void WaitWindow::doUserCancelCallback(Fl_Widget*, void*)
{
    if (WaitWindow* w = modalWaitWindow())
        w->doUserCancel(false);
}

void WaitWindow::doUserCancelWithCloseCallback(Fl_Widget*, void*)
{
    WaitWindow* w = modalWaitWindow();
    if (!w)
        return;
    if (w->_listener && w->_listener->someTasksRunning() && w->disallowCloseWindow()) {
        warning_dialog("Операция остановки задачи запрещена.", nullptr);
        return;
    }
    w->doUserCancel(true);
}

void WaitWindow::cancelCallback(core::Signal& signal)
{
    if (signal.intData != ModalResult::Cancel)
        return;
    auto* w = static_cast<WaitWindow*>(signal.receiver);
    if (w->isSyncWait(false)) {
        w->endSync();
        return;
    }
    w->freeResources();
    w->modalResult(ModalResult::Cancel);
    if (!w->_asyncFreeWnd && w->_listener)
        w->_listener->freeWindow();
}

void WaitWindow::createConfirmWnd()
{
    ADT_ASSERT_TEXT(_confirmWnd == nullptr, "_confirmWnd == nullptr");
    if (!_listener || _listener->tasksDCount() == 0)
        return;
    _confirmWnd = createMessageBox(label() ? label() : "", "Прервать выполнение текущей операции", 0x124, false);
    _confirmWnd->showModal(this, &WaitWindow::confirmWndCallback);
}

void WaitWindow::confirmWndCallback(core::Signal& signal)
{
    static_cast<WaitWindow*>(signal.receiver)->onConfirm(signal.intData);
}

void WaitWindow::onConfirm(int result)
{
    if (result == ModalResult::OK && _listener) {
        // Each cancel may take its task out of the list: re-read it every step.
        for (size_t i = _listener->tasksDCount(); i-- > 0;) {
            if (i >= _listener->tasksDCount())
                continue;
            adt::SharedPtr<core::Task> task = _listener->tasks()[i]->task();
            task->cancel();
        }
        freeConfirmWnd();
        if (_listener->tasksDCount() == 0 || _closeAfterCancel) {
            freeResources();
            modalResult(ModalResult::Cancel);
        } else {
            setButtonsFocus();
        }
        return;
    }
    freeConfirmWnd();
    setButtonsFocus();
}

void WaitWindow::draw()
{
    Window::draw();
    const bool running = _listener && _listener->someTasksRunning();
    if (running && _syncState == 0) {
        const adt::DateTime now = adt::CurrentDateTime();
        const double dayMs = now * 86400000.0;
        const double ms = std::fmod(dayMs, 1000.0);
        const double a = ms / 1000.0 * 360.0 * M_PI / 180.0;
        fl_color(65, 211, 247);
        fl_pie(x() + 40 + int(12.5 * std::sin(a)), y() + 55, int(std::fabs(std::cos(a)) * 3 + 5), 10, 10, 360);
    } else if (_resultIcon == 1 || _resultIcon == 3 || _resultIcon == 4) {
        draw_icon(core::IconType(_resultIcon), x() + 19, y() + 34, 48, 48, false);
    } else {
        draw_image(604, 3, x() + 19, y() + 34, false);
    }
    if (_listener && _listener->tasksDCount() > 0 && running) {
        _elapsedText = elapsedText(_listener->ctime(), adt::CurrentDateTime());
        _timeLabel.copy_label(_elapsedText.c_str());
    }
}

int WaitWindow::handle(int event)
{
    const bool failed = _listener && _listener->someTasksError();
    switch (event) {
    case FL_KEYDOWN:
    case FL_SHORTCUT: {
        const int key = Fl::event_key();
        if ((key == FL_Enter || key == FL_KP_Enter) && is_modifier_key(false, false, false)) {
            if (Fl::focus() == &_closeButton && !disallowCloseWindow()) {
                modalResult(ModalResultClosed);
                return 1;
            }
            if (Fl::focus() == &_cancelButton) {
                doUserCancel(false);
                return 1;
            }
        } else if (key == FL_Escape) {
            if (Fl::focus() == &_cancelButton) {
                doUserCancel(false);
                return 1;
            }
            if (Fl::focus() == &_closeButton && !disallowCloseWindow()) {
                doClose();
                return 1;
            }
        }
        break;
    }
    case FL_PUSH:
        if (failed && Fl::event_button() == FL_LEFT_MOUSE && failRect(Fl::event_x(), Fl::event_y())) {
            error_dialog(_errorText.c_str(), nullptr, false);
            return 1;
        }
        break;
    case FL_SHOW:
        globalWaitWindowHidden = false;
        [[fallthrough]];
    case FL_MOVE:
        if (failed && failRect(Fl::event_x(), Fl::event_y())) {
            cursor(Fl_Cursor(31));
            return event == FL_SHOW ? Window::handle(event) : 1;
        }
        break;
    case FL_HIDE:
        globalWaitWindowHidden = true;
        if (failed && failRect(Fl::event_x(), Fl::event_y()))
            cursor(FL_CURSOR_DEFAULT);
        break;
    default:
        break;
    }
    return Window::handle(event);
}

// --- TaskGrid ---------------------------------------------------------------

TaskGrid::TaskGrid(TaskListener* listener) : Grid(nullptr, false), _listener(listener)
{
    _column = addColumn();
    _column->rangable(true);
    _column->rangingWidth(1);
    currentColumn(0);
    options(NoHeader);
    relayout();
    const size_t n = _listener->tasksDCount();
    rowCount(int(n));
    _rowCache.setCount(n);
    for (size_t i = 0; i < n; ++i) {
        const adt::SharedPtr<core::Task>& t = _listener->tasks()[i]->task();
        _rowCache[i].text = t->text();
        _rowCache[i].instruction = t->instruction();
    }
}

TaskGrid::~TaskGrid() = default;

int TaskGrid::handle(int event)
{
    return Fl_Group::handle(event);
}

int TaskGrid::taskHeight()
{
    fl_font(labelfont(), labelsize());
    const int twoLines = 2 * fl_height() + 10;
    return twoLines > 32 ? twoLines : 32;
}

int TaskGrid::rowHeight(int)
{
    return taskHeight();
}

void TaskGrid::updateGrid()
{
    const size_t n = _listener->tasksDCount();
    for (size_t i = 0; i < n; ++i) {
        if (_rowCache.count() < i + 1)
            _rowCache.pushBack(DisplayStoppedParams());
        const adt::SharedPtr<core::Task>& t = _listener->tasks()[i]->task();
        _rowCache[i].text = t->text();
        _rowCache[i].instruction = t->instruction();
    }
    rowCount(int(n));
}

void TaskGrid::drawRowCells(DrawInfo& info, int from, int to)
{
    int cx = info.x;
    for (int c = from; c <= to && c < columnCount(); ++c) {
        adt::SharedPtr<GridColumn>& col = column(c);
        fl_font(labelfont(), labelsize());
        drawDataCell(col, cellFlags(), c, info.row, cx, info.y, col->width(), info.h);
        if (info.row != rowCount() - 1) {
            fl_color(222, 222, 222);
            fl_line(cx, info.y + info.h, cx + col->width(), info.y + info.h);
        }
        cx += col->width() + 1;
    }
}

void TaskGrid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int row, int X, int Y, int W, int H)
{
    adt::SharedPtr<TaskDescriptor> descriptor;
    int icon = 22;
    if (row >= 0 && size_t(row) < _listener->tasksDCount()) {
        descriptor = _listener->tasks()[size_t(row)];
        const core::Task& task = *descriptor->task();
        icon = task.icon();
        bool fill = true;
        switch (descriptor->state()) {
        case TaskRunning:
            fill = task.progress() != 0;
            fl_color(255, 252, 248);
            break;
        case TaskFinished:
            fl_color(223, 239, 223);
            break;
        case TaskCancelled:
            fl_color(255, 255, 223);
            break;
        case TaskFailed:
            fl_color(255, 223, 223);
            break;
        default:
            fill = false;
            break;
        }
        if (fill)
            fl_rectf(X, Y, W, H);
    }
    drawProgress(row, X, Y, W, H, descriptor);
    draw_image(icon, 2, X + 2, Y + 2 + (H - 36) / 2, false);

    const int tx = X + 36, ty = Y + 2, tw = W - 38, th = H - 4;
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    DisplayStoppedParams shown;
    const bool hasEntry = row >= 0 && size_t(row) < _rowCache.count();
    if (descriptor && !isStoppedTask(descriptor->state())) {
        shown.text = descriptor->task()->text();
        shown.instruction = descriptor->task()->instruction();
        shown.time = elapsedText(descriptor->stime(), adt::CurrentDateTime());
        if (hasEntry) {
            DisplayStoppedParams& e = _rowCache[size_t(row)];
            e.text = shown.text;
            e.instruction = shown.instruction;
            e.time = shown.time;
        }
    } else if (hasEntry) {
        shown = _rowCache[size_t(row)];
    }
    if (shown.instruction.Length() > 0) {
        fl_font(labelfont() | 1, labelsize());
        fl_draw(shown.instruction.c_str(), tx, ty, tw, th, Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT));
        fl_font(labelfont(), labelsize());
        fl_draw(shown.text.c_str(), tx, ty, tw, th, Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM | FL_ALIGN_LEFT));
    } else {
        fl_draw(shown.text.c_str(), tx, ty, tw, th, Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT));
    }
    fl_draw(shown.time.c_str(), tx, ty, tw, th, Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT));
}

void TaskGrid::drawProgress(int row, int X, int Y, int W, int H, const adt::SharedPtr<TaskDescriptor>& descriptor)
{
    if (!descriptor || !descriptor->task())
        return;
    const TaskState state = descriptor->state();
    double fraction = descriptor->task()->progress();
    const bool keeps = state == TaskCancelled || state == TaskFailed;
    if (row >= 0 && size_t(row) < _rowCache.count()) {
        if (keeps)
            fraction = _rowCache[size_t(row)].progress;
        else
            _rowCache[size_t(row)].progress = fraction;
    } else if (keeps) {
        fraction = 0;
    }
    if (fraction < 0)
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    const int barWidth = int(W * fraction);
    struct Colours {
        unsigned char r, g, b, dr, dg, db;
    };
    static constexpr Colours byState[] = {
        {255, 255, 255, 117, 34, 0},
        {209, 255, 209, 9, 0, 9},
        {255, 255, 146, 0, 0, 5},
        {255, 183, 183, 0, 6, 6},
    };
    const Colours c = state >= 0 && state <= 3 ? byState[state] : Colours{0, 0, 0, 0, 0, 0};
    draw_progress_bar_bg(X, Y, barWidth, H + 1, c.r, c.g, c.b, c.dr, c.dg, c.db);
    fl_color(185, 185, 185);
    fl_line(X + barWidth, Y, X + barWidth, Y + H + 1);
}

void draw_progress_bar_bg(int x, int y, int w, int h, unsigned char r, unsigned char g, unsigned char b,
                          unsigned char dr, unsigned char dg, unsigned char db)
{
    const int right = x + w - 1;
    fl_color(r, g, b);
    fl_line(x, y, right, y);
    for (int i = 1; i <= h - 2; ++i) {
        auto step = [&](unsigned char top, unsigned char d) {
            return uchar(int(std::nearbyint(top - double(d) * i / h)));
        };
        fl_color(step(r, dr), step(g, dg), step(b, db));
        fl_line(x, y + i, right, y + i);
    }
    fl_color(uchar(r - dr), uchar(g - dg), uchar(b - db));
    const int last = h >= 3 ? y + h - 1 : y + 1;
    fl_line(x, last, right, last);
}

} // namespace gui
