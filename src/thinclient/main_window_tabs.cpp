// The main window's tab line and its pages: the tree tab, cached tabs of
// documents, schemes and libraries, designer and system tabs, and the close
// callbacks that lead a tab's close button to the object behind the page.
#include <cstring>

#include "client-v6/dk/designer_tabs.h"
#include "client-v6/dk/tab_stub_info.h"
#include "common/session_data.h"
#include "thinclient/docbrowser/document_tab.h"
#include "thinclient/forms/form.h"
#include "thinclient/forms/form_dialog.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/main_window.h"
#include "thinclient/schemes/library_tab.h"
#include "thinclient/schemes/scheme_editor_tab.h"
#include "thinclient/schemes/scheme_tab.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/tools/object_launcher_task.h"
#include "thinclient/core/connection_services.h"
#include "adt/adt_assert.h"

void MainWindow::createTabLine()
{
    _tabs = new gui::ChromeTabs(nullptr, gui::ws320x240);
    fillLayer(_layer, *_tabs);
    // Shown once somebody is logged in; the login screens have the room.
    _tabs->hide();
}

void MainWindow::dropCreatingForms()
{
    Fl::remove_timeout(waitCreateFormTimeout, this);
    Fl::remove_timeout(waitCreateDialogTimeout, this);
    Fl::remove_timeout(processExecuteExternFileTimeout, this);
    adt::Array<TopForm*> forms = _pendingForms;
    _pendingForms.clear();
    if (_creatingForm)
        forms.pushBack(_creatingForm);
    _creatingForm = nullptr;
    for (TopForm* form : forms)
        delete form;
    _creatingDialog.reset();
}

void MainWindow::openFirstTabs()
{
    if (!_tabs->visible()) {
        _tabs->show();
        gui::damage_viewport();
    }
    if (_firstTabsDone)
        return;
    _firstTabsDone = true;
    if (nodeActivation.nodeId != 0) {
        activateNodeByUrl(std::move(nodeActivation));
        return;
    }
    if (_treeBrowserEnabled || cmdParamGotoNodeId != 0) {
        initMtdTreeTab();
        if (cmdParamGotoNodeId != 0) {
            showNode(cmdParamGotoNodeId);
            cmdParamGotoNodeId = 0;
        }
    }
}

bool MainWindow::activate(Fl_Widget* page)
{
    const bool done = _tabs->activate_tab(page);
    gui::damage_viewport();
    return done;
}

void MainWindow::freeTab(forms::FormTab* tab)
{
    auto* form = dynamic_cast<TopForm*>(tab);
    ADT_ASSERT(form != nullptr);
    if (form)
        form->waitCloseQuery();
}

void MainWindow::callbackCloseForm(Fl_Widget*, void* page)
{
    if (!mainWindow)
        return;
    if (TopForm* form = mainWindow->_formCache.find(static_cast<Fl_Widget*>(page)))
        form->queryCloseTab();
}

void MainWindow::callbackCloseTab(Fl_Widget*, void* page)
{
    if (!mainWindow)
        return;
    if (gui::CachedTab* tab = mainWindow->_tabCache.find(static_cast<Fl_Widget*>(page)))
        tab->queryCloseTab();
}

void MainWindow::callbackCloseDesignerTab(Fl_Widget*, void* page)
{
    if (!mainWindow)
        return;
    // System tabs are designable tabs too.
    if (auto* tab = dynamic_cast<gui::DesignableTab*>(static_cast<Fl_Widget*>(page)))
        tab->queryCloseTab();
}

bool MainWindow::createDocumentTab(double nodeId, const char* caption, int32_t imageId, bool edit, int32_t mode)
{
    if (gui::CachedTab* tab = _tabCache.get(nodeId))
        return activate(tab->getTabWidget());
    gui::TabWindow* tab;
    if (edit) {
        auto* doc = new gui::DocumentTab(&_tabCache, caption);
        doc->initNewDocument(nodeId);
        tab = doc;
    } else {
        auto* browser = new gui::DocumentBrowserTab(&_tabCache, caption);
        browser->initNewDocument(nodeId, mode, -1);
        tab = browser;
    }
    _tabs->add_tab(tab, caption, callbackCloseTab, imageId);
    return activate(tab);
}

