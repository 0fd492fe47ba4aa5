#include "thinclient/main_window.h"

#include <cstdio>
#include <string>

#include "adt/adt_log.h"
#include "common/session_data.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/forms/form_dialog.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/login_screen_services.h"
#include "thinclient/about.h"
#include "thinclient/syswin/login_panel.h"
#include "thinclient/syswin/login_window.h"
#include "thinclient/tools/client_update_process.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/help_topic_provider.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/main_window_init.h"
#include "thinclient/script_module.h"
#include "thinclient/syswin/notify_window.h"
#include "client-v6/tools/exchange/exchange_wnd.h"

std::unique_ptr<MainWindow> mainWindow;
bool MainWindow::runRQLmode = false;

namespace {

constexpr uint32_t COLOR_IDLE = 47;
constexpr uint32_t COLOR_LOST = 88;
constexpr int STATUS_BAR_HEIGHT = 20;
// Reconnect attempts after a lost connection are at least this far apart.
constexpr uint32_t RECONNECT_INTERVAL_MS = 2000;

bool connectionRuns()
{
    return serverConnection && (serverConnection->state == MainLoopIteration::Initializing ||
                                serverConnection->state == MainLoopIteration::Running);
}

} // namespace

ExitCodes loginFailureExitCode(uint32_t code)
{
    switch (code) {
    case CONNECTION_ERROR_LOGIN_FAILED:
        return EXIT_CODE_LOGIN_REFUSED;
    case CONNECTION_ERROR_HOST_NOT_FOUND:
        return EXIT_CODE_HOST_NOT_FOUND;
    case 4112:
        return EXIT_CODE_LOGIN_ERROR;
    default:
        return EXIT_CODE_OTHER;
    }
}

MainWindow::MainWindow()
    : Fl_Window(0, 0, gui::viewport_w(), gui::viewport_h()), _statusBar(nullptr, gui::ws320x240)
{
    end();
    callback(windowCallback, this);
    // The clipboard's own X window comes first: the format table is read
    // when the first copy or paste registers its targets.
    core::Clipboard::initXWindow();
    core::Clipboard::initSupportFormats();
    _overFrameHost = new gui::OverFrameHost();
    buildStatusBar();
    createTabLine();
    show();
}

MainWindow::~MainWindow()
{
    // Widgets that go from here on throw the focus back to the window, which
    // must not hand those events to its own parts while they go.
    _destroying = true;
    // The notification window may be our child: it is the centre's, not ours
    // to delete.
    notify::NotifyView::instance().removeWindow(this);
    _quitRequested = true;
    // Every timeout armed for the window (the close query, the close check,
    // the timers) dies with it.
    Fl::remove_timeout(nullptr, this);
    Fl::remove_timeout(imTimerTimeout, this);
    // No event may reach the window's widgets while they go.
    Fl::focus(nullptr);
    Fl::belowmouse(nullptr);
    if (_overFrameHost)
        _overFrameHost->dispose();
    Fl::remove_timeout(deleteClosedAbout, this);
    Fl::remove_timeout(saveRqlSrqlImpl, this);
    if (_launchPanel)
        remove(_launchPanel.get());
    _launchPanel.reset();
    _loginWindow.reset();
    _reconnectWindow.reset();
    _updateProcess.reset();
    dropCreatingForms();
    // Agreeing designers stayed open through the close query. The keyed
    // caches go without touching their tabs, and the tabs would call them
    // back while the tab line goes: the tabs go first.
    _designerTabCache.destroy();
    _systemTabCache.destroy();
    // A tree tab taken off the tab line is still the window's.
    if (_navigator && _tabs->tab_index(_navigator) < 0)
        delete _navigator;
    core::Clipboard::destroyXWindow();
}

void MainWindow::openLaunchPanel()
{
    _launchPanel.reset(gui::createLaunchPanel(0, 0, w(), h() - STATUS_BAR_HEIGHT));
    if (!_launchPanel)
        return;
    fillLayer(_layer, *_launchPanel);
    gui::damage_viewport();
}

bool MainWindow::launchPanelStep(int state)
{
    if (!_launchPanel)
        return false;
    switch (gui::launchPanelStep(_launchPanel.get())) {
    case gui::LaunchStep::None:
        return false;
    case gui::LaunchStep::LoggedIn:
        remove(_launchPanel.get());
        _launchPanel.reset();
        gui::damage_viewport();
        loggedInStep();
        return true;
    case gui::LaunchStep::Running:
        break;
    }
    // Failures are shown by the start screen's own window.
    setStatus(getConnectionStateText(state), COLOR_IDLE);
    return true;
}

