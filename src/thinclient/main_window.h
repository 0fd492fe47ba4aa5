// The one top-level window of the client and its per-frame step: it takes
// the client from start through login to work, shows the connection's
// states, reconnects after a lost connection and ends the run.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <deque>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/double_group.h"
#include "thinclient/forms/fc_ext_files.h"
#include "thinclient/forms/tab_container.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/tabs/gui_tab_cache.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/main_window_layer.h"
#include "thinclient/top_form.h"

class Fl_Group;
class AboutWindow;
class AboutInfoReceiver;

namespace core {
class ComponentConfigurations;
class Signal;
class ClientUpdateProcess;
} // namespace core
namespace gui {
class PopupMenu;
class ExchangeWnd;
class Window;
class DocumentBrowserTab;
class HelpTopicProvider;
}

struct NodeActivation;

namespace gui {
class Button;
class Label;
class LoginWindow;
class LoginStateWindow;
class Navigator;
class NavigatorButton;
class OverFrame;
class OverFrameHost;
class ViewportSizeListener;
class ChromeTabs;
class Window;
class GenericSystemTab;
}
namespace forms {
class FormDialog;
}
namespace adt {
class TaggedReader;
}
namespace schemes {
struct SchemeControlProps;
}
namespace dk {
class GenericDesigner;
}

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
    EXIT_CODE_NODE_NOT_FOUND = 11,
};

// The exit code of a failed login in a batch run, from the connection's
// error code.
ExitCodes loginFailureExitCode(uint32_t connectionErrorCode);

class MainWindow : public Fl_Window, public forms::TabContainer, public gui::ScrollableDelegate {
public:
    // How a requested quit ends the loop: at once, or once no request
    // waits to be sent.
    enum QuitRule : int32_t { QuitWhenSent = 0, QuitAtOnce = 1 };

    MainWindow();
    ~MainWindow() override;

    int handle(int event) override;

    // --- The scroll layer, the status bar, the cursor, the instant-message
    // timer and the window's own drawing, layout and resizing.
    void layout() override;
    void draw() override;
    void resize(int x, int y, int w, int h) override;
    using Fl_Window::cursor;
    void cursor(Fl_Cursor c) override;
    int delegateScrollHandle(int event) override;

    // The first child: the tab line and the start panels live in it.
    MainWindowLayer& layer() { return _layer; }
    DoubleGroup& statusBar() { return _statusBar; }

    // Shown from the next frame.
    void setStatusBarText(const char* text) override;
    // The server's version and database, or a text of the console.
    void setStatusBarServerInfo(const char* text);
    // The buttons of the active tab, in order; the bar takes them over.
    void setStatusBarButtons(const adt::Array<gui::NavigatorButton*, true>& buttons);
    void showStatusBar(bool visible);
    // The per-frame texts of the status bar.
    void refreshStatusBar();
    // The logged-in user, the server's version and database and the server.
    void showLoginInfo();

    // Applies the wait cursor while a script or a modal action keeps the
    // user waiting for a while, else the requested cursor.
    void updateCursor();
    Fl_Cursor currentCursor() const { return _requestedCursor; }
    // The cursor last set on the window.
    Fl_Cursor shownCursor() const { return _shownCursor; }
    // Mobile mode: the loader animation while the user waits.
    void updateLoader();
    bool loaderShown() const { return _loaderShown; }
    static void imTimerTimeout(void* data);
    void startImTimer();

    void registerViewportSizeListener(gui::ViewportSizeListener* listener);
    void unregisterViewportSizeListener(gui::ViewportSizeListener* listener);
    int viewportSizeListenerCount() const { return int(_viewportListeners.count()); }
    gui::OverFrameHost* overFrameHost() const { return _overFrameHost.get(); }
    // Registers the overlay with the main window's host, when both exist.
    static void registerOverFrame(adt::SharedPtr<gui::OverFrame> frame);
    // Close callback of modal message boxes: the box that sent it goes.
    static void removeMessageBoxCallback(core::Signal& signal);

    // The wait cursor for a scope; the cursor asked for before comes back.
    class TempWaitCursor {
    public:
        TempWaitCursor();
        ~TempWaitCursor();
        TempWaitCursor(const TempWaitCursor&) = delete;
        TempWaitCursor& operator=(const TempWaitCursor&) = delete;

    private:
        Fl_Cursor _saved;
    };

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