bool MainWindow::createDocumentTabContent(const adt::MemoryBuffer& content, double nodeId, const char* caption,
                                          bool flag)
{
    auto* browser = new gui::DocumentBrowserTab(&_tabCache, caption);
    browser->initNewDocument(content, nodeId, caption, -1, -1, flag);
    _tabs->add_tab(browser, caption, callbackCloseTab, 31);
    return activate(browser);
}

namespace {

gui::TabWindow* newSchemeTab(gui::TabCache* cache, double nodeId, const schemes::SchemeControlProps& props,
                             const char* caption, bool editor, bool metadataNodeButton)
{
    if (!editor)
        return new schemes::SchemeTab(cache, caption, nodeId);
    auto* tab = new schemes::SchemeEditorTab(cache, caption, nodeId, props);
    tab->init(false, false);
    tab->useMetadataNode(metadataNodeButton);
    tab->closeCallback = MainWindow::callbackCloseTab;
    return tab;
}

gui::TabWindow* tabWindowAround(Fl_Widget* w)
{
    for (Fl_Widget* p = w; p; p = p->parent())
        if (auto* tab = dynamic_cast<gui::TabWindow*>(p))
            return tab;
    return nullptr;
}

} // namespace

bool MainWindow::createSchemeTab(double nodeId, const schemes::SchemeControlProps& props, const char* caption,
                                 int32_t imageId, bool editor, bool metadataNodeButton, int32_t)
{
    if (gui::CachedTab* tab = _tabCache.get(nodeId))
        return activate(tab->getTabWidget());
    updateSchemesConfig();
    gui::TabWindow* tab = newSchemeTab(&_tabCache, nodeId, props, caption, editor, metadataNodeButton);
    _tabs->add_tab(tab, caption, callbackCloseTab, imageId);
    return activate(tab);
}

bool MainWindow::createSchemeSubTab(double nodeId, const schemes::SchemeControlProps& props, const char* caption,
                                    int32_t imageId, bool editor, bool metadataNodeButton, int32_t,
                                    Fl_Widget* current)
{
    if (gui::CachedTab* tab = _tabCache.get(nodeId))
        return activate(tab->getTabWidget());
    updateSchemesConfig();
    gui::TabWindow* tab = newSchemeTab(&_tabCache, nodeId, props, caption, editor, metadataNodeButton);
    _tabs->substitution_tab(tabWindowAround(current), tab, caption, callbackCloseTab, imageId);
    return activate(tab);
}

bool MainWindow::createPrimitiveSchemeTab(double primitiveId, double ownerId, const char* caption, int32_t imageId,
                                          const adt::MemoryBuffer& content, void (*callback)(Fl_Widget*, void*))
{
    if (gui::CachedTab* tab = _tabCache.get(primitiveId))
        return activate(tab->getTabWidget());
    updateSchemesConfig();
    auto* tab = new schemes::SchemeEditorTab(&_tabCache, caption, primitiveId);
    tab->init(true, true);
    tab->primitiveCallback = callback;
    tab->addPrimitiveScheme(content, ownerId);
    tab->closeCallback = callbackCloseTab;
    _tabs->add_tab(tab, caption, callbackCloseTab, imageId);
    const bool done = activate(tab);
    if (Fl::focus() != tab->editor())
        tab->editor()->take_focus();
    return done;
}

bool MainWindow::findSchemeTab(double nodeId, bool editor) const
{
    gui::CachedTab* tab = _tabCache.get(nodeId);
    if (editor)
        return dynamic_cast<schemes::SchemeEditorTab*>(tab) != nullptr;
    return dynamic_cast<schemes::SchemeTab*>(tab) != nullptr;
}

bool MainWindow::createLibraryTab(double nodeId, double secondId, const char* caption, int32_t imageId, int32_t,
                                  bool flag)
{
    if (gui::CachedTab* tab = _tabCache.get(nodeId))
        return activate(tab->getTabWidget());
    auto* tab = new schemes::LibraryTab(&_tabCache, caption, nodeId, secondId, flag);
    _tabs->add_tab(tab, caption, callbackCloseTab, imageId);
    const bool done = activate(tab);
    tab->setFocus();
    return done;
}

bool MainWindow::activateDesignerTab(double tabId)
{
    gui::DesignableTab* tab = _designerTabCache.get(tabId);
    if (!tab || tab->isStubTab())
        return false;
    activate(tab->getTabWidget());
    return true;
}

