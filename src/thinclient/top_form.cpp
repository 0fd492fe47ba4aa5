#include "thinclient/top_form.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/request_inspector.h"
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
    : forms::FormTab(holderNodeId), _nodeId(nodeId), _holderNodeId(holderNodeId), _cache(cache)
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
    _transactionProcess.reset();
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
        waitDestroy();
        return;
    }
    switch (closeQuery(true)) {
    case forms::Form::CloseRefused:
    case forms::Form::CloseRefusedByScript:
        _closeState = _closeState == CloseByTab ? CloseIdle : CloseRefused;
        return;
    case forms::Form::CloseKeepChanges:
        waitFinalizeCommit();
        return;
    case forms::Form::CloseDiscardChanges:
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
    return !_form->isEventExecutorBusy();
}

void TopForm::waitDestroy()
{
    if (!destroyReady()) {
        retry(stepWaitDestroy);
        return;
    }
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

TopForm* FormCache::find(const Fl_Widget* w) const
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