    // Only a batch run reports through its exit code.
    static void setApplicationExitCode(ExitCodes code);
    static void callbackCloseLogin(Fl_Widget* widget, void* data);
    // The window's own callback, which the toolkit calls for its close
    // request and for an Escape that nothing took: the close goes through
    // the application's close query; the key does nothing.
    static void windowCallback(Fl_Widget* widget, void* data);

    // "--trace": the first tab is the request trace replay.
    static bool runRQLmode;

    // --- Menus, request traces, the about window and help.
    // The main menu of the tab line's navigation button.
    void getMainMenuItems(adt::Array<gui::MenuItem>& items);
    // The status bar's requests button pops the requests menu up below its
    // rectangle; requestsCallback is the button's toolkit callback.
    static void requestsCallback(Fl_Widget* button, void*);
    void popupRequestsMenu(int x, int y, int w, int h);
    gui::PopupMenu& requestsMenu() { return *_requestsMenu; }
    static void mainWindowAboutCallback(core::Signal& signal);
    static void closeApplicationCallback(core::Signal& signal);
    static void saveRqlSrql(core::Signal& signal);
    static void saveRql(core::Signal& signal);
    static void deleteRql(core::Signal& signal);
    static void diagnostics(core::Signal& signal);
    // Request traces: a server trace that waits to be written, empty
    // otherwise; writing a file consumes it.
    static std::unique_ptr<adt::MemoryBuffer> srqlCache;
    static void saveRqlSrqlCallback(adt::MemoryBuffer* trace);
    static void saveRqlSrqlImpl(void*);
    // The default trace file: the folder (made absolute) and the name.
    static adt::LongString rqlDefaultPath();
    // The about window, at most one.
    void showAbout();
    void doShowAbout();
    void closeAbout();
    static void closeAboutCallback(core::Signal& signal);
    // The reply of the about request: the server's lines and heading.
    void aboutInfoReceived(const adt::MemoryBuffer& reply);
    void aboutInfoFailed();
    AboutWindow* aboutWindow() const { return _aboutWindow.get(); }
    // Help topics: folder "help" beside the executable, one archive per help
    // folder; the help tab shows them.
    struct HelpItem : public adt::RcObject {
        adt::LongString key;
        adt::MemoryBuffer content;
    };
    struct HelpInfo_HashTraits {
        using ItemType = adt::SharedPtr<HelpItem>;
        using KeyType = adt::LongString;
        static const KeyType& GetKey(const ItemType& item) { return item->key; }
        static unsigned HashCode(const KeyType& key);
        static bool EqualKeys(const KeyType& a, const KeyType& b);
    };
    void showHelp(adt::LongString folder, adt::LongString topic);
    void loadAwaitingTopics();
    void createHelpDocumentTabContent(adt::MemoryBuffer& content, adt::LongString topic);
    // The help tab while it exists (a child of the window until the tab line
    // hosts it).
    gui::DocumentBrowserTab* findHelpTab();
    void addHelpTab(gui::DocumentBrowserTab* tab);
    // The folder "help" beside the executable; tests point it elsewhere.
    static adt::LongString helpFolderPath;

