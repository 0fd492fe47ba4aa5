#include "thinclient/js/script_context.h"

#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/js/script_loading.h"
#include "thinclient/js/script_utils.h"

ScriptContextExtension* globalActiveExtensionList = nullptr;
int32_t instanceIdGen = 0;

namespace {

const char* const ACTION_THREADS_KEY = "\xFF" "ActThr";

std::string childKey(int32_t instance)
{
    return std::string("\xFF" "chctx") + std::to_string(instance);
}

bool nonModalJob(const ScriptEventAction& a)
{
    return a.thread && duk_has_async_nonmodaljob(a.thread);
}

// Event threads of a context keep its extension; once the extension goes
// they must not reach it any more.
void detachEventThreads(duk_context* ctx)
{
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, ACTION_THREADS_KEY);
    if (duk_is_object(ctx, -1)) {
        for (duk_uarridx_t i = 1; i < duk_uarridx_t(MAX_ACTION_COUNT); ++i) {
            duk_get_prop_index(ctx, -1, i);
            if (duk_context* thr = duk_get_context(ctx, -1))
                duk_set_context_extension(thr, nullptr);
            duk_pop(ctx);
        }
    }
    duk_pop_2(ctx);
}

// The native object that is a context's global has no finalizer to unlink
// it: it outlives the context and must not keep pointing into it.
void releaseGlobalNativeObject(duk_context* ctx)
{
    duk_push_global_object(ctx);
    void* global = duk_get_heapptr(ctx, -1);
    duk_pop(ctx);
    auto* native = static_cast<ScriptableObject*>(duk_get_native_from_jsobject(global));
    if (native && native->_jsobject == global)
        native->disposeScriptObject();
}

} // namespace

void ScriptCallback::scriptCompleteWithError(duk_context*, int32_t, const ScriptError& error)
{
    error.throwException();
}

bool ScriptCallback::isNativeTaskComplete(duk_context*, int32_t)
{
    return true;
}

void ScriptEventAction::notifyBegin() const
{
    if (!context || native)
        return;
    ScriptContextExtension* ext = dukGetExtension(context);
    if (ext && ext->modalCallback)
        ext->modalCallback->scriptModalBegin();
}

void ScriptEventAction::notifyEnd() const
{
    if (!context || native)
        return;
    ScriptContextExtension* ext = dukGetExtension(context);
    if (ext && ext->modalCallback)
        ext->modalCallback->scriptModalEnd();
}

ScriptContextExtension::ScriptContextExtension(ScriptContextExtension* parent, duk_context* ctx,
                                               ScriptModalCallback* callback)
    : _parentExt(parent), instance(++instanceIdGen), context(ctx), modalCallback(callback)
{
}

ScriptContextExtension::~ScriptContextExtension()
{
    ScriptContextExtension* root = getRoot();
    for (int32_t i = 0; i < root->actionCount; ++i) {
        ScriptEventAction& a = root->actions[i];
        if (a.context != context)
            continue;
        a.disabled = true;
        a.event.owner = nullptr;
        a.event.callback = nullptr;
    }
    unlinkFromActiveList(this);
}

bool ScriptContextExtension::isModuleExecuting(duk_context* thread) const
{
    for (int32_t i = 0; i < actionCount; ++i)
        if (actions[i].context == thread)
            return true;
    return false;
}

bool ScriptContextExtension::hasActions() const
{
    return actionCount > 0 || !postActions.empty();
}

bool ScriptContextExtension::isNonModalActions() const
{
    for (int32_t i = actionCount - 1; i >= 0; --i) {
        const ScriptEventAction& a = actions[i];
        if (a.native || a.disabled)
            continue;
        return nonModalJob(a);
    }
    return false;
}

bool ScriptContextExtension::hasNonModalActions() const
{
    for (int32_t i = 0; i < actionCount; ++i) {
        const ScriptEventAction& a = actions[i];
        if (!a.native && !a.disabled && nonModalJob(a))
            return true;
    }
    return false;
}

bool ScriptContextExtension::isAllActionsModal() const
{
    for (int32_t i = 0; i < actionCount; ++i) {
        const ScriptEventAction& a = actions[i];
        if (a.disabled)
            continue;
        if (a.native || nonModalJob(a))
            return false;
    }
    return true;
}

ScriptEventAction& ScriptContextExtension::topAction()
{
    return actions[topActionIndex()];
}

