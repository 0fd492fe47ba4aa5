#include "thinclient/top_form.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "client-v6/dk/datamodel_inspector_window.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/datamodel/transaction_process.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/main_window.h"

namespace {

void stepWaitCloseQuery(void* form)
{
    static_cast<TopForm*>(form)->waitCloseQuery();
}
void stepWaitFinalizeCommit(void* form)
{
    static_cast<TopForm*>(form)->waitFinalizeCommit();
}
void stepWaitFinalizeRollback(void* form)
{
    static_cast<TopForm*>(form)->waitFinalizeRollback();
}
void stepWaitDestroy(void* form)
{
    static_cast<TopForm*>(form)->waitDestroy();
}
void stepDelete(void* form)
{
    delete static_cast<TopForm*>(form);
}

void removeTimeoutsOf(TopForm* form)
{
    Fl::remove_timeout(nullptr, form);
}

} // namespace

TopForm::TopForm(double nodeId, double holderNodeId, FormCache* cache)
    : forms::FormTab(holderNodeId), UniversalViewerLauncher(this), _nodeId(nodeId), _holderNodeId(holderNodeId),
      _cache(cache)
{
    if (_cache)
        _cache->add(this);
}

TopForm::~TopForm()
{
    removeTimeoutsOf(this);
    if (_cache)
        _cache->remove(this);
    if (mainWindow)
        mainWindow->topFormDestroyed(this);
    _focusTracker.reset();
    _datamodelInspector.reset();
    _transactionProcess.reset();
}

void TopForm::initBuiltIn(const char* caption, int32_t imageId)
{
    // The node type of a form.
    constexpr int32_t NodeTypeForm = 11;
    forms::CreateFormParams params;
    params.node.id = _nodeId;
    params.node.type = NodeTypeForm;
    params.node.name = caption;
    params.caption = caption;
    saveParams(params);
    _form->setNodeId(_nodeId);
    _form->setCaption(caption);
    _form->setImageId(imageId);
    copy_label(caption);
}

void TopForm::setWindowCaption(const char* caption)
{
    copy_label(caption ? caption : "");
    if (mainWindow)
        mainWindow->setTabTitle(this, caption);
}

void TopForm::queryCloseTab()
{
    _closeState = CloseByTab;
    waitCloseQuery();
}

void TopForm::retry(void (*step)(void*))
{
    Fl::add_timeout(0, step, this);
}

void TopForm::deleteForm()
{
    removeTimeoutsOf(this);
    Fl::add_timeout(0, stepDelete, this);
}

void TopForm::waitCloseQuery()
{
    if (_closeState == CloseRefused) {
        _closeState = CloseIdle;
        return;
    }
    if (_closeState == CloseIdle)
        _closeState = CloseByApplication;
    if (!_form->launchStarted()) {
        _form->queryConfigurationStored();
        _modalAction->finish();
        waitDestroy();
        return;
    }
    switch (closeQuery(true)) {
    case forms::Form::CloseRefused:
    case forms::Form::CloseRefusedByScript:
        _closeState = _closeState == CloseByTab ? CloseIdle : CloseRefused;
        return;
    case forms::Form::CloseKeepChanges:
        _modalAction->finish();
        waitFinalizeCommit();
        return;
    case forms::Form::CloseDiscardChanges:
        _modalAction->finish();
        waitFinalizeRollback();
        return;
    default:
        retry(stepWaitCloseQuery);
        return;
    }
}

void TopForm::waitFinalizeCommit()
{
    waitFinalize(dm::TransactionProcess::Commit);
}

void TopForm::waitFinalizeRollback()
{
    waitFinalize(dm::TransactionProcess::Rollback);
}

void TopForm::waitFinalize(int32_t kind)
{
    const bool commit = kind == dm::TransactionProcess::Commit;
    if (!_form->launchStarted()) {
        waitDestroy();
        return;
    }
    if (commit)
        for (gui::Dockable* window : _floatingWindows)
            if (auto* conf = dynamic_cast<const core::CustomConfiguration*>(window))
                _form->saveCustomConfig(conf);
    _form->queryConfigurationStored();
    if (commit)
        storeConfigurations();
    if (!_transactionProcess) {
        if (_form->tryBeginTransactionProcess(kind, _transactionProcess) == 1) {
            retry(commit ? stepWaitFinalizeCommit : stepWaitFinalizeRollback);
            return;
        }
        if (!_transactionProcess) {
            deleteForm();
            return;
        }
    }
    if (_transactionProcess->isRunning()) {
        retry(commit ? stepWaitFinalizeCommit : stepWaitFinalizeRollback);
        return;
    }
    if (_transactionProcess->failed()) {
        // The form stays open with its changes; the user learns why. The
        // close state stays, so a new close starts the protocol again.
        _transactionProcess->postError();
        _transactionProcess.reset();
        return;
    }
    _transactionProcess.reset();
    deleteForm();
}

