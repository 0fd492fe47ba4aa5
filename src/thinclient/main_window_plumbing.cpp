// The main window's plumbing: its cursor with the automatic wait cursor, the
// loader of mobile mode, the instant-message timer, the viewport listeners
// and overlays, and its own drawing, layout and resizing.
#include <algorithm>
#include <memory>

#include "thinclient/core/modal_action.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/loader.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/notify_window.h"

int last_fl_pixel_width = 0;

namespace {

// How long a script or a modal action may keep the user waiting before the
// cursor, and in mobile mode the loader, say so.
constexpr uint32_t WAIT_CURSOR_DELAY_MS = 300;
constexpr uint32_t LOADER_DELAY_MS = 200;
constexpr double IM_TIMER_SECONDS = 0.5;
// Modal windows keep at least this much of themselves inside the window.
constexpr int KEEP_IN_MARGIN = 20;
constexpr int KEEP_IN_FAR_MARGIN = 40;
constexpr Fl_Color LAYOUT_LINE_COLOR = 88;
constexpr Fl_Color DROP_TARGET_COLOR = 216;

// The top modal action keeps the user waiting: started, and either modal for
// the user interface or started longer ago than the delay.
bool modalActionWaits(uint32_t delay)
{
    if (core::modalActionStack.actions.count() == 0)
        return false;
    const core::ModalAction* top = core::modalActionStack.actions[core::modalActionStack.actions.count() - 1].get();
    if (!top || top->state != core::ModalAction::Started)
        return false;
    return (top->flags & core::ModalAction::guiModal) != 0 || core::frameTick - top->started > delay;
}

bool outsideBand(int v, int low, int high)
{
    return v < low || v >= high;
}

} // namespace

Fl_Cursor MainWindow::effectiveCursor() const
{
    if (_scriptBusy && core::frameTick - _scriptBusySince > WAIT_CURSOR_DELAY_MS)
        return FL_CURSOR_WAIT;
    if (modalActionWaits(WAIT_CURSOR_DELAY_MS))
        return FL_CURSOR_WAIT;
    return _requestedCursor;
}

void MainWindow::cursor(Fl_Cursor c)
{
    _requestedCursor = c;
    updateCursor();
}

void MainWindow::updateCursor()
{
    const Fl_Cursor c = effectiveCursor();
    if (c == _shownCursor && fl_pixel_width == last_fl_pixel_width)
        return;
    Fl_Window::cursor(c);
    _shownCursor = c;
    last_fl_pixel_width = fl_pixel_width;
}

MainWindow::TempWaitCursor::TempWaitCursor() : _saved(mainWindow ? mainWindow->currentCursor() : FL_CURSOR_ARROW)
{
    if (mainWindow)
        mainWindow->cursor(FL_CURSOR_WAIT);
}

MainWindow::TempWaitCursor::~TempWaitCursor()
{
    if (mainWindow)
        mainWindow->cursor(_saved);
}

void MainWindow::updateLoader()
{
    if (!fl_mobile)
        return;
    bool show = false;
    if (!gui::modal_window())
        show = (_scriptBusy && core::frameTick - _scriptBusySince > LOADER_DELAY_MS) ||
               modalActionWaits(LOADER_DELAY_MS);
    _loaderShown = show;
    if (show)
        gui::startMainLoader();
    else
        gui::stopMainLoader();
}

void MainWindow::startImTimer()
{
    if (_imTimerStarted)
        return;
    _imTimerStarted = true;
    Fl::add_timeout(IM_TIMER_SECONDS, imTimerTimeout, this);
}

void MainWindow::imTimerTimeout(void* data)
{
    if (!mainWindow || mainWindow.get() != data)
        return;
    Fl::add_timeout(IM_TIMER_SECONDS, imTimerTimeout, data);
    notify::NotifyView::instance().check();
    if (!serverConnection)
        return;
    // The message goes even when its bytes do not read.
    const std::unique_ptr<ImMessage> message(serverConnection->getImMessage());
    if (message)
        notify::NotifyView::instance().checkNotificationMessage(message.get());
}

void MainWindow::registerViewportSizeListener(gui::ViewportSizeListener* listener)
{
    for (gui::ViewportSizeListener* known : _viewportListeners)
        if (known == listener)
            return;
    _viewportListeners.pushBack(listener);
}

void MainWindow::unregisterViewportSizeListener(gui::ViewportSizeListener* listener)
{
    for (size_t i = 0; i < _viewportListeners.count(); ++i)
        if (_viewportListeners[i] == listener) {
            _viewportListeners.deleteAt(i);
            return;
        }
}

void MainWindow::registerOverFrame(adt::SharedPtr<gui::OverFrame> frame)
{
    if (mainWindow && mainWindow->_overFrameHost)
        mainWindow->_overFrameHost->registerOverFrame(frame);
}

void MainWindow::removeMessageBoxCallback(core::Signal& signal)
{
    if (auto* box = dynamic_cast<Fl_Widget*>(signal.sender))
        Fl::delete_widget(box);
}