void MainWindow::openDesignerTab(double tabId, int32_t mode)
{
    if (activateDesignerTab(tabId) || tabId == 0)
        return;
    core::addServerConnectionNetTask(nullptr, new tools::ObjectLauncherTask(tabId, mode));
}

void MainWindow::replaceDesignerTab(gui::DesignableTab* old, dk::GenericDesigner* designer)
{
    _designerTabCache.replace(designer);
    Fl_Widget* oldWidget = old->getTabWidget();
    _tabs->replace_tab(oldWidget, designer, designer->getWindowCaption(), callbackCloseDesignerTab,
                       designer->getTabImageId());
    delete oldWidget;
}

void MainWindow::createDesignerTab(dk::GenericDesigner* designer)
{
    gui::DesignableTab* old = _designerTabCache.get(designer->getTabId());
    if (old && old->isStubTab()) {
        replaceDesignerTab(old, designer);
    } else {
        _designerTabCache.add(designer);
        _tabs->add_tab(designer, designer->getWindowCaption(), callbackCloseDesignerTab, designer->getTabImageId());
    }
    activate(designer);
}

void MainWindow::reopenDesignerTab(dk::GenericDesigner* designer)
{
    if (gui::DesignableTab* old = _designerTabCache.get(designer->getTabId())) {
        replaceDesignerTab(old, designer);
    } else {
        _designerTabCache.add(designer);
        _tabs->add_tab(designer, designer->getWindowCaption(), callbackCloseDesignerTab, designer->getTabImageId());
    }
    activate(designer);
}

void MainWindow::closeDesignerStubTab(double tabId)
{
    gui::DesignableTab* tab = _designerTabCache.get(tabId);
    if (!tab || !tab->isStubTab() || activeTab() != tab->getTabWidget())
        return;
    activateDefaultTab();
    tab->queryCloseTab();
    gui::damage_viewport();
}

void MainWindow::resetDesignerStubTab(double tabId)
{
    gui::DesignableTab* tab = _designerTabCache.get(tabId);
    if (!tab || !tab->isStubTab() || activeTab() != tab->getTabWidget())
        return;
    activateDefaultTab();
    if (auto* stub = dynamic_cast<dk::DesignerStubTab*>(tab->getTabWidget()))
        stub->reset();
    gui::damage_viewport();
}

gui::GenericSystemTab* MainWindow::activateSystemTab(const char* name)
{
    gui::GenericSystemTab* tab = _systemTabCache.get(adt::LongString(name ? name : ""));
    if (tab)
        activate(tab->getTabWidget());
    return tab;
}

void MainWindow::createSystemTab(gui::GenericSystemTab* tab)
{
    _systemTabCache.add(tab);
    _tabs->add_tab(tab->getTabWidget(), tab->getTabTitle().c_str(), callbackCloseDesignerTab, tab->getTabImageId());
    activate(tab->getTabWidget());
}

void MainWindow::forgetCreating(const Fl_Widget* w)
{
    if (_creatingForm == w)
        _creatingForm = nullptr;
    for (size_t i = 0; i < _pendingForms.count(); ++i)
        if (_pendingForms[i] == w) {
            _pendingForms.deleteAt(i);
            break;
        }
    // The dialog owns its tab: it is being destroyed with it, not again.
    if (_creatingDialog && _creatingDialog->formTab() == w)
        (void)_creatingDialog.release();
}

void MainWindow::tabDestroing(Fl_Widget* w)
{
    // Designer and system tabs leave their caches by themselves.
    forgetCreating(w);
    _tabs->remove_tab(w);
    gui::damage_viewport();
}

bool MainWindow::canPopTab(Fl_Widget* w)
{
    forgetCreating(w);
    return _tabs->can_pop_tab(w);
}

void MainWindow::popTab(Fl_Widget* w)
{
    forgetCreating(w);
    _tabs->pop_tab(w);
    gui::damage_viewport();
}

Fl_Widget* MainWindow::activeTab() const
{
    return _tabs->active_tab();
}

Fl_Widget* MainWindow::currentVisibleTab() const
{
    if (!_tabs->visible() || _tabs->page_count() == 0)
        return nullptr;
    Fl_Widget* tab = _tabs->active_tab();
    return tab && tab->visible() ? tab : nullptr;
}