bool TopForm::destroyReady() const
{
    // A model that cannot be read no longer holds the form.
    if (!_datamodel || !_datamodel->isReadable())
        return true;
    if (_datamodel->isBusy() || _datamodel->pendingModifications() != 0)
        return false;
    return !_form->isEventExecutorBusy();
}

void TopForm::waitDestroy()
{
    if (!destroyReady()) {
        retry(stepWaitDestroy);
        return;
    }
    _modalAction->ready();
    core::requestInspector.traceLabel("Close form", _nodeId);
    deleteForm();
}

void TopForm::freeThis()
{
    if (auto* container = dynamic_cast<forms::TabContainer*>(parent())) {
        container->freeTab(this);
        return;
    }
    if (mainWindow)
        mainWindow->freeTab(this);
}

bool TopForm::scriptIsRunning()
{
    return _form->isUIEventExecutorBusy();
}

void TopForm::showDatamodelInspector()
{
    if (!_datamodelInspector)
        _datamodelInspector = std::make_unique<dk::DatamodelInspectorWindow>(this, _datamodel.get());
    registerFloatingWindow(_datamodelInspector.get());
    _datamodelInspector->showFloating();
    _datamodelInspector->select(_form->activeDatasource());
}

core::ConfigurationHolder* TopForm::getConfigurationHolder()
{
    return &_form->configurations();
}

void TopForm::scriptModalBegin()
{
    ++_scriptModalCount;
    Fl_Widget* focused = Fl::focus();
    if (!_focusTracker && focused && focused->inside(_form))
        _focusTracker = std::make_unique<Fl_Widget_Tracker>(focused);
    _form->set_output();
}

void TopForm::scriptModalEnd()
{
    ADT_ASSERT(_scriptModalCount > 0);
    if (_scriptModalCount <= 0)
        return;
    if (--_scriptModalCount != 0)
        return;
    _form->clear_output();
    if (_focusTracker) {
        Fl_Widget* widget = _focusTracker->widget();
        if (_form->visible_r() && widget && Fl::focus() != widget)
            Fl::focus(widget);
        _focusTracker.reset();
    }
}

adt::LongString TopForm::statusBarDebugText() const
{
    if (!currentProcess)
        return adt::LongString();
    adt::StringBuffer text;
    text.Append("[").Append(dm::scriptProcessTypeName(currentProcess->processType())).Append(":");
    text.Append(dm::scriptProcessStateName(currentProcess->processState())).Append("]");
    return adt::LongString(text.c_str());
}

FormCache::~FormCache()
{
    for (TopForm* form : _forms)
        form->detachTabCache();
    _forms.clear();
}

void FormCache::add(TopForm* form)
{
    _forms.pushBack(form);
}

void FormCache::remove(TopForm* form)
{
    for (size_t i = 0; i < _forms.count(); ++i)
        if (_forms[i] == form) {
            _forms.deleteAt(i);
            return;
        }
}

TopForm* FormCache::get(double nodeId) const
{
    for (TopForm* form : _forms)
        if (form->checkTabId(nodeId))
            return form;
    return nullptr;
}

TopForm* FormCache::find(Fl_Widget* w) const
{
    for (TopForm* form : _forms)
        if (form->checkTabWidget(w))
            return form;
    return nullptr;
}

TopForm* FormCache::find(double nodeId, const char* windowKey) const
{
    for (TopForm* form : _forms)
        if (form->nodeId() == nodeId && std::strcmp(form->windowKey().c_str(), windowKey ? windowKey : "") == 0)
            return form;
    return nullptr;
}

TopForm* FormCache::find(double nodeId, double holderNodeId) const
{
    for (TopForm* form : _forms)
        if (form->nodeId() == nodeId && form->holderNodeId() == holderNodeId)
            return form;
    return nullptr;
}

forms::Form* FormCache::findFormByInstanceId(int32_t id) const
{
    for (TopForm* form : _forms)
        if (forms::Form* found = form->form()->findFormByInstanceId(id))
            return found;
    adt::StringBuffer text;
    text.Append("could not find form with specified instance id of ") << id;
    throw adt::Exception(text.c_str());
}
