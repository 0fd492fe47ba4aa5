// Opening nodes from the main window: an open tab that shows the node is
// activated; otherwise a launcher task fetches the node and calls back to
// create the tab. Top forms enter the tab line one at a time, in order, once
// their form is ready.
#include <cstring>

#include "common/session_data.h"
#include "thinclient/core/audit_event.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/forms/form.h"
#include "thinclient/forms/form_dialog.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/tools/object_launcher_task.h"

namespace {

tools::LaunchParams launchParamsOf(const forms::CreateFormParams& params)
{
    tools::LaunchParams launch;
    launch.holderNodeId = params.holderNodeId;
    launch.caption = params.caption;
    launch.windowKey = params.windowKey;
    launch.activateFunction = params.activateFunction;
    launch.textParams = params.textParams;
    launch.hasBinaryParams = params.hasBinaryParams;
    launch.binaryParams.assign(reinterpret_cast<const char*>(params.binaryParams.Data()),
                               params.binaryParams.Size());
    launch.params = params.params;
    launch.useBuiltinParams = params.useBuiltinParams;
    return launch;
}

bool sameKey(const adt::LongString& a, const char* b)
{
    return std::strcmp(a.c_str(), b ? b : "") == 0;
}

} // namespace

void MainWindow::executeNode(double nodeId, int32_t mode)
{
    for (size_t i = 0; i < _formCache.count(); ++i) {
        TopForm* form = _formCache.at(i);
        if (form->nodeId() == nodeId && form->holderNodeId() == 0) {
            activate(form);
            return;
        }
    }
    if (gui::CachedTab* tab = _tabCache.get(nodeId)) {
        activate(tab);
        return;
    }
    if (nodeId == 0)
        return;
    core::addServerConnectionNetTask(nullptr, new tools::ObjectLauncherTask(nodeId, mode));
}

void MainWindow::executeNode(double nodeId, int32_t mode, const forms::CreateFormParams& params)
{
    if (nodeId == 0)
        return;
    core::addServerConnectionNetTask(nullptr, new tools::ObjectLauncherTask(nodeId, mode, launchParamsOf(params)));
}

bool MainWindow::activateRuntimeTab(double nodeId, double holderNodeId, int32_t nodeType)
{
    if (nodeType == tools::NodeTypeForm) {
        TopForm* form = _formCache.find(nodeId, holderNodeId);
        return form && activate(form);
    }
    gui::CachedTab* tab = _tabCache.get(nodeId);
    return tab && activate(tab);
}

void MainWindow::executeDocumentNode(double nodeId, int32_t mode, int32_t kind)
{
    if (TopForm* form = _formCache.get(nodeId)) {
        activate(form);
        return;
    }
    if (nodeId != 0)
        core::addServerConnectionNetTask(nullptr, new tools::ObjectLauncherDocumentTask(nodeId, mode, kind));
}

bool MainWindow::showFormWithWindowKey(const char* key)
{
    for (int i = 1; i < _tabs->children(); ++i)
        if (auto* tab = dynamic_cast<forms::FormTab*>(_tabs->child(i)))
            if (sameKey(tab->windowKey(), key))
                return activate(tab);
    return false;
}

Fl_Widget* MainWindow::formWithWindowKey(const char* key, double nodeId)
{
    const bool keyGiven = key && *key;
    for (int i = 1; i < _tabs->children(); ++i) {
        auto* tab = dynamic_cast<forms::FormTab*>(_tabs->child(i));
        if (!tab || !sameKey(tab->windowKey(), key))
            continue;
        if (nodeId < 0 || keyGiven || tab->form()->getHolderNodeId() == nodeId)
            return tab;
    }
    return nullptr;
}

void MainWindow::executeClientActivateNode(double nodeId, bool newInstance, const char* windowKey)
{
    const bool keyGiven = windowKey && *windowKey;
    if (!newInstance && keyGiven && showFormWithWindowKey(windowKey))
        return;
    if (Fl_Widget* tab = formWithWindowKey("", nodeId); tab && !newInstance && !keyGiven) {
        activate(tab);
        return;
    }
    if (nodeId == 0)
        return;
    auto* task = new tools::ObjectLauncherTask(nodeId);
    task->useBuiltinParams();
    if (keyGiven)
        task->useFormWindowKey(windowKey);
    core::addServerConnectionNetTask(nullptr, task);
}

