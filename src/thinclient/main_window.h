// The one top-level window of the client and its per-frame step: it takes
// the client from start through login to work, shows the connection's
// states, reconnects after a lost connection and ends the run.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_string.h"
#include "thinclient/forms/tab_container.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/tabs/gui_tab_cache.h"
#include "thinclient/top_form.h"

class Fl_Box;
class Fl_Group;
struct NodeActivation;

namespace gui {
class ChromeTabs;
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

class MainWindow : public Fl_Window, public forms::TabContainer {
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

    // --- The tab line and its pages: top forms, node activation, cached
    // tabs of documents, schemes and libraries, designer and system tabs
    // (main_window_activation.cpp, main_window_tabs.cpp).
    gui::ChromeTabs* tabs() const { return _tabs; }
    FormCache& formCache() { return _formCache; }
    gui::TabCache& tabCache() { return _tabCache; }
    gui::DesignableTabCache& designerTabCache() { return _designerTabCache; }
    gui::SystemTabCache& systemTabCache() { return _systemTabCache; }

    void setStatusBarText(const char* text) override;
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

private:
    void createTabLine();
    // At the window's end: forms still loading are in no tab to go with it.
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
// line's, the launchers' and the scheme editors'. The program installs them
// at start-up; null tables put the defaults back.
void installMainWindowTables(bool install);

// The one main window; empty before start-up creates it and after shutdown.
extern std::unique_ptr<MainWindow> mainWindow;
