#include "thinclient/js/script_loading.h"

#include "adt/adt_assert.h"
#include "adt/adt_log.h"
#include "thinclient/js/script_context.h"
#include "thinclient/js/script_events.h"
#include "thinclient/js/script_utils.h"

const char* runingEvalStack[16] = {};
uint32_t runingEvalCount = 0;

namespace {

constexpr uint32_t EVAL_STACK_SIZE = 16;

// Compiled in each context, so that the evaluated text sees that context's
// globals; the compiled code runs as a function of its own, never in the
// caller's scope.
const char* const EVAL_V2_SOURCE = "function eval_v2(exp) {\n"
                                   "    try {\n"
                                   "        var f = __internalCompileEval(exp, __internalSelfContext);\n"
                                   "        if (typeof f === 'function')\n"
                                   "            return f();\n"
                                   "        return exp;\n"
                                   "    } catch (e) {\n"
                                   "        __internalEvalErrorHook(exp, e);\n"
                                   "        if (e !== null && typeof e === 'object')\n"
                                   "            e.expression = exp;\n"
                                   "        throw e;\n"
                                   "    } finally {\n"
                                   "        __internalEvalFin(exp);\n"
                                   "    }\n"
                                   "}";

duk_ret_t internalEvalFin(duk_context*)
{
    popEval(nullptr);
    return 0;
}

duk_ret_t internalEvalErrorHook(duk_context* ctx)
{
    adt::WriteLog(adt::LogWarning, "error in eval");
    adt::WriteLog(adt::LogWarning, duk_is_string(ctx, 0) ? duk_get_string(ctx, 0) : "expression not string");
    return 0;
}

duk_ret_t internalCompileEval(duk_context* ctx)
{
    duk_context* target = duk_get_context(ctx, 1);
    duk_context* thread = ctx;
    bool elsewhere = false;
    if (target && target != ctx) {
        // A thread of the target context, held by the caller while it compiles.
        duk_push_thread(target);
        duk_xmove_top(ctx, target, 1);
        thread = duk_get_context(ctx, -1);
        elsewhere = true;
    }
    const char* expression = duk_get_string(ctx, 0);
    pushEval(expression);
    if (!expression || !thread) {
        duk_push_null(ctx);
        return 1;
    }
    if (!elsewhere) {
        duk_compile_string(ctx, DUK_COMPILE_EVAL, expression);
        return 1;
    }
    // A compile error must be thrown on the calling thread, which has a catcher.
    bool failed = duk_pcompile_string(thread, DUK_COMPILE_EVAL, expression) != 0;
    duk_xmove_top(ctx, thread, 1);
    if (failed)
        duk_throw(ctx);
    return 1;
}

} // namespace

void pushEval(const char* expression)
{
    if (runingEvalCount < EVAL_STACK_SIZE)
        runingEvalStack[runingEvalCount] = expression;
    ++runingEvalCount;
}

void popEval(const char*)
{
    if (runingEvalCount == 0)
        return;
    --runingEvalCount;
    if (runingEvalCount < EVAL_STACK_SIZE)
        runingEvalStack[runingEvalCount] = nullptr;
}

void overrideGlobalFunctions(duk_context* ctx)
{
    duk_push_c_lightfunc(ctx, internalEvalFin, 1, 1, 0);
    duk_put_global_string(ctx, "__internalEvalFin");
    duk_push_c_lightfunc(ctx, internalEvalErrorHook, 2, 2, 0);
    duk_put_global_string(ctx, "__internalEvalErrorHook");
    duk_push_c_lightfunc(ctx, internalCompileEval, 2, 2, 0);
    duk_put_global_string(ctx, "__internalCompileEval");
    if (!duk_get_global_string(ctx, "eval"))
        adt::WriteLog(adt::LogError, "eval not found");
    duk_put_global_string(ctx, "__builtin_eval");
    duk_push_string(ctx, EVAL_V2_SOURCE);
    duk_push_string(ctx, "eval_v2");
    duk_compile(ctx, DUK_COMPILE_FUNCTION);
    duk_put_global_string(ctx, "eval");
    bool defined = duk_get_global_string(ctx, "__internalSelfContext");
    duk_pop(ctx);
    if (!defined) {
        duk_push_self_context(ctx);
        duk_put_global_string(ctx, "__internalSelfContext");
    }
}

void dukLoadScript(duk_context* ctx, const char* moduleName, const char* source)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    ScriptContextExtension* ext = dukGetExtension(ctx);
    ADT_ASSERT_TEXT(ext != nullptr, "ext != nullptr");
    ScriptContextExtension* root = ext->getRoot();
    ScriptEvent event;
    // A full stack would leave the lock below on another event's slot.
    if (root->actionCount > MAX_ACTION_COUNT - 1)
        dukThrowEventError(event, "event recursion limit");
    root->pushEvent(event, ctx);
    ScriptEventLock lock(root);
    duk_context* thr = lock.getContext();
    duk_push_string(thr, source ? source : "");
    duk_push_string(thr, moduleName ? moduleName : "");
    if (duk_pcompile(thr, DUK_COMPILE_STRICT) != 0)
        dukHandleError(thr);
    duk_push_global_object(thr);
    if (duk_pcall_method(thr, 0) != DUK_EXEC_SUCCESS)
        dukHandleError(thr);
    if (duk_has_async_job(thr)) {
        lock.pop = false;
        root->suspendPrevActions();
        return;
    }
    duk_pop(thr);
}

void scriptLoadingResetForTests()
{
    for (auto& entry : runingEvalStack)
        entry = nullptr;
    runingEvalCount = 0;
}