int32_t ScriptContextExtension::topActionIndex() const
{
    return actionCount > 0 ? actionCount - 1 : 0;
}

void ScriptContextExtension::cleenupModuleActions(duk_context* child)
{
    for (int32_t i = 0; i < actionCount; ++i) {
        ScriptEventAction& a = actions[i];
        if (a.context != child)
            continue;
        a.disabled = true;
        // The child's threads go with it; a slot not running now must not
        // keep a pointer to them.
        if (a.lockCount == 0)
            a.thread = nullptr;
    }
    std::erase_if(postActions, [child](const ScriptPostAction& p) { return p.context == child; });
}

ScriptContextExtension* dukGetExtension(duk_context* ctx)
{
    return ctx ? static_cast<ScriptContextExtension*>(duk_get_context_extension(ctx)) : nullptr;
}

void linkToActiveList(ScriptContextExtension* ext)
{
    if (inGlobalActiveList(ext))
        return;
    ADT_ASSERT_TEXT(ext->_nextActiveExt == nullptr, "_nextActiveExt==nullptr");
    ext->_nextActiveExt = globalActiveExtensionList;
    globalActiveExtensionList = ext;
}

void unlinkFromActiveList(ScriptContextExtension* ext)
{
    for (ScriptContextExtension** p = &globalActiveExtensionList; *p; p = &(*p)->_nextActiveExt) {
        if (*p == ext) {
            *p = ext->_nextActiveExt;
            ext->_nextActiveExt = nullptr;
            return;
        }
    }
}

bool inGlobalActiveList(ScriptContextExtension* ext)
{
    for (ScriptContextExtension* p = globalActiveExtensionList; p; p = p->_nextActiveExt)
        if (p == ext)
            return true;
    return false;
}

ScriptEventLock::ScriptEventLock(ScriptContextExtension* rootExt) : root(rootExt)
{
    ADT_ASSERT_TEXT(root != nullptr, "ext != nullptr");
    _previous = duk_get_current_thread(root->context);
    ++root->actionRecursionDepth;
    if (root->actionCount == 0)
        return;
    index = root->actionCount - 1;
    ScriptEventAction& a = root->actions[index];
    ++a.lockCount;
    thread = a.thread;
    switched = thread != nullptr && thread != root->context;
    duk_make_current_thread(root->context, thread);
}

ScriptEventLock::~ScriptEventLock()
{
    // The native code that took the lock may be running inside a script of
    // the thread that was current: it must find that thread current again.
    duk_restore_current_thread(root->context, _previous);
    --root->actionRecursionDepth;
    if (index < 0)
        return;
    // A callback told inside the lock may already have popped the slot.
    if (index < root->actionCount && root->actions[index].lockCount > 0)
        --root->actions[index].lockCount;
    if (pop)
        root->popEvent(index);
}

duk_context* ScriptEventLock::getContext() const
{
    return thread ? thread : root->context;
}

ScriptEventAction& ScriptEventLock::peekEvent() const
{
    return root->peekEvent(index < 0 ? 0 : index);
}

void ScriptEventLock::popEvent()
{
    pop = false;
    if (index >= 0)
        root->popEvent(index);
}

ScriptContextSwitcher::ScriptContextSwitcher(duk_context* current, duk_context* target)
    : _current(current), _target(target), _state{}
{
    if (_current == _target)
        return;
    duk_suspend(_current, &_state);
    duk_make_current_thread(_current, _target);
}

ScriptContextSwitcher::~ScriptContextSwitcher()
{
    if (_current == _target)
        return;
    duk_resume(_current, &_state);
    duk_make_current_thread(_current, _current);
}

duk_context* dukCreateContext(ScriptModalCallback* modalCallback)
{
    duk_context* ctx = dukCreateHeap();
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_set_context_extension(ctx, new ScriptContextExtension(nullptr, ctx, modalCallback));
    overrideGlobalFunctions(ctx);
    return ctx;
}

