// Closing the application: every dialog, form and tab is asked in a fixed
// order, those that close late are waited for, any of them may refuse, and
// with several tabs open the user confirms first. The query never blocks the
// frame loop: whenever something is still closing it comes back at the next
// zero-delay timeout.
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/forms/form_dialog.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "client-v6/dk/tab_stub_info.h"
#include "thinclient/core/component_configurations.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/alerts.h"

namespace {

constexpr const char* CloseConfirmText = "Подтвердите выход из программы. Все вкладки будут закрыты.";

// Modal results of the confirmation.
constexpr int ResultOk = 1;
constexpr int ResultCancel = 2;
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;
constexpr int ResultClose = 8;

} // namespace

void MainWindow::setApplicationExitCode(ExitCodes code)
{
    if (core::batchMode)
        applicationExitCode = code;
}

void MainWindow::queryCloseTimeout(void* window)
{
    if (window)
        static_cast<MainWindow*>(window)->queryClose();
}

void MainWindow::queryClose()
{
    _closeQueryRunning = true;
    // Forms still waiting behind the one being created were never shown:
    // nobody will see them now.
    adt::Array<TopForm*> pending = _pendingForms;
    _pendingForms.clear();
    for (TopForm* form : pending)
        delete form;

    const CloseStep outcome = [this] {
        for (CloseStep (MainWindow::*step)() : {&MainWindow::closeCreatingDialog, &MainWindow::closeModalWindow,
                                                &MainWindow::closeCreatingForm, &MainWindow::confirmCloseStep}) {
            const CloseStep result = (this->*step)();
            if (result != CloseStep::Continue)
                return result;
        }
        CloseStep result = closeCachedTabs(_tabCache);
        if (result == CloseStep::Continue)
            result = closeCachedTabs(_formCache);
        if (result == CloseStep::Continue)
            result = closeDesignableTabs(_designerTabCache);
        if (result == CloseStep::Continue)
            result = closeDesignableTabs(_systemTabCache);
        return result;
    }();
    switch (outcome) {
    case CloseStep::Retry:
        // One retry at a time, whoever asked this turn.
        Fl::remove_timeout(queryCloseTimeout, this);
        Fl::add_timeout(0, queryCloseTimeout, this);
        return;
    case CloseStep::Cancel:
        cancelCloseQuery();
        return;
    case CloseStep::Continue:
        finishCloseQuery();
        return;
    }
}

void MainWindow::cancelCloseQuery()
{
    // The window's close request that may have started the query must not
    // start another one.
    _closeQueryRunning = false;
    fl_quit = false;
    _closeQueryState = CloseNotAsked;
}

MainWindow::CloseStep MainWindow::closeCreatingDialog()
{
    if (!_creatingDialog)
        return CloseStep::Continue;
    // The dialog has not been shown yet: its form decides.
    forms::FormTab* tab = _creatingDialog->formTab();
    if (!tab) {
        _creatingDialog.reset();
        return CloseStep::Continue;
    }
    if (tab->isTabClosing())
        return CloseStep::Retry;
    tab->waitCloseQuery();
    if (!_creatingDialog)
        return CloseStep::Continue;
    return tab->isTabClosing() ? CloseStep::Retry : CloseStep::Cancel;
}

MainWindow::CloseStep MainWindow::closeModalWindow()
{
    gui::Window* modal = gui::modal_window();
    if (!modal)
        return CloseStep::Continue;
    // A question nobody needs once the application goes is cancelled; any
    // other one must be answered by the user first.
    if (dynamic_cast<gui::AutoClosableWindow*>(modal))
        modal->modalResult(ResultCancel);
    return CloseStep::Retry;
}

MainWindow::CloseStep MainWindow::closeCreatingForm()
{
    TopForm* form = _creatingForm;
    if (!form)
        return CloseStep::Continue;
    if (form->isTabClosing())
        return CloseStep::Retry;
    form->waitCloseQuery();
    if (_creatingForm != form)
        return CloseStep::Continue;
    return form->isTabClosing() ? CloseStep::Retry : CloseStep::Cancel;
}

MainWindow::CloseStep MainWindow::confirmCloseStep()
{
    if (_openTabCount <= 1 || _closeQueryState == CloseConfirmed)
        return CloseStep::Continue;
    waitCloseQuery();
    switch (_closeQueryState) {
    case CloseAsking:
        return CloseStep::Retry;
    case CloseRefusedByUser:
        return CloseStep::Cancel;
    default:
        return CloseStep::Continue;
    }
}