    // --- Tool commands of the menus: desktop integration, the mouse-wheel
    // lines, the developer tabs and windows, exchange packages
    // (main_window_tools.cpp).
    static void addToDesktopCallback(core::Signal& signal);
    static void addToStartMenuCallback(core::Signal& signal);
    static void changeLineCountScrolledByMouseWheel(core::Signal& signal);
    static void showRequestInspector(core::Signal& signal);
    static void monitorFonts(core::Signal& signal);
    static void monitorJobs(core::Signal& signal);
    static void showDatamodelInspector(core::Signal& signal);
    // Also the window's key for it; only for an administrator.
    void showDatamodelInspector();
    static void datamodelDiagnostics(core::Signal& signal);
    static void importVex(core::Signal& signal);
    static void exportVex(core::Signal& signal);
    static void exportVexWhole(core::Signal& signal);
    void exportVex_(bool whole);
    gui::Window* fontMonitor() const { return _fontMonitor.get(); }
    gui::ExchangeWnd* exchangeWnd() const { return _exchangeWnd.get(); }
    gui::Window* lineCountDialog() const { return _lineCountDialog.get(); }

private:
    enum class LinkPlace { Desktop, StartMenu };
    void addLink(LinkPlace place);
    static void linkConfirmClosed(core::Signal& signal);
    void writeLink(LinkPlace place, bool newEntry);
    static void lineCountDialogClosed(core::Signal& signal);
    void openExchange(int32_t mode, bool flag, double nodeId);
    static void retryImportVex(void*);
    static void retryExportVex(void*);
    static void retryExportVexWhole(void*);
    static void continueExchange(void* window);
    // The metadata tree's current node; 0 when there is none.
    double currentTreeNodeId() const;
    std::unique_ptr<gui::Window> _fontMonitor;
    std::unique_ptr<gui::ExchangeWnd> _exchangeWnd;
    std::unique_ptr<gui::Window> _lineCountDialog;

private:
    std::unique_ptr<gui::PopupMenu> _requestsMenu;
    std::unique_ptr<AboutWindow> _aboutWindow;
    // A closed about window until its own callbacks have returned.
    std::unique_ptr<AboutWindow> _closedAbout;
    static void deleteClosedAbout(void* window);
    std::unique_ptr<AboutInfoReceiver> _aboutRequests;
    adt::LongString _helpFolder;
    adt::LongString _helpTopic;
    std::deque<adt::LongString> _awaitingTopics;
    adt::HashTable<HelpInfo_HashTraits, 4> _helpItems;
    std::unique_ptr<gui::HelpTopicProvider> _helpTopicProvider;
    Fl_Widget* _lastActiveTab = nullptr;
    bool _closeQueryRunning = false;

public:
    const adt::HashTable<HelpInfo_HashTraits, 4>& helpItems() const { return _helpItems; }
    const adt::LongString& helpFolder() const { return _helpFolder; }

private:
    void showConnectionState(int state);
    void connectionFailed(int state);
    void killedByServer();
    void loggedInStep();
    void notLoggedInStep();
    void setStatus(const char* text, uint32_t color);
    // The start screen fills the window above the status bar while nobody
    // is logged in.
    void openLaunchPanel();
    // Steps a login started from the start screen; false when there is none.
    bool launchPanelStep(int state);
    // The classic login window, shown modally while the start screen is off.
    void openLoginWindow();

    bool _quitRequested = false;
    bool _destroying = false;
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
    // The scroll layer and the status bar with its widgets (the bar owns
    // them as children), the texts they point to, the cursor state, the
    // overlays and the viewport listeners.
    MainWindowLayer _layer;
    DoubleGroup _statusBar;
    gui::Label* _frameRateLabel = nullptr;
    gui::Button* _requestsButton = nullptr;
    gui::Label* _trafficLabel = nullptr;
    gui::Navigator* _statusButtons = nullptr;
    gui::Label* _statusTextLabel = nullptr;
    gui::Label* _userLabel = nullptr;
    gui::Label* _versionLabel = nullptr;
    gui::Label* _productLabel = nullptr;
    gui::Label* _pidLabel = nullptr;
    gui::Label* _serverInfoLabel = nullptr;
    gui::Label* _serverLabel = nullptr;
    // The frame rates the bar shows and the frame tick when they were taken.
    bool _frameRatesShown = false;
    uint32_t _frameRatesTick = 0;
    uint32_t _shownPaintRate = 0;
    uint32_t _shownFrameRate = 0;
    adt::LongString _shownMemory;
    char _frameRateText[32] = {};
    char _trafficText[160] = {};
    char _requestText[32] = {};
    adt::LongString _versionText;
    adt::LongString _productText;
    adt::LongString _pidText;
    Fl_Cursor _requestedCursor = FL_CURSOR_ARROW;
    Fl_Cursor _shownCursor = FL_CURSOR_DEFAULT;
    uint32_t _scriptBusySince = 0;
    bool _handlingDrag = false;
    bool _imTimerStarted = false;
    bool _loaderShown = false;
    int _lastSize[2] = {0, 0};
    int _layoutSize[2] = {-1, -1};
    adt::Array<gui::ViewportSizeListener*, true> _viewportListeners;
    adt::SharedPtr<gui::OverFrameHost> _overFrameHost;
    void buildStatusBar();
    // The layer above the status bar (all of the window while it is hidden).
    void placeLayerAndStatusBar();
    // The window's own keys (layout lines); true when taken.
    bool handleWindowKeys(int event);
    void fitStatusBar();
    static bool setStatusLabelText(Fl_Widget* label, char* buffer, size_t size, const char* text);
    static void setStatusLabelColor(Fl_Widget* label, Fl_Color color);
    Fl_Cursor effectiveCursor() const;
    // A child of the window.
    Fl_Group* _navigator = nullptr;
    // The start screen while it shows; a child of the window.
    std::unique_ptr<Fl_Group> _launchPanel;
    std::unique_ptr<gui::LoginWindow> _loginWindow;

public:
    Fl_Group* launchPanel() const { return _launchPanel.get(); }

