// The main window's tables for the libraries below the shell: what the tab
// line asks of the shell, what the launcher tasks open, the scheme
// editors' closing note and what the login windows ask of the main window.
#include "client-v6/dk/designer_tabs.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/forms/create_form_params.h"
#include "thinclient/gui/fltk/main_window_services.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/main_window.h"
#include "thinclient/schemes/library_tab.h"
#include "thinclient/schemes/scheme_editor_tab.h"
#include "thinclient/schemes/scheme_tab.h"
#include "thinclient/syswin/login_window_services.h"
#include "thinclient/syswin/navigator_services.h"
#include "thinclient/tools/object_launcher_task.h"

namespace {

bool treeBrowserEnabled()
{
    return mainWindow && mainWindow->isTreeBrowserEnabled();
}

void showNode(double nodeId)
{
    if (mainWindow)
        mainWindow->showNode(nodeId);
}

Fl_Group* theMainWindow()
{
    return mainWindow.get();
}

bool isTopForm(Fl_Widget* page)
{
    return dynamic_cast<TopForm*>(page) != nullptr;
}

void cloneForm(Fl_Widget* page)
{
    if (auto* form = dynamic_cast<TopForm*>(page); form && mainWindow)
        mainWindow->executeNode(form->nodeId(), 1, form->params());
}

double pageNodeId(Fl_Widget* page)
{
    if (auto* form = dynamic_cast<TopForm*>(page))
        return form->holderNodeId() != 0 ? form->holderNodeId() : form->nodeId();
    if (auto* scheme = dynamic_cast<schemes::SchemeTab*>(page))
        return scheme->schemeId();
    if (auto* editor = dynamic_cast<schemes::SchemeEditorTab*>(page))
        return editor->schemeId();
    if (auto* library = dynamic_cast<schemes::LibraryTab*>(page))
        return library->libNodeId();
    return 0;
}

void tabDestroing(Fl_Widget* page)
{
    if (mainWindow)
        mainWindow->tabDestroing(page);
}

bool consoleMode()
{
    return core::agentManagerConsoleMode;
}

// The tab line's navigation button shows the main window's main menu.
void mainMenuItems(adt::Array<gui::MenuItem>& items)
{
    if (mainWindow)
        mainWindow->getMainMenuItems(items);
}

void showStatusBar(bool show)
{
    if (mainWindow)
        mainWindow->showStatusBar(show);
}

const gui::ChromeTabsServices chromeTabsServices{
    .showStatusBar = showStatusBar,
    .isTreeBrowserEnabled = treeBrowserEnabled,
    .getMainMenuItems = mainMenuItems,
    .showNode = showNode,
    .agentManagerConsoleMode = consoleMode,
    .mainWindow = theMainWindow,
    .isTopForm = isTopForm,
    .cloneForm = cloneForm,
    .pageNodeId = pageNodeId,
    .tabDestroing = tabDestroing,
};

void createTopForm(const core::NodeInfo& node, adt::TaggedReader& content, const tools::LaunchParams& launch)
{
    if (!mainWindow)
        return;
    forms::CreateFormParams params;
    params.node = node;
    params.holderNodeId = launch.holderNodeId;
    params.caption = launch.caption.Length() ? launch.caption : node.name;
    params.windowKey = launch.windowKey;
    params.activateFunction = launch.activateFunction;
    params.textParams = launch.textParams;
    params.hasBinaryParams = launch.hasBinaryParams;
    params.binaryParams.Assign(launch.binaryParams.data(), launch.binaryParams.size());
    params.params = launch.params;
    params.useBuiltinParams = launch.useBuiltinParams;
    mainWindow->createTopForm(params, content, 0);
}

void createDocumentTab(double nodeId, const char* caption, int32_t imageId, bool edit, int32_t mode)
{
    if (mainWindow)
        mainWindow->createDocumentTab(nodeId, caption, imageId, edit, mode);
}

void createSchemeTab(double nodeId, const char* caption, int32_t imageId, bool editor, bool metadataNodeButton)
{
    if (mainWindow)
        mainWindow->createSchemeTab(nodeId, schemes::SchemeControlProps(), caption, imageId, editor,
                                    metadataNodeButton, 0);
}

void createLibraryTab(double nodeId, double secondId, const char* caption, int32_t imageId)
{
    if (mainWindow)
        mainWindow->createLibraryTab(nodeId, secondId, caption, imageId, 0, false);
}

void executeExternFile(double nodeId)
{
    if (mainWindow)
        mainWindow->executeExternFile(nodeId);
}

void tryRepeatInitMtdTree()
{
    if (mainWindow)
        mainWindow->tryRepeatInitMtdTree();
}

void executeScriptModule(const core::NodeInfo& node, const adt::MemoryBuffer& content, int64_t version,
                         const tools::LaunchParams&)
{
    if (mainWindow)
        mainWindow->runScriptModule(node, content, version);
}

const tools::LauncherServices launcherServices{
    .createTopForm = createTopForm,
    .createDocumentTab = createDocumentTab,
    .createSchemeTab = createSchemeTab,
    .createLibraryTab = createLibraryTab,
    .executeExternFile = executeExternFile,
    .executeScriptModule = executeScriptModule,
    .tryRepeatInitMtdTree = tryRepeatInitMtdTree,
};

void schemeEditorClosing(gui::CachedTab* closing)
{
    if (mainWindow)
        mainWindow->storeSchemesConfig(closing);
}

const gui::MainWindowServices dropServices{.dropFiles = dropFilesOnMainWindow};

// The navigator tree launches and opens its nodes in the main window.
const gui::NavigatorServices navigatorServices{
    .executeNode =
        [](double id, int action) {
            if (mainWindow)
                mainWindow->executeNode(id, action);
        },
    .hasCreatingTopForms = [] { return mainWindow && mainWindow->hasCreatingTopForms(); },
    .setCursor =
        [](Fl_Cursor c) {
            if (mainWindow)
                mainWindow->cursor(c);
        },
    .openDesignerTab =
        [](double id, int mode) {
            if (mainWindow)
                mainWindow->openDesignerTab(id, mode);
        },
    .editScheme =
        [](double id, const char* caption, int icon) {
            if (mainWindow)
                mainWindow->createSchemeTab(id, schemes::SchemeControlProps(), caption, icon, true, true, -1);
        },
    .editLibrary =
        [](double id, const char* caption, int icon) {
            if (mainWindow)
                mainWindow->createLibraryTab(id, 0, caption, icon, -1, true);
        },
    .editDocument =
        [](double id, const char* caption, int icon) {
            if (mainWindow)
                mainWindow->createDocumentTab(id, caption, icon, true, -1);
        },
    // The tree's own commands are the main window's menu commands.
    .monitorJobs =
        [] {
            core::Signal signal;
            MainWindow::monitorJobs(signal);
        },
    .importZir =
        [] {
            core::Signal signal;
            MainWindow::importVex(signal);
        },
};

// The login windows quit the application through the main window.
const gui::LoginWindowServices loginWindowServices{
    .quitting = [] { return mainWindow && mainWindow->quitRequested(); },
    .quit =
        [](int32_t rule) {
            if (mainWindow)
                mainWindow->quit(rule);
        },
    .registerViewportSizeListener =
        [](gui::ViewportSizeListener* listener) {
            if (mainWindow)
                mainWindow->registerViewportSizeListener(listener);
        },
    .unregisterViewportSizeListener =
        [](gui::ViewportSizeListener* listener) {
            if (mainWindow)
                mainWindow->unregisterViewportSizeListener(listener);
        },
    .switchToDAVezadov =
        [] {
            if (mainWindow)
                mainWindow->switchToDAVezadov();
        },
};

} // namespace

void installMainWindowTables(bool install)
{
    gui::installMainWindowServices(install ? &dropServices : nullptr);
    gui::installChromeTabsServices(install ? &chromeTabsServices : nullptr);
    gui::installNavigatorServices(install ? &navigatorServices : nullptr);
    gui::installLoginWindowServices(install ? &loginWindowServices : nullptr);
    tools::installLauncherServices(install ? &launcherServices : nullptr);
    schemes::SchemeEditorTab::setClosingHook(install ? schemeEditorClosing : nullptr);
}