int MainWindow::handle(int event)
{
    if (_destroying)
        return 0;
    if (event == FL_UNFOCUS)
        gui::fingerStopWait();
    // Handling a drag may pump events (a modal loop); none of them may
    // re-enter the window meanwhile.
    if (_handlingDrag)
        return 0;
    struct DragGuard {
        bool& flag;
        bool set;
        ~DragGuard()
        {
            if (set)
                flag = false;
        }
    } dragGuard{_handlingDrag, event == FL_DRAG};
    if (dragGuard.set)
        _handlingDrag = true;
    if (handleWindowKeys(event))
        return 1;
    if (event != FL_HIDE && event != FL_SHOW) {
        if ((_statusBar.visible() && _statusBar.topHandle(event)) || _layer.topHandle(event))
            return 1;
    }
    // While a visible top modal window exists it gets every event but hide
    // and show, unless it lets the event through; a push it does not use is
    // handled here only when it closed the last modal window.
    gui::Window* modal = gui::modal_window();
    if (!modal || !modal->visible() || event == FL_HIDE || event == FL_SHOW)
        return Fl_Window::handle(event);
    if (modal->skipModalModeEvent(event))
        return Fl_Window::handle(event);
    const int used = modal->handle(event);
    if (event != FL_PUSH || used)
        return used;
    if (!gui::modal_window())
        return Fl_Window::handle(event);
    Fl::pushed(gui::modal_window());
    return 1;
}

bool MainWindow::running() const
{
    if (!_quitRequested)
        return true;
    if (_quitRule == QuitAtOnce)
        return false;
    return core::requests_to_send.getCount() != 0;
}

void MainWindow::quit(int32_t rule)
{
    _quitRequested = true;
    if (_quitRule != QuitAtOnce)
        _quitRule = rule;
}

void MainWindow::callbackCloseLogin(Fl_Widget*, void* data)
{
    if (mainWindow)
        mainWindow->_quitRequested = true;
}

void MainWindow::windowCallback(Fl_Widget*, void*)
{
    // The toolkit's default would hide the window and leave the program
    // running without it.
    if (Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD)
        return;
    // The same road as the window manager's close button: the next step asks
    // the close query, which may still be refused.
    fl_quit = true;
}

void MainWindow::setStatus(const char* text, uint32_t color)
{
    _statusTextColor = color;
    if (std::string(text) != _statusText.c_str()) {
        _statusText.Assign(text);
        gui::damage_viewport();
    }
}

void MainWindow::mainLoop()
{
    // Every step ends with the cursor and the loader brought up to date.
    struct StepEnd {
        MainWindow& window;
        ~StepEnd()
        {
            window.updateCursor();
            window.updateLoader();
        }
    } stepEnd{*this};
    GuiMainLoop(_painted, _eventsHandled);
    // A cancelled close query drops the request; while one runs, the
    // request waits for it.
    if (fl_quit && !_closeQueryRunning && !_quitRequested)
        queryClose();
    refreshStatusBar();
    _scriptBusyLastFrame = _scriptBusy;
    _scriptBusy = false;
    if (reconnectWindowStep())
        return;
    if (connectionRuns()) {
        const int state = serverConnection->getConnectionState();
        if (!launchPanelStep(state))
            showConnectionState(state);
        return;
    }
    if (serverConnection && serverConnection->isKilledByServer()) {
        killedByServer();
        return;
    }
    if (core::agentManagerConsoleMode) {
        // The console replaces the login: it never comes back in this mode.
        consoleStep();
        return;
    }
    setStatus(_statusText.c_str(), COLOR_IDLE);
    notLoggedInStep();
}

void MainWindow::showConnectionState(int state)
{
    switch (state) {
    case CS_CLOSED:
        setStatus(getConnectionStateText(state), COLOR_IDLE);
        if (serverConnection->isKilledByServer()) {
            _lastConnectionChangeTick = core::frameTick;
            killedByServer();
            return;
        }
        notLoggedInStep();
        return;
    case CS_CONNECTED:
        loggedInStep();
        return;
    case CS_ERROR:
    case CS_ERROR_CLOSED:
        connectionFailed(state);
        return;
    default:
        setStatus(getConnectionStateText(state), COLOR_IDLE);
        return;
    }
}

