#include "thinclient/js/script_events.h"

#include <cstring>
#include <exception>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/js/script_utils.h"

bool traceScriptEvents = false;

namespace {

const char* const ACTION_THREADS_KEY = "\xFF" "ActThr";

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

void traceCall(const char* what, const ScriptEvent& event)
{
    if (!traceScriptEvents)
        return;
    adt::StringBuffer text;
    text.Append(what);
    text.Append(" ");
    text.Append(orEmpty(event.name));
    text.Append(": ");
    text.Append(orEmpty(event.handler));
    adt::WriteLog(adt::LogInfo, text.c_str());
}

bool isInlineScript(const char* handler)
{
    return strpbrk(handler, "(),.;?{}") != nullptr;
}

ScriptContextExtension* requireExtension(duk_context* ctx)
{
    ScriptContextExtension* ext = dukGetExtension(ctx);
    ADT_ASSERT_TEXT(ext != nullptr, "ext != nullptr");
    return ext;
}

// Reads the script error on the stack top, adds the event's line unless the
// script threw an application error, and formats it.
ScriptError popEventError(duk_context* thread, const ScriptEvent& event, bool withEventLine)
{
    ScriptExceptionInfo info;
    dukGetScriptException(thread, info);
    const bool named = !isEmptyStr(event.name) || !isEmptyStr(event.handler);
    if (withEventLine && info.errorClass != SEC_APPLICATION && named) {
        if (info.detail.Length() > 0)
            info.detail.Append("\n");
        info.detail.Append("event: ");
        info.detail.Append(orEmpty(event.name));
        info.detail.Append(": ");
        info.detail.Append(orEmpty(event.handler));
    }
    formatException(info);
    ScriptError error;
    error.text = info.text.c_str();
    error.detail = info.detail.c_str();
    error.icon = info.icon;
    error.errorClass = ScriptErrorClass(info.errorClass);
    return error;
}

void pushHandler(duk_context* thread, const ScriptEvent& event)
{
    ADT_ASSERT_TEXT(event.handler != nullptr, "source != nullptr");
    if (isInlineScript(event.handler)) {
        duk_compile_string(thread, DUK_COMPILE_EVAL, event.handler);
        return;
    }
    if (!duk_get_global_string(thread, event.handler)) {
        duk_pop(thread);
        dukThrowEventError(event, "не найдена функция для события");
    }
}

// Reads the value a finished call left on the stack top.
int takeResult(duk_context* thread, ScriptVar* result)
{
    if (duk_has_async_job(thread))
        return SCRIPT_EVENT_WAITING;
    if (result)
        dukArgGet(thread, *result, -1);
    duk_pop(thread);
    return SCRIPT_EVENT_DONE;
}

// A waiting thread whose slot is dropped without finishing goes back to
// where its event started, so that the slot's next event finds it idle.
void dropWaitingThread(ScriptEventAction& slot)
{
    duk_context* thr = slot.thread;
    if (!thr || !duk_has_async_job(thr))
        return;
    duk_cleenup_thread(thr);
    duk_unwind_state(thr, &slot.state);
    duk_set_top(thr, slot.state.valueCount);
}

} // namespace

// ---- The event stack ----

void ScriptContextExtension::pushEvent(const ScriptEvent& event, duk_context* ctx)
{
    if (actionCount >= MAX_ACTION_COUNT)
        return;
    int32_t n = actionCount;
    duk_context* thread = n == 0 ? ctx : createEventThread(n, ctx);
    ScriptEventAction& a = actions[n];
    a = ScriptEventAction();
    a.event = event;
    a.context = ctx;
    a.thread = thread;
    duk_save_state(thread, &a.state);
    actionCount = n + 1;
    ADT_ASSERT_TEXT(actionCount <= MAX_ACTION_COUNT, "actionCount<=MAX_ACTION_COUNT");
    a.notifyBegin();
    linkToActiveList(this);
}

void ScriptContextExtension::pushNativeTask(const ScriptEvent& event, duk_context* ctx)
{
    if (actionCount >= MAX_ACTION_COUNT)
        return;
    ScriptEventAction& a = actions[actionCount];
    a = ScriptEventAction();
    a.event = event;
    a.context = ctx;
    a.native = true;
    ++actionCount;
    linkToActiveList(this);
}

ScriptEventAction ScriptContextExtension::popEvent(int32_t index)
{
    ADT_ASSERT_TEXT(index >= 0, "index >= 0");
    if (index >= actionCount)
        return actions[0];
    ScriptEventAction& r = actions[index];
    if (index == actionCount - 1) {
        --actionCount;
        if (!r.disabled)
            r.notifyEnd();
        return r;
    }
    ADT_ASSERT_TEXT(!r.disabled, "!r.disabled");
    r.disabled = true;
    r.notifyEnd();
    return r;
}