void MainWindow::activateNodeByUrl(NodeActivation&& activation)
{
    const NodeActivation request = activation;
    activation = NodeActivation();
    if (core::hasServerConnection())
        core::addServerConnectionNetTask(
            nullptr, new core::RegisterAuditEventTask(nullptr, request.nodeId, core::AuditEventActivation, nullptr, 0, 0));
    if (!request.newInstance) {
        if (TopForm* form = _formCache.find(request.nodeId, request.windowKey.c_str())) {
            if (form->hasActivationEvent()) {
                activate(form);
                form->executeActivationEvent(request.activateFunction.c_str(), request.params);
                return;
            }
        }
    }
    if (!core::hasServerConnection())
        return;
    auto* task = new tools::ObjectLauncherTask(request.nodeId);
    if (request.windowKey.Length())
        task->useFormWindowKey(request.windowKey.c_str());
    task->activationParams(request.params, request.activateFunction.c_str());
    core::addServerConnectionNetTask(nullptr, task);
}

bool MainWindow::checkNodeActivationReadiness() const
{
    return _creatingForm != nullptr || _pendingForms.count() != 0;
}

bool MainWindow::hasCreatingTopForms() const
{
    return _creatingDialog != nullptr || checkNodeActivationReadiness();
}

bool MainWindow::isTopFormCreating(const Fl_Widget* w) const
{
    if (!w)
        return false;
    if (w == _creatingForm || (_creatingDialog && _creatingDialog->formTab() == w))
        return true;
    for (TopForm* form : _pendingForms)
        if (form == w)
            return true;
    return false;
}

TopForm* MainWindow::createTopForm(const forms::CreateFormParams& params, adt::TaggedReader& reader, int64_t value)
{
    if (_creatingDialog)
        return nullptr;
    auto* form = new TopForm(params.node.id, params.holderNodeId, &_formCache);
    form->saveParams(params);
    form->createForm(params, reader, value);
    if (form->kind == forms::FormTab::KindModal) {
        if (params.activateFunction.Length() != 0) {
            gui::error_dialog("Активация модальных форм не поддерживается", "", false);
            delete form;
            return nullptr;
        }
        _creatingDialog = std::make_unique<forms::FormDialog>(form, forms::FormDialog::FlagSelfOwning);
        if (!form->form()->launchReady()) {
            Fl::add_timeout(0, waitCreateDialogTimeout, this);
        } else {
            _creatingDialog->launch();
            // The launched dialog looks after itself from here on.
            (void)_creatingDialog.release();
        }
        return nullptr;
    }
    form->setWindowKey(params.windowKey.c_str());
    if (!_creatingForm)
        _creatingForm = form;
    else
        _pendingForms.pushBack(form);
    waitCreateForm();
    return form;
}

void MainWindow::showTopForm(TopForm* form)
{
    if (form->stateFlags & forms::FormTab::StateDoNotShow) {
        delete form;
        return;
    }
    _tabs->add_tab(form, form->form()->caption().c_str(), callbackCloseForm, form->form()->imageId());
    activate(form);
}

namespace {

bool formFailed(const TopForm* form)
{
    return (form->form()->topState() & (forms::Form::StateFailed | forms::Form::StateClosed)) != 0;
}

} // namespace

void MainWindow::waitCreateForm()
{
    if (_creatingForm) {
        TopForm* form = _creatingForm;
        if (form->form()->launchReady()) {
            _creatingForm = nullptr;
            showTopForm(form);
        } else if (!formFailed(form)) {
            for (size_t i = _pendingForms.count(); i-- > 0;) {
                TopForm* pending = _pendingForms[i];
                if (pending->form()->launchReady()) {
                    _pendingForms.deleteAt(i);
                    showTopForm(pending);
                } else if (formFailed(pending)) {
                    _pendingForms.deleteAt(i);
                    delete pending;
                }
            }
            Fl::add_timeout(0, waitCreateFormTimeout, this);
            return;
        } else {
            _creatingForm = nullptr;
            delete form;
        }
        if (_creatingForm)
            return;
    }
    if (_pendingForms.count() != 0) {
        _creatingForm = _pendingForms[0];
        _pendingForms.deleteAt(0);
        Fl::add_timeout(0, waitCreateFormTimeout, this);
    }
}

void MainWindow::waitCreateFormTimeout(void* window)
{
    if (window)
        static_cast<MainWindow*>(window)->waitCreateForm();
}

void MainWindow::waitCreateDialog()
{
    if (!_creatingDialog)
        return;
    forms::FormTab* tab = _creatingDialog->formTab();
    if (tab && !tab->form()->launchReady()) {
        Fl::add_timeout(0, waitCreateDialogTimeout, this);
        return;
    }
    forms::FormDialog* dialog = _creatingDialog.release();
    dialog->launch();
}

void MainWindow::waitCreateDialogTimeout(void* window)
{
    if (window)
        static_cast<MainWindow*>(window)->waitCreateDialog();
}

void MainWindow::showNode(double nodeId)
{
    if (nodeId == 0)
        return;
    activateDefaultTab();
    if (auto* tree = dynamic_cast<gui::MtdTreeGroup*>(_navigator))
        tree->tree()->showNode(nodeId, false);
}