duk_context* dukCreateChildContext(duk_context* parent, ScriptModalCallback* modalCallback)
{
    ADT_ASSERT_TEXT(parent != nullptr, "parentCtx");
    ScriptContextExtension* parentExt = dukGetExtension(parent);
    ADT_ASSERT_TEXT(parentExt != nullptr, "parentExt");
    duk_require_stack(parent, 128);
    duk_idx_t threadIndex = duk_push_thread_new_globalenv(parent);
    duk_context* child = duk_get_context(parent, threadIndex);
    ADT_ASSERT_TEXT(child != nullptr, "childCtx");
    duk_push_self_context(child);
    duk_put_global_string(child, "__internalSelfContext");
    auto* ext = new ScriptContextExtension(parentExt, child, modalCallback);
    duk_set_context_extension(child, ext);
    overrideGlobalFunctions(child);
    duk_push_global_object(parent);
    duk_dup(parent, threadIndex);
    duk_put_prop_string(parent, -2, childKey(ext->instance).c_str());
    duk_pop_2(parent);
    return child;
}

void dukDestroyContext(duk_context* ctx)
{
    if (!ctx)
        return;
    ScriptContextExtension* ext = dukGetExtension(ctx);
    ADT_ASSERT_TEXT(ext != nullptr, "ext");
    ADT_ASSERT_TEXT(ext->actionRecursionDepth == 0, "ext->actionRecursionDepth == 0");
    duk_set_context_extension(ctx, nullptr);
    ScriptContextExtension* parentExt = ext->_parentExt;
    int32_t instance = ext->instance;
    detachEventThreads(ctx);
    releaseGlobalNativeObject(ctx);
    delete ext;
    if (!parentExt) {
        duk_cleenup_thread(ctx);
        duk_destroy_heap(ctx);
        return;
    }
    parentExt->cleenupModuleActions(ctx);
    duk_context* rootCtx = parentExt->context;
    ADT_ASSERT_TEXT(rootCtx != nullptr, "rootCtx");
    duk_push_global_object(rootCtx);
    duk_push_null(rootCtx);
    duk_put_prop_string(rootCtx, -2, childKey(instance).c_str());
    duk_pop(rootCtx);
}

void dukSetContextFileName(duk_context* ctx, const char* name)
{
    ScriptContextExtension* ext = dukGetExtension(ctx);
    ADT_ASSERT_TEXT(ext != nullptr, "ext != nullptr");
    ext->fileName = name ? name : "";
}

adt::LongString dukDebugName(duk_context* ctx)
{
    ScriptContextExtension* ext = dukGetExtension(ctx);
    return ext ? ext->fileName : adt::LongString();
}

namespace {

ScriptContextExtension* requireRoot(duk_context* ctx)
{
    ScriptContextExtension* ext = dukGetExtension(ctx);
    ADT_ASSERT_TEXT(ext != nullptr, "ext != nullptr");
    return ext->getRoot();
}

} // namespace

bool dukIsContextBusy(duk_context* ctx)
{
    return requireRoot(ctx)->isModuleExecuting(ctx);
}

bool dukIsRootContextBusy(duk_context* ctx)
{
    return requireRoot(ctx)->isNonModalActions();
}

int32_t dukGetRecursionDepth(duk_context* ctx)
{
    return requireRoot(ctx)->actionRecursionDepth;
}

bool dukHasAnyAsyncJobs()
{
    return globalActiveExtensionList && globalActiveExtensionList->getRoot()->hasActions();
}

void dukGetDiagnostics(adt::StringBuffer& out)
{
    int count = 0;
    for (ScriptContextExtension* ext = globalActiveExtensionList; ext; ext = ext->_nextActiveExt) {
        ++count;
        out.Delimiter();
        out.Append("file:");
        out.Append(ext->fileName.c_str());
        out.Append(" instance:");
        out << ext->instance;
        out.Append(" actions:");
        out << ext->actionCount;
        for (int32_t i = 0; i < ext->actionCount; ++i) {
            const ScriptEventAction& a = ext->actions[i];
            out.Append("\n");
            out << i;
            out.Append(" => ");
            if (a.native)
                out.Append("native ");
            if (a.disabled)
                out.Append("disabled ");
            out.Append(a.event.name ? a.event.name : "");
            out.Append(": ");
            out.Append(a.event.handler ? a.event.handler : "");
            if (a.thread) {
                out.Append("\n");
                dukGetStackTrace(a.thread, out);
            }
        }
    }
    out.Append("\ntotal:");
    out << count;
}

void dukSetHungDiagnosticMode()
{
    duk_trace_async_count = 5;
}

void scriptContextsResetForTests()
{
    globalActiveExtensionList = nullptr;
    instanceIdGen = 0;
}