ScriptEventAction& ScriptContextExtension::peekEvent(int32_t index)
{
    ADT_ASSERT_TEXT(index >= 0, "index >= 0");
    return index < actionCount ? actions[index] : actions[0];
}

duk_context* ScriptContextExtension::createEventThread(int32_t index, duk_context* ctx)
{
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, ACTION_THREADS_KEY);
    if (!duk_is_object(ctx, -1)) {
        duk_pop(ctx);
        duk_push_array(ctx);
        duk_dup_top(ctx);
        duk_put_prop_string(ctx, -3, ACTION_THREADS_KEY);
    }
    duk_get_prop_index(ctx, -1, duk_uarridx_t(index));
    duk_context* thr = duk_get_context(ctx, -1);
    if (!thr) {
        duk_pop(ctx);
        duk_push_thread(ctx);
        thr = duk_get_context(ctx, -1);
        duk_set_context_extension(thr, duk_get_context_extension(ctx));
        duk_dup_top(ctx);
        duk_put_prop_index(ctx, -3, duk_uarridx_t(index));
    }
    duk_pop_3(ctx);
    ADT_ASSERT_TEXT(thr != nullptr, "thr != nullptr");
    return thr;
}

void ScriptContextExtension::suspendPrevActions()
{
    for (int32_t i = actionCount - 2; i >= 0; --i) {
        ScriptEventAction& a = actions[i];
        if (a.native || a.disabled || a.lockCount != 0)
            continue;
        duk_context* thr = a.thread ? a.thread : context;
        if (!duk_has_async_job(thr))
            duk_async_suspend(thr);
    }
}

void ScriptContextExtension::disableActions(ScriptCallback* callback)
{
    for (int32_t i = 0; i < actionCount; ++i) {
        ScriptEventAction& a = actions[i];
        if (a.event.callback != callback)
            continue;
        a.disabled = true;
        a.event.owner = nullptr;
        a.event.callback = nullptr;
    }
}

void ScriptContextExtension::postEvent(const ScriptEvent& event, duk_context* ctx)
{
    ScriptPostAction p;
    p.event = event;
    p.context = ctx;
    p.args.assign(event.args, event.args + (event.args ? event.argCount : 0));
    p.event.args = nullptr;
    p.event.argCount = 0;
    postActions.push_back(std::move(p));
    linkToActiveList(this);
}

void ScriptContextExtension::invokeFrontPostAction()
{
    ScriptPostAction p = std::move(postActions.front());
    postActions.pop_front();
    p.event.args = p.args.data();
    p.event.argCount = int32_t(p.args.size());
    dukInvokeEvent(p.context, p.event);
}

// ---- Events ----

void dukThrowEventError(const ScriptEvent& event, const char* message)
{
    adt::StringBuffer text;
    text.Append("event: ");
    text.Append(orEmpty(event.name));
    text.Append(": ");
    text.Append(orEmpty(event.handler));
    text.Append("\n");
    text.Append("error: ");
    text.Append(orEmpty(message));
    text.Append("\n");
    if (event.owner)
        event.owner->getDebugDescription(text);
    throw adt::Exception(text.c_str());
}

void dukLogEventError(const char* where, const ScriptEvent& event, const ScriptError& error)
{
    adt::StringBuffer text;
    text.Append(orEmpty(where));
    text.Append(": ");
    text.Append(orEmpty(event.name));
    text.Append(": ");
    text.Append(orEmpty(event.handler));
    text.Append("\n");
    text.Append("error: ");
    text.Append(error.text.c_str());
    text.Append("\n");
    text.Append(error.detail.c_str());
    text.Append("\n");
    adt::WriteLog(adt::LogError, text.c_str());
}

int dukCallEvent(duk_context* thread, ScriptVar* result, const ScriptEvent& event, const ScriptEventAction& slot)
{
    (void) slot;
    const duk_idx_t base = duk_get_top(thread);
    int rc;
    try {
        pushHandler(thread, event);
        if (event.owner)
            dukPushNativeObject(thread, event.owner);
        else
            duk_push_global_object(thread);
        for (int32_t i = 0; i < event.argCount; ++i)
            dukPushScriptVar(thread, event.args[i]);
        traceCall("begin call", event);
        rc = duk_pcall_method(thread, event.argCount);
        if (rc == DUK_EXEC_SUCCESS)
            return takeResult(thread, result);
    } catch (const std::exception& e) {
        duk_set_top(thread, base);
        if (!event.callback)
            throw;
        ScriptError error = exceptionToScriptError(e);
        dukLogEventError("scriptCompleteWithError", event, error);
        event.callback->scriptCompleteWithError(thread, event.tag, error);
        return SCRIPT_EVENT_FAILED;
    }
    // The protected call has returned the thread to its entry, the error on top.
    if (!event.callback)
        dukHandleError(thread);
    ScriptError error = popEventError(thread, event, true);
    event.callback->scriptCompleteWithError(thread, event.tag, error);
    dukLogEventError("scriptCompleteWithError", event, error);
    return SCRIPT_EVENT_FAILED;
}