    // --- The tab line and its pages: top forms, node activation, cached
    // tabs of documents, schemes and libraries, designer and system tabs
    // (main_window_activation.cpp, main_window_tabs.cpp).
    gui::ChromeTabs* tabs() const { return _tabs; }
    FormCache& formCache() { return _formCache; }
    gui::TabCache& tabCache() { return _tabCache; }
    gui::DesignableTabCache& designerTabCache() { return _designerTabCache; }
    gui::SystemTabCache& systemTabCache() { return _systemTabCache; }

    void freeTab(forms::FormTab* tab) override;
    static void callbackCloseForm(Fl_Widget* widget, void* page);
    static void callbackCloseTab(Fl_Widget* widget, void* page);
    static void callbackCloseDesignerTab(Fl_Widget* widget, void* page);

    // Node activation.
    void executeNode(double nodeId, int32_t mode);
    void executeNode(double nodeId, int32_t mode, const forms::CreateFormParams& params);
    bool activateRuntimeTab(double nodeId, double holderNodeId, int32_t nodeType);
    void executeDocumentNode(double nodeId, int32_t mode, int32_t kind);
    bool showFormWithWindowKey(const char* key);
    Fl_Widget* formWithWindowKey(const char* key, double nodeId);
    void executeClientActivateNode(double nodeId, bool newInstance, const char* windowKey);
    void activateNodeByUrl(NodeActivation&& activation);
    bool checkNodeActivationReadiness() const;
    bool hasCreatingTopForms() const;
    bool isTopFormCreating(const Fl_Widget* w) const;
    TopForm* createTopForm(const forms::CreateFormParams& params, adt::TaggedReader& reader, int64_t value);
    void waitCreateForm();
    static void waitCreateFormTimeout(void* mainWindow);
    void waitCreateDialog();
    static void waitCreateDialogTimeout(void* mainWindow);
    forms::Form* findFormByInstanceId(int32_t id) const { return _formCache.findFormByInstanceId(id); }
    void showNode(double nodeId);
    forms::FormDialog* creatingDialog() const { return _creatingDialog.get(); }
    // 1 when the form that would take the activation is busy, else 0.
    int32_t executeWithActivatorNode(const core::NodeInfo& node, const char* activateFunc,
                                     const adt::MemoryBuffer* binaryParams, const adt::LongString* textParams,
                                     bool newInstance, const char* windowKey);
    void updateDragAndDropRect(Fl_Widget* w);
    const int32_t* dragAndDropRect() const { return _dragAndDropRect; }
    // The widget under (x, y) that takes dropped files: a form's own control
    // or an IDropFiles widget; null when none.
    static Fl_Widget* findWidgetForDrop(Fl_Group* group, int x, int y, bool askForms);