void MainWindow::waitCloseQuery()
{
    if (!_closeConfirmDialog) {
        _closeConfirmDialog.reset(gui::confirmClose(CloseConfirmText));
        _closeQueryState = CloseAsking;
        return;
    }
    switch (_closeConfirmDialog->modalResult()) {
    case ResultOk:
    case ResultYes:
        _closeConfirmDialog.reset();
        _closeQueryState = CloseConfirmed;
        return;
    case ResultCancel:
    case ResultNo:
    case ResultClose:
        _closeConfirmDialog.reset();
        _closeQueryState = CloseRefusedByUser;
        return;
    default:
        _closeQueryState = CloseAsking;
        return;
    }
}

namespace {

TopForm* entryAt(const FormCache& cache, size_t i)
{
    return cache.at(i);
}

// The tab caches' arrays.
template <class Cache>
auto* entryAt(const Cache& cache, size_t i)
{
    return cache.getByIndex(i);
}

} // namespace

// The first page of the cache is asked, then the next first one, until the
// cache is empty; a page that closes late is waited for, one that refuses
// ends the query.
template <class Cache>
MainWindow::CloseStep MainWindow::closeCachedTabs(Cache& cache)
{
    while (!cache.isEmpty()) {
        auto* first = entryAt(cache, 0);
        if (first->isTabClosing())
            return CloseStep::Retry;
        first->waitCloseQuery();
        if (cache.isEmpty())
            return CloseStep::Continue;
        if (entryAt(cache, 0) == first)
            return first->isTabClosing() ? CloseStep::Retry : CloseStep::Cancel;
    }
    return CloseStep::Continue;
}

// Designer and system tabs are told from the newest down. One that agrees may
// stay open (its place is kept for the next start); one that refuses cancels
// the close for all of them.
template <class Cache>
MainWindow::CloseStep MainWindow::closeDesignableTabs(Cache& cache)
{
    if (cache.isEmpty())
        return CloseStep::Continue;
    for (size_t i = cache.count(); i-- > 0;) {
        if (i >= cache.count())
            continue;
        auto* tab = entryAt(cache, i);
        if (tab->isTabClosing())
            return CloseStep::Retry;
        if (!tab->notifyClose()) {
            cache.notifyCancelClose();
            return CloseStep::Cancel;
        }
        if (i < cache.count() && entryAt(cache, i) == tab && tab->isTabClosing())
            return CloseStep::Retry;
    }
    return CloseStep::Continue;
}

void MainWindow::storeTabLayout()
{
    if (!mainWindowConfiguration)
        return;
    // Designers and their placeholders, in tab order, come back as
    // placeholders at the next start.
    dk::TabStubInfoConfiguration stubs(*mainWindowConfiguration);
    for (int i = 0; i < _tabs->page_count(); ++i) {
        auto* designer = dynamic_cast<dk::DesignerTabBase*>(_tabs->child(i + 1));
        if (!designer)
            continue;
        dk::TabStubInfo info;
        info.nodeId = designer->getTabId();
        info.caption = adt::LongString(designer->getWindowCaption());
        info.imageId = designer->getTabImageId();
        stubs.pushBack(info);
    }
    stubs.store();
    mainWindowConfiguration->storeNodeConfiguration();
}

void MainWindow::finishCloseQuery()
{
    storeTabLayout();
    if (_navigator) {
        if (_tabs->tab_index(_navigator) >= 0)
            _tabs->remove_tab(_navigator);
        delete _navigator;
        _navigator = nullptr;
    }
    _quitRequested = true;
    _quitRule = QuitAtOnce;
    _closeQueryState = CloseNotAsked;
    DeactivateMainLoop();
}

bool MainWindow::closeCheckHolds() const
{
    if (_tabs->page_count() != 0 || nodeActivation.nodeId != 0 || hasScriptModules() || _initProcess)
        return false;
    return !(serverConnection && serverConnection->hasNetTasks());
}

void MainWindow::checkClose()
{
    if (!closeCheckHolds())
        return;
    if (hasCreatingTopForms() || _creatingDialog) {
        Fl::add_timeout(0, static_cast<void (*)(void*)>(&MainWindow::checkClose), this);
        return;
    }
    queryClose();
}

void MainWindow::checkClose(void* window)
{
    auto* self = static_cast<MainWindow*>(window);
    if (!self || !self->closeCheckHolds() || self->hasCreatingTopForms() || self->_creatingDialog)
        return;
    self->queryClose();
}

void MainWindow::countOpenTabs()
{
    const int32_t n = _tabs->page_count();
    if (n != 0) {
        _openTabCount = n;
    } else if (_openTabCount == 0) {
        checkClose();
    } else if (!hasCreatingTopForms() && !hasScriptModules()) {
        // The user closed the last tab: the start-up script runs again, and
        // the application ends if it opens nothing.
        _openTabCount = 0;
        startInitializeProcess(1);
    }
}