int dukCallMethod(duk_context* thread, ScriptVar* result, const ScriptVar* args, int32_t count,
                  const ScriptEventAction& slot)
{
    (void) slot;
    const duk_idx_t base = duk_get_top(thread) - 2;
    try {
        for (int32_t i = 0; i < count; ++i)
            dukPushScriptVar(thread, args[i]);
    } catch (...) {
        duk_set_top(thread, base);
        throw;
    }
    if (duk_pcall_method(thread, count) != DUK_EXEC_SUCCESS)
        dukHandleError(thread);
    return takeResult(thread, result);
}

bool dukHasEventHandler(duk_context* ctx, const char* handler)
{
    if (isEmptyStr(handler))
        return false;
    if (isInlineScript(handler))
        return true;
    duk_get_global_string(ctx, handler);
    bool found = duk_is_function(ctx, -1);
    duk_pop(ctx);
    return found;
}

const ScriptEvent* dukCurrentScriptEvent(duk_context* ctx)
{
    ScriptContextExtension* ext = dukGetExtension(ctx);
    if (!ext)
        return nullptr;
    ScriptContextExtension* root = ext->getRoot();
    return root->actionCount > 0 ? &root->topAction().event : nullptr;
}

void dukDoOnComplete(duk_context* ctx, const ScriptEvent& event, const ScriptVar& result)
{
    if (event.callback)
        event.callback->scriptComplete(ctx, event.tag, result);
}

int dukInvokeEvent(duk_context* ctx, const ScriptEvent& event)
{
    if (isEmptyStr(event.handler)) {
        dukDoOnComplete(ctx, event, ScriptVar());
        return SCRIPT_EVENT_DONE;
    }
    ScriptContextExtension* root = requireExtension(ctx)->getRoot();
    if (root->actionCount > MAX_ACTION_COUNT - 1)
        dukThrowEventError(event, "event recursion limit");
    root->pushEvent(event, ctx);
    ScriptEventLock lock(root);
    ScriptVar result;
    int rc = dukCallEvent(lock.getContext(), &result, event, lock.peekEvent());
    if (rc == SCRIPT_EVENT_DONE) {
        traceCall("end call", event);
        dukDoOnComplete(ctx, event, result);
    } else if (rc == SCRIPT_EVENT_WAITING) {
        lock.pop = false;
        root->suspendPrevActions();
    }
    return rc;
}

bool dukInvokeEventSync(duk_context* ctx, const ScriptEvent& event, ScriptVar* result)
{
    if (isEmptyStr(event.handler))
        return true;
    ScriptContextExtension* root = requireExtension(ctx)->getRoot();
    if (root->actionCount > MAX_ACTION_COUNT - 1)
        dukThrowEventError(event, "event recursion limit");
    root->pushEvent(event, ctx);
    ScriptEventLock lock(root);
    ScriptVar local;
    int rc = dukCallEvent(lock.getContext(), result ? result : &local, event, lock.peekEvent());
    if (rc == SCRIPT_EVENT_WAITING) {
        lock.pop = false;
        root->suspendPrevActions();
    }
    return rc == SCRIPT_EVENT_DONE;
}

// ---- Native tasks, posted events, resumption ----

void dukInvokeNativeTask(duk_context* ctx, ScriptCallback* callback, int32_t tag)
{
    ADT_ASSERT_TEXT(callback != nullptr, "callback");
    ScriptEvent event;
    event.name = "native task";
    event.callback = callback;
    event.tag = tag;
    if (!ctx)
        dukThrowEventError(event, "dukInvokeNativeTask context is null");
    ScriptContextExtension* root = requireExtension(ctx)->getRoot();
    if (root->actionCount > MAX_ACTION_COUNT - 1)
        dukThrowEventError(event, "native task recursion limit");
    root->pushNativeTask(event, ctx);
    dukResumeNativeTask(ctx, root);
}