    // The main window's tabs.
    bool createDocumentTab(double nodeId, const char* caption, int32_t imageId, bool edit, int32_t mode);
    bool createDocumentTabContent(const adt::MemoryBuffer& content, double nodeId, const char* caption, bool flag);
    bool createSchemeTab(double nodeId, const schemes::SchemeControlProps& props, const char* caption,
                         int32_t imageId, bool editor, bool metadataNodeButton, int32_t extra);
    bool createSchemeSubTab(double nodeId, const schemes::SchemeControlProps& props, const char* caption,
                            int32_t imageId, bool editor, bool metadataNodeButton, int32_t extra,
                            Fl_Widget* current);
    bool createPrimitiveSchemeTab(double primitiveId, double ownerId, const char* caption, int32_t imageId,
                                  const adt::MemoryBuffer& content, void (*callback)(Fl_Widget*, void*));
    bool findSchemeTab(double nodeId, bool editor) const;
    bool createLibraryTab(double nodeId, double secondId, const char* caption, int32_t imageId, int32_t extra,
                          bool flag);
    bool activateDesignerTab(double tabId);
    void openDesignerTab(double tabId, int32_t mode);
    void createDesignerTab(dk::GenericDesigner* designer);
    void reopenDesignerTab(dk::GenericDesigner* designer);
    void closeDesignerStubTab(double tabId);
    void resetDesignerStubTab(double tabId);
    gui::GenericSystemTab* activateSystemTab(const char* name);
    void createSystemTab(gui::GenericSystemTab* tab);
    void tabDestroing(Fl_Widget* w);
    void topFormDestroyed(TopForm* form) { tabDestroing(form); }
    bool canPopTab(Fl_Widget* w);
    void popTab(Fl_Widget* w);
    Fl_Widget* activeTab() const;
    Fl_Widget* currentVisibleTab() const;
    bool showTab(Fl_Widget* w);
    void setTabTitle(Fl_Widget* w, const char* title);
    bool isTreeBrowserEnabled() const { return _treeBrowserEnabled; }
    void setTreeBrowserEnabled(bool enabled);
    bool isTreeBrowserActive() const { return _treeBrowserActive; }
    void setTreeBrowserActive(bool active) { _treeBrowserActive = active; }
    void activateDefaultTab();
    void tryRepeatInitMtdTree();
    void storeSchemesConfig(gui::CachedTab* closing);
    void updateSchemesConfig();
    bool firstTabsDone() const { return _firstTabsDone; }
    // Logged-in frame steps: whether a script of the window in front keeps
    // the client busy, and the status buttons of a newly active tab.
    void detectScriptBusy();
    void notifyActiveTabChange();
    // Once after login: the designer tabs open at the last close come back
    // as placeholders, from the main window's configuration.
    void restoreDesignerStubTabs(core::ComponentConfigurations& configuration);
    // A form node opened for inspection in a tab of its own.
    void createDebugForm(const core::NodeInfo& node, adt::TaggedReader& reader);
    // Attached files opened outside any form, one at a time.
    void executeExternFile(double nodeId);
    void processExecuteExternFile();
    forms::ExecuteExternFileProcess* externFileProcess() const { return _externFileProcess.get(); }

private:
    void createTabLine();
    // At the window's end: forms still loading are in no tab to go with it,
    // and no step of an attached file is left to run.
    void dropCreatingForms();
    // The first tabs after login, once (again after tryRepeatInitMtdTree).
    void openFirstTabs();
    void showTopForm(TopForm* form);
    bool activate(Fl_Widget* page);
    void forgetCreating(const Fl_Widget* w);
    void replaceDesignerTab(gui::DesignableTab* old, dk::GenericDesigner* designer);

    gui::ChromeTabs* _tabs = nullptr;
    FormCache _formCache;
    gui::TabCache _tabCache;
    gui::DesignableTabCache _designerTabCache;
    gui::SystemTabCache _systemTabCache;
    bool _treeBrowserEnabled = true;
    bool _treeBrowserActive = true;
    bool _firstTabsDone = false;
    TopForm* _creatingForm = nullptr;
    adt::Array<TopForm*> _pendingForms;
    std::unique_ptr<forms::FormDialog> _creatingDialog;
    int32_t _dragAndDropRect[4] = {0, 0, 0, 0};

public:
    // --- Initialisation after login, integrity check, test-mode hooks.
    class InitializeProcess;
    // Mode 0: the first run after login; mode 1: again after the last tab
    // was closed. Replaces a process still running.
    void startInitializeProcess(int32_t mode);
    InitializeProcess* initProcess() const { return _initProcess.get(); }
    // Script modules register while they run.
    void registerScriptModule(forms::ScriptModule* module);
    void unregisterScriptModule(forms::ScriptModule* module);
    bool hasScriptModules() const { return !_scriptModules.empty(); }
    // A script module launched from a node runs until its code and the
    // events it started are done; the logged-in step drops finished ones.
    void runScriptModule(const core::NodeInfo& node, const adt::MemoryBuffer& content, int64_t version);
    void dropFinishedScriptModules();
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
    std::vector<forms::ScriptModule*> _scriptModules;
    std::vector<std::unique_ptr<forms::ScriptModule>> _launchedScriptModules;
    std::pair<int, int> _currentClickPoint{-1, -1};
    std::pair<int, int> _lastTestClickPoint{-1, -1};

public:
    // --- Closing the application (main_window_close.cpp): the close query
    // over dialogs, forms and tabs, its confirmation and the automatic close
    // once no tab is left.
    enum CloseQueryState : int32_t { CloseConfirmed = 0, CloseRefusedByUser = 1, CloseAsking = 2, CloseNotAsked = 3 };
    // Starts or continues a close query; never blocks: while something is
    // still closing it comes back at the next zero-delay timeout.
    void queryClose();
    static void queryCloseTimeout(void* window);
    // The confirmation asked when several tabs are open.
    void waitCloseQuery();
    // Closes the application when no tab is left and nothing is pending.
    void checkClose();
    static void checkClose(void* window);
    bool closeQueryRunning() const { return _closeQueryRunning; }
    int32_t closeQueryState() const { return _closeQueryState; }
    gui::Window* closeConfirmDialog() const { return _closeConfirmDialog.get(); }
    int32_t openTabCount() const { return _openTabCount; }
    // Counts the open tabs of a frame; with none left it checks for the
    // automatic close.
    void countOpenTabs();
    // The designers and placeholders of the tab line and the main window's
    // node configuration, stored when the application closes.
    void storeTabLayout();

private:
    // The close query's steps; each answers what the query does next.
    enum class CloseStep { Continue, Retry, Cancel };
    CloseStep closeCreatingDialog();
    CloseStep closeModalWindow();
    CloseStep closeCreatingForm();
    CloseStep confirmCloseStep();
    template <class Cache>
    CloseStep closeCachedTabs(Cache& cache);
    template <class Cache>
    CloseStep closeDesignableTabs(Cache& cache);
    void cancelCloseQuery();
    void finishCloseQuery();
    bool closeCheckHolds() const;
    int32_t _closeQueryState = CloseNotAsked;
    std::unique_ptr<gui::Window> _closeConfirmDialog;
    int32_t _openTabCount = 0;