void MainWindow::killedByServer()
{
    // The administrator disconnected this client: nothing more can be done
    // here, and no reconnection is tried. Told once; the window stays until
    // the user closes it.
    static const char* const text = "Вы отключены от сервера администратором. Дальнейшая работа не возможна.";
    setStatus(text, COLOR_LOST);
    if (_killedShown)
        return;
    _killedShown = true;
    serverConnection->logout();
    // The box tells the user; the log keeps it for whoever reads it later.
    adt::WriteLog(adt::LogWarning, text);
    gui::error_dialog(text, "", false);
}

void MainWindow::connectionFailed(int state)
{
    if (state == CS_ERROR_CLOSED)
        _wasLoggedIn = false;
    gui::damage_viewport();
    if (connectionStateChangeNo != _lastConnectionChange) {
        _lastConnectionChange = connectionStateChangeNo;
        _lastConnectionChangeTick = core::frameTick;
    }
    if (_wasLoggedIn) {
        setStatus(getConnectionStateText(CS_RECONNECT), COLOR_LOST);
        showReconnectWindow();
        notLoggedInStep();
        return;
    }
    // The frame step of a failed connection ends; the next login makes a new one.
    serverConnection->state = MainLoopIteration::Created;
    adt::LongString text, detail;
    uint32_t code = 0;
    serverConnection->getErrorMessage(text, detail, code);
    adt::WriteLog(adt::LogError, text.c_str());
    if (detail.Length())
        adt::WriteLog(adt::LogError, detail.c_str());
    setStatus(text.c_str(), COLOR_LOST);
    if (core::batchMode) {
        applicationExitCode = loginFailureExitCode(code);
        gui::error_dialog(text.c_str(), detail.c_str(), false);
        quit(QuitAtOnce);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    } else {
        gui::error_dialog(text.c_str(), detail.c_str(), false);
    }
}

void MainWindow::loggedInStep()
{
    if (_reconnectWindow) {
        _reconnectWindow.reset();
        gui::damage_viewport();
    }
    _loginWindow.reset();
    if (connectionStateChangeNo != _lastConnectionChange) {
        _lastConnectionChange = connectionStateChangeNo;
        _lastConnectionChangeTick = core::frameTick;
        SetGuiTitle(serverAgentName.c_str());
        showLoginInfo();
        setStatus("", COLOR_IDLE);
    }
    detectScriptBusy();
    dropFinishedScriptModules();
    if (clientUpdateStep() || integrityCheckStep() || initializeStep())
        return;
    const bool firstTabs = !_firstTabsDone;
    openFirstTabs();
    // The placeholders of the last run's designers come with the first tabs.
    if (firstTabs && mainWindowConfiguration)
        restoreDesignerStubTabs(*mainWindowConfiguration);
    notifyActiveTabChange();
    startImTimer();
    // Until the first tab opens there is nothing to count.
    if (_openTabCount != 0 || _tabs->page_count() != 0)
        countOpenTabs();
}

void MainWindow::initMtdTreeTab()
{
    if (_navigator)
        return;
    _navigator = gui::createNavigatorPanel();
    if (!_navigator)
        return;
    // The tree tab is the first one, titled with the database's name.
    _tabs->add_tab(_navigator, serverAgentName.c_str(), nullptr, 0);
    _tabs->do_first(_navigator, _treeBrowserActive);
    _tabs->relayout();
    _navigator->relayout();
}

void MainWindow::notLoggedInStep()
{
    if (_wasLoggedIn) {
        if (serverConnection && core::frameTick - _lastConnectionChangeTick >= RECONNECT_INTERVAL_MS) {
            _lastConnectionChangeTick = core::frameTick;
            gui::damage_viewport();
            _wasLoggedIn = serverConnection->reconnect();
            if (!_reconnectWindow)
                showReconnectWindow();
        }
        return;
    }
    if (gui::modal_window())
        return;
    if (httpSessionId.Length() != 0 || !showLoginDialog) {
        gui::processLogin();
        return;
    }
    if (launchPanelOnMainWindow && !_launchPanel)
        openLaunchPanel();
    if (!launchPanelOnMainWindow && !_loginWindow)
        openLoginWindow();
}

void MainWindow::openLoginWindow()
{
    _loginWindow = std::make_unique<gui::LoginWindow>(0);
    _loginWindow->callback(callbackCloseLogin, this);
    _loginWindow->showModal(nullptr, nullptr);
}