int MainWindow::delegateScrollHandle(int event)
{
    return _layer.topHandle(event) ? 1 : 0;
}

bool MainWindow::handleWindowKeys(int event)
{
    if (event != FL_KEYDOWN)
        return false;
    if (gui::is_modifier_key(true, true, true) && (Fl::event_key() == 'i' || Fl::event_key() == 'I')) {
        gui::globalDrawLayoutLines = !gui::globalDrawLayoutLines;
        gui::damage_viewport();
        return true;
    }
    // Ctrl+F12: the active tab's data model inspector, for an administrator.
    if (gui::is_modifier_key(false, false, true) && Fl::event_key() == FL_F + 12 &&
        core::userUiSettings.userInterface == 1) {
        showDatamodelInspector();
        return true;
    }
    return false;
}

void MainWindow::draw()
{
    Fl_Window::draw();
    _layer.paint();
    if (_statusBar.visible())
        _statusBar.paint();
    if (_overFrameHost)
        _overFrameHost->draw();
    if (gui::globalDrawLayoutLines) {
        fl_color(LAYOUT_LINE_COLOR);
        fl_rect(_layer.x(), _layer.y(), _layer.w(), _layer.h());
        const int mx = Fl::event_x(), my = Fl::event_y();
        fl_line(mx - 10, my, mx + 10, my);
        fl_line(mx, my - 10, mx, my + 10);
    }
    // A running GUI test's click markers go over everything.
    drawTestCurrentClickPoint();
}

void MainWindow::layout()
{
    Fl_Window::layout();
    const bool sizeChanged = _layoutSize[0] != w() || _layoutSize[1] != h();
    _layoutSize[0] = w();
    _layoutSize[1] = h();
    _layer.updateScrolls(sizeChanged);
    if (sizeChanged)
        if (Fl_Widget* focus = Fl::focus()) {
            gui::ScrollRect r;
            r.x = focus->x();
            r.y = focus->y();
            r.w = focus->w();
            r.h = focus->h();
            gui::scrollRectToMakeItVisible(*focus, r);
        }
}

void MainWindow::resize(int X, int Y, int W, int H)
{
    const bool sizeChanged = W != w() || H != h();
    Fl_Window::resize(X, Y, W, H);
    if (!sizeChanged)
        return;
    // Windows that close themselves when the application changes go first.
    while (gui::Window* top = gui::modal_window()) {
        if (!dynamic_cast<gui::AutoClosableWindow*>(top))
            break;
        top->modalResult(gui::ModalResult::Cancel);
        if (gui::modal_window() == top)
            break;
    }
    // Dialogs that fell out of the shrunken window come back inside it.
    if (gui::Window* top = gui::modal_window()) {
        adt::Array<gui::Window*> modals;
        top->getModals(modals);
        for (gui::Window* window : modals) {
            if (window->_windowFlags & gui::Window::KeepInside)
                continue;
            const int left = window->x(), right = left + window->w();
            const int upper = window->y(), lower = upper + window->h();
            const bool outsideX = outsideBand(left, X + KEEP_IN_MARGIN, W - KEEP_IN_FAR_MARGIN) &&
                                  outsideBand(right, X + KEEP_IN_MARGIN, W - KEEP_IN_FAR_MARGIN);
            const bool outsideY = outsideBand(upper, Y + KEEP_IN_MARGIN, H - KEEP_IN_FAR_MARGIN) &&
                                  outsideBand(lower, Y + KEEP_IN_MARGIN, H - KEEP_IN_FAR_MARGIN);
            if (!outsideX && !outsideY)
                continue;
            int nx = left, ny = upper;
            if (left > W - KEEP_IN_FAR_MARGIN)
                nx = std::max(0, W - window->w());
            if (upper > H - KEEP_IN_FAR_MARGIN)
                ny = std::max(0, H - window->h());
            window->resize(nx, ny, window->w(), window->h());
        }
    }
    placeLayerAndStatusBar();
    for (gui::ViewportSizeListener* listener : _viewportListeners)
        listener->viewportSizeChanged();
    _lastSize[0] = W;
    _lastSize[1] = H;
}

void MainWindow::placeLayerAndStatusBar()
{
    const int barH = _statusBar.visible() ? _statusBar.h() : 0;
    const int contentH = h() - barH;
    int displayW = 0, displayH = 0;
    gui::getCurrentDisplaySize(displayW, displayH);
    if (displayH < displayW) {
        _layer.largestLandscapeW = std::max(_layer.largestLandscapeW, w());
        _layer.largestLandscapeH = std::max(_layer.largestLandscapeH, contentH);
    } else {
        _layer.largestPortraitW = std::max(_layer.largestPortraitW, w());
        _layer.largestPortraitH = std::max(_layer.largestPortraitH, contentH);
    }
    // Children of a window stand in the window's own coordinates.
    _layer.resize(0, 0, w(), contentH);
    _statusBar.resize(0, contentH, w(), _statusBar.h());
    relayout();
}