bool MainWindow::showTab(Fl_Widget* w)
{
    return _tabs->tab_index(w) >= 0 && activate(w);
}

void MainWindow::setTabTitle(Fl_Widget* w, const char* title)
{
    if (_tabs->button_of(w))
        _tabs->set_title(w, adt::LongString(title ? title : ""));
}

void MainWindow::setTreeBrowserEnabled(bool enabled)
{
    _treeBrowserEnabled = enabled;
    if (!enabled && _navigator)
        _tabs->remove_tab(_navigator);
}

void MainWindow::activateDefaultTab()
{
    if (_navigator && _tabs->tab_index(_navigator) < 0) {
        _tabs->add_tab(_navigator, serverAgentName.c_str(), nullptr, 0);
        _tabs->do_first(_navigator, _treeBrowserActive);
    }
    initMtdTreeTab();
    if (_navigator)
        activate(_navigator);
}

void MainWindow::tryRepeatInitMtdTree()
{
    if (!_navigator && _firstTabsDone && nodeActivation.nodeId <= 0)
        _firstTabsDone = false;
}

void MainWindow::storeSchemesConfig(gui::CachedTab*)
{
    for (size_t i = 0; i < _tabCache.count(); ++i)
        if (dynamic_cast<schemes::SchemeEditorTab*>(_tabCache.getByIndex(i)))
            return;
    schemes::GlobalConfigurator::instance().flush();
}

void MainWindow::updateSchemesConfig()
{
    if (auto* editor = dynamic_cast<schemes::SchemeEditorTab*>(activeTab())) {
        editor->updateConfig();
        return;
    }
    for (int i = _tabs->children() - 1; i >= 1; --i)
        if (auto* editor = dynamic_cast<schemes::SchemeEditorTab*>(_tabs->child(i))) {
            editor->updateConfig();
            return;
        }
}

void MainWindow::detectScriptBusy()
{
    constexpr uint32_t ColorQuiet = 37;
    constexpr uint32_t ColorBusy = 0x80000000;
    bool busy = false;
    if (gui::Window* modal = gui::modal_window()) {
        auto* framework = dynamic_cast<forms::WindowWithScriptFramework*>(modal);
        if (!framework) {
            setStatus(_statusText.c_str(), ColorQuiet);
            return;
        }
        busy = framework->scriptIsRunning();
    } else if (auto* framework = dynamic_cast<forms::WindowWithScriptFramework*>(activeTab())) {
        busy = framework->scriptIsRunning();
    } else {
        // Nothing in front runs a script: forms on their way are the work.
        busy = hasCreatingTopForms();
    }
    if (!busy) {
        setStatus(_statusText.c_str(), ColorQuiet);
        return;
    }
    if (!_scriptBusyLastFrame)
        _scriptBusySince = core::frameTick;
    _scriptBusy = true;
    setStatus(_statusText.c_str(), ColorBusy);
}

void MainWindow::notifyActiveTabChange()
{
    Fl_Widget* active = activeTab();
    if (active == _lastActiveTab)
        return;
    _lastActiveTab = active;
    // The buttons belong to the tab that set them; the new tab puts its own.
    const int before = _statusButtons->children();
    _statusButtons->removeAll();
    if (auto* page = dynamic_cast<gui::GenericCachedTab*>(active))
        page->notifyTabActivated();
    if (_statusButtons->children() != before) {
        _statusButtons->updateSizes();
        _statusBar.relayout();
    }
}

void MainWindow::restoreDesignerStubTabs(core::ComponentConfigurations& configuration)
{
    if (_restoreStubTabs)
        return;
    dk::TabStubInfoConfiguration stubs(configuration);
    stubs.load();
    // A configuration without placeholders leaves the one restore for a
    // later one that has them.
    if (stubs.begin() == stubs.end())
        return;
    _restoreStubTabs = true;
    for (const dk::TabStubInfo& info : stubs) {
        auto* stub = new dk::DesignerStubTab(info, info.imageId);
        _designerTabCache.add(stub);
        _tabs->add_tab(stub, info.caption.c_str(), callbackCloseDesignerTab, info.imageId);
    }
    _tabs->relayout();
}