void dukResumeNativeTask(duk_context* ctx, ScriptContextExtension* root)
{
    ScriptEventAction& top = root->topAction();
    ADT_ASSERT_TEXT(top.native, "topAct.native");
    ScriptCallback* callback = top.event.callback;
    ADT_ASSERT_TEXT(callback != nullptr, "callback");
    const int32_t index = root->topActionIndex();
    const int32_t tag = top.event.tag;
    bool complete;
    try {
        complete = callback->isNativeTaskComplete(ctx, tag);
    } catch (const std::exception& e) {
        ScriptError error = exceptionToScriptError(e);
        root->popEvent(index);
        callback->scriptCompleteWithError(ctx, tag, error);
        return;
    }
    if (!complete)
        return;
    root->popEvent(index);
    callback->scriptComplete(ctx, tag, ScriptVar());
}

void dukCancelActions(duk_context* ctx, ScriptCallback* callback)
{
    if (!ctx || !callback)
        return;
    requireExtension(ctx)->getRoot()->disableActions(callback);
}

void dukPostEvent(duk_context* ctx, const ScriptEvent& event)
{
    if (isEmptyStr(event.handler)) {
        dukDoOnComplete(ctx, event, ScriptVar());
        return;
    }
    ScriptContextExtension* root = requireExtension(ctx)->getRoot();
    if (root->actionCount == 0 && root->postActions.empty()) {
        dukInvokeEvent(ctx, event);
        return;
    }
    root->postEvent(event, ctx);
}

namespace {

// Posted events wait while a native task or a non-modal wait is live.
bool postedEventsMustWait(const ScriptContextExtension* root)
{
    for (int32_t i = 0; i < root->actionCount; ++i) {
        const ScriptEventAction& a = root->actions[i];
        if (a.disabled)
            continue;
        if (a.native || (a.thread && duk_has_async_nonmodaljob(a.thread)))
            return true;
    }
    return false;
}

} // namespace

void dukResumeContext(ScriptContextExtension* root)
{
    ADT_ASSERT_TEXT(root != nullptr, "ext != nullptr");
    ADT_ASSERT_TEXT(root->_parentExt == nullptr, "ext->_parentExt == nullptr");
    if (root->actionCount == 0) {
        if (!root->postActions.empty())
            root->invokeFrontPostAction();
        else
            unlinkFromActiveList(root);
        return;
    }
    if (!root->postActions.empty() && !postedEventsMustWait(root)) {
        root->invokeFrontPostAction();
        return;
    }
    // Making a suspended thread current sets it running; it is still to be
    // continued, so it is suspended again below.
    ScriptEventAction& before = root->topAction();
    duk_context* waiting = before.native || before.disabled ? nullptr : (before.thread ? before.thread : root->context);
    const bool hadJob = waiting && duk_has_async_job(waiting);

    ScriptEventLock lock(root);
    ScriptEventAction& top = lock.peekEvent();
    if (top.disabled) {
        dropWaitingThread(top);
        return;
    }
    if (top.native) {
        lock.pop = false;
        dukResumeNativeTask(top.context, root);
        return;
    }
    duk_context* thread = top.thread ? top.thread : root->context;
    if (hadJob && !duk_has_async_job(thread))
        duk_async_suspend(thread);
    ADT_ASSERT_TEXT(duk_has_async_job(thread), "false");
    lock.pop = false;
    const ScriptEvent event = top.event;
    ScriptVar result;
    int rc;
    try {
        rc = duk_resume_async_job(thread, &top.state);
        if (rc == 0) {
            if (duk_has_async_job(thread))
                return;
            dukArgGet(thread, result, -1);
            duk_pop(thread);
        }
    } catch (const std::exception& e) {
        duk_set_top(thread, top.state.valueCount);
        lock.pop = true;
        if (!event.callback)
            throw;
        ScriptError error = exceptionToScriptError(e);
        event.callback->scriptCompleteWithError(thread, event.tag, error);
        dukLogEventError("dukResumeContext std", event, error);
        return;
    }
    lock.pop = true;
    if (rc != 0) {
        if (!event.callback)
            dukHandleError(thread);
        ScriptError error = popEventError(thread, event, false);
        event.callback->scriptCompleteWithError(thread, event.tag, error);
        dukLogEventError("dukResumeContext script", event, error);
        return;
    }
    traceCall("end call", event);
    if (event.callback)
        event.callback->scriptComplete(top.context, event.tag, result);
}

void dukResumeAsyncJobs()
{
    ScriptContextExtension* ext = globalActiveExtensionList;
    while (ext) {
        ScriptContextExtension* next = ext->_nextActiveExt;
        dukResumeContext(ext);
        if (!next || !inGlobalActiveList(next))
            break;
        ext = next;
    }
}

void scriptAsyncJob()
{
    dukResumeAsyncJobs();
}