    // _scriptBusy as the previous frame left it.
    bool _scriptBusyLastFrame = false;
    adt::SharedPtr<forms::ExecuteExternFileProcess> _externFileProcess;
    bool _restoreStubTabs = false;
    static void processExecuteExternFileTimeout(void* mainWindow);

public:
    // --- The agent manager console, the reconnect window and the client
    // update after login (main_window_console.cpp, main_window_reconnect.cpp,
    // main_window_update.cpp).
    // Turns the running client into the console; the next frame opens its tab.
    void switchToDAVezadov();
    // The reconnect window's close button asks whether to quit.
    static void cancelLoginCallback(core::Signal& signal);
    gui::LoginStateWindow* reconnectWindow() const { return _reconnectWindow.get(); }
    gui::Button* requestsButton() const { return _requestsButton; }
    gui::LoginWindow* loginWindow() const { return _loginWindow.get(); }
    core::ClientUpdateProcess* updateProcess() const { return _updateProcess.get(); }

private:
    // Console mode, no connection: the console tab while none is open.
    void consoleStep();
    // True while the reconnect window's close question holds the step; a
    // hidden reconnect window is shown again.
    bool reconnectWindowStep();
    // Made when missing, then shown modally unless it shows already.
    void showReconnectWindow();
    // The console has no requests button; it stays ours off the status bar.
    std::unique_ptr<gui::Button> _removedRequestsButton;
    std::unique_ptr<gui::LoginStateWindow> _reconnectWindow;
    // The first logged-in frame after a login asks whether the server offers
    // a newer client; true while the update holds the step.
    bool clientUpdateStep();
    std::shared_ptr<core::ClientUpdateProcess> _updateProcess;
};

// MainWindow::showNode and MainWindow::executeNode(nodeId, 0) for the
// script packages; nothing without a main window.
void showMetatreeNode(double nodeId);
// Files dropped onto the application window (gui::sharedMainWindowDropFiles):
// the paths of Fl::e_text, one a line, go to the widget under (x, y).
void dropFilesOnMainWindow(int x, int y, unsigned long action, char* data, int count, void* source,
                           unsigned long time);
void debug_executeForm(double nodeId);

// The main window's tables for the libraries below the shell: the tab
// line's, the launchers', the scheme editors' and the login windows'. The
// program installs them at start-up; null tables put the defaults back.
void installMainWindowTables(bool install);

// The one main window; empty before start-up creates it and after shutdown.
extern std::unique_ptr<MainWindow> mainWindow;
// The pixel width when the window's cursor was last set.
extern int last_fl_pixel_width;
// The main window's per-node configuration (type 107): loaded during the
// initialisation after login; empty until then.
extern std::unique_ptr<core::ComponentConfigurations> mainWindowConfiguration;
