// Opening nodes from the main window: an open tab that shows the node is
// activated; otherwise a launcher task fetches the node and calls back to
// create the tab. Top forms enter the tab line one at a time, in order, once
// their form is ready.
#include <algorithm>
#include <cstring>
#include <string>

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
#include "thinclient/gui/widgets/gui_drop_files.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/debug_form.h"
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
        activate(tab->getTabWidget());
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
    return tab && activate(tab->getTabWidget());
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

namespace {

// The activation's argument: the buffer when given, else the text, else
// an empty buffer.
void runActivation(forms::Form* form, const char* activateFunc, const adt::MemoryBuffer* binaryParams,
                   const adt::LongString* textParams)
{
    if (binaryParams)
        form->initAndRunActivateParams(activateFunc, *binaryParams);
    else if (textParams)
        form->initAndRunActivateParams(activateFunc, *textParams);
    else
        form->initAndRunActivateParams(activateFunc, adt::MemoryBuffer());
}

bool formBusy(forms::Form* form)
{
    return !form->launchReady() || form->checkWorkingProcesses(true) == 1;
}

} // namespace

namespace {

// The launch of an activator: a copy of the binary parameters when given,
// else the text, else an empty buffer.
tools::LaunchParams activatorLaunch(const char* activateFunc, const adt::MemoryBuffer* binaryParams,
                                    const adt::LongString* textParams, const char* windowKey)
{
    tools::LaunchParams launch;
    launch.windowKey.Assign(windowKey ? windowKey : "");
    launch.activateFunction.Assign(activateFunc ? activateFunc : "");
    if (binaryParams) {
        launch.hasBinaryParams = true;
        launch.binaryParams.assign(reinterpret_cast<const char*>(binaryParams->Data()), binaryParams->Size());
    } else if (textParams) {
        launch.textParams = *textParams;
    } else {
        launch.hasBinaryParams = true;
    }
    return launch;
}

} // namespace

int32_t MainWindow::executeWithActivatorNode(const core::NodeInfo& node, const char* activateFunc,
                                             const adt::MemoryBuffer* binaryParams,
                                             const adt::LongString* textParams, bool newInstance,
                                             const char* windowKey)
{
    if (!core::hasServerConnection())
        return 0;
    if (node.type == tools::NodeTypeScriptModule) {
        const tools::LaunchParams launch = activatorLaunch(activateFunc, binaryParams, textParams, "");
        core::addServerConnectionNetTask(nullptr, new tools::ScriptModuleLauncherTask(node, launch));
        return 0;
    }
    if (node.type != tools::NodeTypeForm)
        return 0;
    const bool keyGiven = windowKey && *windowKey;
    forms::FormTab* target = nullptr;
    if (!newInstance && keyGiven) {
        for (int i = 1; i < _tabs->children() && !target; ++i)
            if (auto* tab = dynamic_cast<forms::FormTab*>(_tabs->child(i)); tab && sameKey(tab->windowKey(), windowKey))
                target = tab;
    }
    if (!target && !newInstance && !keyGiven)
        target = dynamic_cast<forms::FormTab*>(formWithWindowKey("", node.id));
    if (target) {
        if (formBusy(target->form()))
            return 1;
        activate(target);
        runActivation(target->form(), activateFunc, binaryParams, textParams);
        return 0;
    }
    core::addServerConnectionNetTask(
        nullptr, new tools::FormLauncherTask(node, activatorLaunch(activateFunc, binaryParams, textParams, windowKey)));
    return 0;
}

void MainWindow::updateDragAndDropRect(Fl_Widget* w)
{
    if (!w) {
        _dragAndDropRect[2] = _dragAndDropRect[3] = 0;
        return;
    }
    _dragAndDropRect[0] = w->x();
    _dragAndDropRect[1] = w->y();
    _dragAndDropRect[2] = w->w();
    _dragAndDropRect[3] = w->h();
}

Fl_Widget* MainWindow::findWidgetForDrop(Fl_Group* group, int x, int y, bool askForms)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (!child->visible() || !child->active())
            continue;
        if (askForms)
            if (auto* form = dynamic_cast<forms::Form*>(child))
                if (Fl_Widget* control = form->findControlForDrop(x, y))
                    return control;
        if (auto* target = dynamic_cast<gui::IDropFiles*>(child); target && target->canDrop(x, y))
            return child;
        if (auto* inner = child->as_group())
            if (Fl_Widget* found = findWidgetForDrop(inner, x, y, askForms))
                return found;
    }
    return nullptr;
}

namespace {

// The UTF-8 sequence length of a lead byte.
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

void dropFilesOnMainWindow(int x, int y, unsigned long, char*, int, void*, unsigned long)
{
    if (!mainWindow || !Fl::has_sdl_drop_ev || x < 0 || y < 0)
        return;
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;
    Fl_Widget* widget = MainWindow::findWidgetForDrop(mainWindow.get(), x, y, true);
    auto* target = dynamic_cast<gui::IDropFiles*>(widget);
    if (!target)
        return;
    const char* text = Fl::e_text ? Fl::e_text : "";
    const int length = Fl::e_text ? Fl::e_length : 0;
    std::string line;
    uint64_t index = 0;
    for (int i = 0; i < length;) {
        const int n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), length - i);
        if (text[i] == '\n') {
            if (target->multi())
                target->dropFiles(index, adt::LongString(line.c_str()), false);
            ++index;
            line.clear();
        } else {
            line.append(text + i, size_t(n));
        }
        i += n;
    }
    target->dropFiles(index, adt::LongString(line.c_str()), true);
}

void showMetatreeNode(double nodeId)
{
    if (mainWindow)
        mainWindow->showNode(nodeId);
}

void debug_executeForm(double nodeId)
{
    if (mainWindow)
        mainWindow->executeNode(nodeId, 0);
}

void MainWindow::executeExternFile(double nodeId)
{
    // One file at a time: a request while one opens is dropped.
    if (_externFileProcess)
        return;
    _externFileProcess = adt::SharedPtr<forms::ExecuteExternFileProcess>(new forms::ExecuteExternFileProcess(nodeId));
    processExecuteExternFile();
}

void MainWindow::processExecuteExternFile()
{
    adt::SharedPtr<forms::ExecuteExternFileProcess> process = _externFileProcess;
    if (!process)
        return;
    if (process->process() == 1) {
        Fl::add_timeout(0, processExecuteExternFileTimeout, this);
        return;
    }
    process->dispose();
    _externFileProcess = adt::SharedPtr<forms::ExecuteExternFileProcess>();
}

void MainWindow::processExecuteExternFileTimeout(void* window)
{
    if (window)
        static_cast<MainWindow*>(window)->processExecuteExternFile();
}

void MainWindow::createDebugForm(const core::NodeInfo& node, adt::TaggedReader& reader)
{
    auto* page = new gui::DebugForm();
    page->loadForm(node, reader);
    _tabs->add_tab(page, page->caption().c_str(), gui::DebugForm::callbackCloseForm, -1);
    activate(page);
}
