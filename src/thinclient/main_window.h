// The one top-level window of the client and its per-frame step: it takes
// the client from start through login to work, shows the connection's
// states, reconnects after a lost connection and ends the run.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "adt/adt_string.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"

class Fl_Box;
class Fl_Group;

namespace core {
class ComponentConfigurations;
}
namespace forms {
class ScriptModule;
}

// The process exit codes of a batch run.
enum ExitCodes : int32_t {
    EXIT_CODE_OK = 0,
    EXIT_CODE_OTHER = 1,
    EXIT_CODE_HOST_NOT_FOUND = 8,
    EXIT_CODE_LOGIN_ERROR = 9,
    EXIT_CODE_LOGIN_REFUSED = 10,
};

// The exit code of a failed login in a batch run, from the connection's
// error code.
ExitCodes loginFailureExitCode(uint32_t connectionErrorCode);

class MainWindow : public Fl_Window {
public:
    // How a requested quit ends the loop: at once, or once no request
    // waits to be sent.
    enum QuitRule : int32_t { QuitWhenSent = 0, QuitAtOnce = 1 };

    MainWindow();
    ~MainWindow() override;

    int handle(int event) override;

    // The per-frame step; only main_loop calls it.
    void mainLoop();
    // True until a quit was requested; then false at once with QuitAtOnce,
    // else as soon as the send queue is empty.
    bool running() const;
    void quit(int32_t rule);

    bool painted() const { return _painted; }
    bool eventsHandled() const { return _eventsHandled; }
    bool scriptBusy() const { return _scriptBusy; }
    bool quitRequested() const { return _quitRequested; }
    // The text of the status bar and its colour (toolkit colour numbers).
    const adt::LongString& statusText() const { return _statusText; }
    uint32_t statusTextColor() const { return _statusTextColor; }

    // Creates the one navigator panel once and shows it over the client area.
    void initMtdTreeTab();
    Fl_Group* navigator() const { return _navigator; }

    static void setApplicationExitCode(ExitCodes code);
    static void callbackCloseLogin(Fl_Widget* widget, void* data);

    // "--trace": the first tab is the request trace replay.
    static bool runRQLmode;

private:
    void showConnectionState(int state);
    void connectionFailed(int state);
    void killedByServer();
    void loggedInStep();
    void notLoggedInStep();
    void queryClose();
    void setStatus(const char* text, uint32_t color);
    // The start screen fills the window above the status bar while nobody
    // is logged in.
    void openLaunchPanel();
    // Steps a login started from the start screen; false when there is none.
    bool launchPanelStep(int state);

    bool _quitRequested = false;
    int32_t _quitRule = QuitWhenSent;
    bool _painted = false;
    bool _eventsHandled = false;
    bool _scriptBusy = false;
    bool _wasLoggedIn = false;
    bool _killedShown = false;
    uint32_t _lastConnectionChange = 0;
    uint32_t _lastConnectionChangeTick = 0;
    adt::LongString _statusText;
    uint32_t _statusTextColor = 47;
    adt::LongString _statusLine;
    Fl_Box* _statusLabel = nullptr;
    // A child of the window.
    Fl_Group* _navigator = nullptr;
    // The start screen while it shows; a child of the window.
    std::unique_ptr<Fl_Group> _launchPanel;

public:
    Fl_Group* launchPanel() const { return _launchPanel.get(); }

    // --- Initialisation after login, integrity check, test-mode hooks.
    class InitializeProcess;
    // Mode 0: the first run after login; mode 1: again after the last tab
    // was closed. Replaces a process still running.
    void startInitializeProcess(int32_t mode);
    InitializeProcess* initProcess() const { return _initProcess.get(); }
    // The initialisation is over: the first tabs open (once).
    void openFirstTabs();
    // Script modules register while they run.
    void registerScriptModule(forms::ScriptModule* module);
    void unregisterScriptModule(forms::ScriptModule* module);
    bool hasScriptModules() const { return !_scriptModules.empty(); }
    // Draws the window, then the test click markers over it.
    void draw() override;
    // In test runs the event dispatch calls it for every event first.
    void testHandle(int event);
    // The click markers of a running test, drawn over the window.
    void drawTestCurrentClickPoint();
    void setDrawClickPoint(int x, int y);
    std::pair<int, int> currentClickPoint() const { return _currentClickPoint; }
    std::pair<int, int> lastTestClickPoint() const { return _lastTestClickPoint; }

private:
    // True when the frame's logged-in step ends here.
    bool integrityCheckStep();
    bool initializeStep();
    std::unique_ptr<InitializeProcess> _initProcess;
    bool _initStarted = false;
    bool _firstTabsDone = false;
    std::vector<forms::ScriptModule*> _scriptModules;
    std::pair<int, int> _currentClickPoint{-1, -1};
    std::pair<int, int> _lastTestClickPoint{-1, -1};
};

// The one main window; empty before start-up creates it and after shutdown.
extern std::unique_ptr<MainWindow> mainWindow;
// The main window's per-node configuration (type 107): loaded during the
// initialisation after login; empty until then.
extern std::unique_ptr<core::ComponentConfigurations> mainWindowConfiguration;
