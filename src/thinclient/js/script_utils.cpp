#include "thinclient/js/script_utils.h"

#include <cstring>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/pkg_log.h"
#include "thinclient/js/pkg_strings.h"
#include "thinclient/js/pkg_system.h"
#include "thinclient/js/script_events.h"
#include "thinclient/js/script_framework.h"
#include "thinclient/js/script_loading.h"
#include "thinclient/js/script_packages.h"

namespace {

// Cut the error hooks' recursion at one level: logging an error may itself fail.
bool errorHookInvoked = false;
adt::StringBuffer globalDebugStack;
adt::StringBuffer globalDebugBuffer;

const char* const S_BAD_ALLOC = "Недостаточно памяти для выполнения операции";

bool hasProp(duk_context* ctx, duk_idx_t index, const char* name)
{
    return duk_has_prop_string(ctx, index, name);
}

// Appends the named property as text.
void appendProp(duk_context* ctx, duk_idx_t index, const char* name, adt::StringBuffer& out)
{
    duk_get_prop_string(ctx, index, name);
    out.Append(duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
}

void appendLabelledLines(duk_context* ctx, duk_idx_t index, adt::StringBuffer& out)
{
    static const char* const props[][2] = {{"fileName", "file"}, {"lineNumber", "line"}, {"expression", "expression"}};
    for (const auto& p : props) {
        if (!hasProp(ctx, index, p[0]))
            continue;
        out.Delimiter();
        out.Append(p[1]);
        out.Append(": ");
        appendProp(ctx, index, p[0], out);
    }
}

void stackLine(void* user, const char* fileName, const char* functionName, int line)
{
    auto& out = *static_cast<adt::StringBuffer*>(user);
    out.Append("  at ");
    out.Append(functionName ? functionName : "");
    out.Append(" ");
    out.Append(fileName ? fileName : "");
    out.Append(":");
    out << line;
    out.Append("\n");
}

void hookReport(duk_context* ctx, const char* label, const char* message)
{
    adt::StringBuffer text;
    text.Append(label);
    text.Append(" ");
    text.Append(message ? message : "");
    text.Append("\r\nstacktrace:\r\n");
    if (ctx)
        dukGetStackTrace(ctx, text);
    adt::WriteLog(adt::LogError, text.c_str());
}

} // namespace

void dukExceptionToText(duk_context* ctx, duk_idx_t index, ScriptExceptionInfo& info)
{
    index = duk_normalize_index(ctx, index);
    bool isError = duk_is_error(ctx, index);
    info.errorClass = isError ? SEC_ERROR : SEC_THROWN_VALUE;
    if (duk_is_undefined(ctx, index)) {
        info.text.Append("undefined");
        return;
    }
    if (duk_is_null(ctx, index)) {
        info.text.Append("null");
        return;
    }
    if (isError) {
        if (hasProp(ctx, index, "nativeText")) {
            appendProp(ctx, index, "nativeText", info.text);
            if (hasProp(ctx, index, "nativeDetail"))
                appendProp(ctx, index, "nativeDetail", info.detail);
            appendLabelledLines(ctx, index, info.detail);
        } else {
            appendProp(ctx, index, "name", info.text);
            duk_get_prop_string(ctx, index, "message");
            const char* message = duk_safe_to_string(ctx, -1);
            if (info.text.Length() > 0)
                info.text.Append(": ");
            info.text.Append(message);
            duk_pop(ctx);
            appendLabelledLines(ctx, index, info.text);
        }
        adt::StringBuffer stack;
        appendProp(ctx, index, "stack", stack);
        const char* at = strstr(stack.c_str(), "    at");
        info.stack.Append(at ? at : stack.c_str());
        if (hasProp(ctx, index, "nativeStack")) {
            info.stack.Append("\nnative stack:");
            appendProp(ctx, index, "nativeStack", info.stack);
        }
        return;
    }
    if (duk_is_object(ctx, index) && hasProp(ctx, index, "exceptionText")) {
        appendProp(ctx, index, "exceptionText", info.text);
        if (hasProp(ctx, index, "exceptionDetail"))
            appendProp(ctx, index, "exceptionDetail", info.detail);
        if (hasProp(ctx, index, "exceptionIcon")) {
            duk_get_prop_string(ctx, index, "exceptionIcon");
            info.icon = dukArgInt(ctx, -1);
            duk_pop(ctx);
        }
        info.errorClass = SEC_APPLICATION;
        return;
    }
    dukArgToString(ctx, index, info.text);
}

void dukGetScriptException(duk_context* ctx, ScriptExceptionInfo& info)
{
    if (duk_get_top(ctx) == 0)
        return;
    dukExceptionToText(ctx, -1, info);
    duk_pop(ctx);
}

void formatException(ScriptExceptionInfo& info)
{
    if (info.detail.Length() == 0) {
        info.detail.Swap(info.stack);
        info.stack.Clear();
    } else if (info.stack.Length() > 0) {
        info.detail.Append("\n");
        info.detail.Append("stack:\n");
        info.detail.Append(info.stack.c_str());
    }
}

void dukHandleError(duk_context* ctx)
{
    ScriptExceptionInfo info;
    dukGetScriptException(ctx, info);
    formatException(info);
    if (info.errorClass == SEC_ERROR)
        throw adt::DetailedException(info.text.c_str(), "", info.detail.c_str());
    throw ScriptException(info.text.c_str(), info.detail.c_str(), info.icon, ScriptErrorClass(info.errorClass));
}

ScriptError exceptionToScriptError(const std::exception& e)
{
    ScriptError error;
    if (auto* d = dynamic_cast<const adt::DetailedException*>(&e)) {
        error.text = d->Text();
        error.detail = d->Detailing();
    } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
        error.text = S_BAD_ALLOC;
    } else {
        error.text = e.what();
    }
    return error;
}

void duk_get_exception_info(duk_context*, const std::exception* exception, adt::StringBuffer* text,
                            adt::StringBuffer* detail)
{
    ADT_ASSERT(text);
    ADT_ASSERT(detail);
    ADT_ASSERT(exception);
    ScriptError error = exceptionToScriptError(*exception);
    text->Append(error.text.c_str());
    detail->Append(error.detail.c_str());
}

void duk_add_native_exception_info(duk_context* ctx, const std::exception* exception)
{
    if (!exception)
        return;
    ADT_ASSERT(ctx);
    if (!duk_is_error(ctx, -1))
        return;
    ScriptError error = exceptionToScriptError(*exception);
    duk_push_string(ctx, error.text.c_str());
    duk_put_prop_string(ctx, -2, "nativeText");
    if (error.detail.Length() > 0) {
        duk_push_string(ctx, error.detail.c_str());
        duk_put_prop_string(ctx, -2, "nativeDetail");
    }
    adt::StringBuffer stack;
    adt::Exception::dumpStackTrace(*exception, stack, nullptr);
    if (stack.Length() > 0) {
        duk_push_string(ctx, stack.c_str());
        duk_put_prop_string(ctx, -2, "nativeStack");
    }
}

const char* duk_log_native_exception(const std::exception& exception)
{
    const char* what = nullptr;
    if (auto* d = dynamic_cast<const adt::DetailedException*>(&exception))
        what = d->Text();
    else
        what = exception.what();
    if (!what || !*what)
        what = "unknown";
    adt::StringBuffer text;
    text.Append("duk_js_execute_bytecode std::exception ");
    text.Append(what);
    adt::WriteLog(adt::LogError, text.c_str());
    return what;
}

void duk_error_hook(duk_context* ctx, const char* message)
{
    if (errorHookInvoked) {
        adt::WriteLog(adt::LogError, "error_hook recursion");
        return;
    }
    errorHookInvoked = true;
    try {
        hookReport(ctx, "error_hook", message);
    } catch (...) {
        errorHookInvoked = false;
        throw;
    }
    errorHookInvoked = false;
}

void duk_critical_error(duk_context* ctx, const char* message)
{
    if (errorHookInvoked) {
        adt::WriteLog(adt::LogError, "critical_error recursion");
        return;
    }
    errorHookInvoked = true;
    try {
        hookReport(ctx, "critical_error", message);
    } catch (...) {
        errorHookInvoked = false;
        throw;
    }
    errorHookInvoked = false;
    adt::StringBuffer text;
    text.Append("javascript critical error: ");
    text.Append(message);
    throw adt::Exception(text.c_str());
}

void throw_async_mode_lock()
{
    throw adt::DetailedException("Переход в асинхронный режим заблокирован", "",
                                 "Выражение невозможно вычислить без перехода в асинхронный режим\n"
                                 "Используйте asNumber, asString и.т.п");
}

void duk_debug_has_own_property(duk_context* ctx)
{
    mainWindow_writeLogLine(ctx);
}

void dukFatalFunction(void*, const char* message)
{
    throw adt::Exception(message ? message : "");
}

void duk_debug_trap(const char* where, duk_context*, const char* text)
{
    adt::StringBuffer b;
    b.Append(where ? where : "");
    b.Append(" ");
    b.Append(text ? text : "");
    adt::WriteLog(adt::LogError, b.c_str());
}

void dukGetStackTrace(duk_context* ctx, adt::StringBuffer& out)
{
    if (ctx)
        duk_enum_callstack(ctx, &out, stackLine);
}

const char* dukDebugStack(duk_context* ctx)
{
    globalDebugStack.Clear();
    dukGetStackTrace(ctx, globalDebugStack);
    return globalDebugStack.c_str();
}

const char* dukDebugArg(duk_context* ctx, duk_idx_t index)
{
    globalDebugBuffer.Clear();
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_UNDEFINED: globalDebugBuffer.Append("undefined"); break;
    case DUK_TYPE_NULL: globalDebugBuffer.Append("null"); break;
    case DUK_TYPE_BOOLEAN: globalDebugBuffer.Append("bool: ") << (duk_get_boolean(ctx, index) ? 1 : 0); break;
    case DUK_TYPE_NUMBER: globalDebugBuffer.Append("number: ") << duk_get_number(ctx, index); break;
    case DUK_TYPE_STRING: globalDebugBuffer.Append("string: ").Append(duk_get_string(ctx, index)); break;
    case DUK_TYPE_OBJECT:
        globalDebugBuffer.Append(duk_is_error(ctx, index) ? "error: " : "object: ");
        duk_dup(ctx, index);
        globalDebugBuffer.Append(duk_safe_to_string(ctx, -1));
        duk_pop(ctx);
        break;
    case DUK_TYPE_BUFFER: globalDebugBuffer.Append("buffer"); break;
    case DUK_TYPE_POINTER: globalDebugBuffer.Append("pointer"); break;
    case DUK_TYPE_LIGHTFUNC: globalDebugBuffer.Append("lightfunc"); break;
    default: globalDebugBuffer.Append("unknown(") << int(duk_get_type(ctx, index)) << ')'; break;
    }
    return globalDebugBuffer.c_str();
}

bool isEmptyStr(const char* text)
{
    return !text || !*text;
}

duk_context* dukCreateHeap()
{
    return duk_create_heap(nullptr, nullptr, nullptr, nullptr, dukFatalFunction);
}

void dukResetForTests()
{
    errorHookInvoked = false;
    globalDebugStack.Clear();
    globalDebugBuffer.Clear();
    duk_async_mode_lock = 0;
    duk_trace_async_count = 0;
    useDebugHasOwnProperty = false;
    dukResetDateOffsetForTests();
    scriptContextsResetForTests();
    scriptLoadingResetForTests();
    scriptFrameworkResetForTests();
    traceScriptEvents = false;
    installScriptPackageServices(nullptr);
    resetPkgStringsForTests();
    resetPkgSystemForTests();
    resetPkgLogForTests();
}

void duk_trace_async_wait_stack()
{
    adt::StringBuffer text;
    text.Append("duk_async_wait");
    adt::CallStack stack;
    stack.dump(0, text, "\t at");
    adt::WriteLog(adt::LogError, text.c_str());
}

const char* duk_number_msg(const char* prefix, double number)
{
    globalDebugBuffer.Clear();
    globalDebugBuffer.Append(prefix ? prefix : "") << number;
    return globalDebugBuffer.c_str();
}

const char* duk_string_msg(const char* prefix, const char* text)
{
    globalDebugBuffer.Clear();
    globalDebugBuffer.Append(prefix ? prefix : "").Append(text ? text : "");
    return globalDebugBuffer.c_str();
}

void duk_debug_trace(const char* text, duk_context*)
{
    adt::StringBuffer b;
    b.Append(text ? text : "");
    adt::CallStack stack;
    stack.dump(0, b, "\t at");
    adt::WriteLog(adt::LogError, b.c_str());
}

void duk_trace_async_wait(duk_context*, const char* text, int n)
{
    adt::StringBuffer b;
    b.Append("async wait: ") << n;
    b.Append(" ").Append(text ? text : "");
    adt::WriteLog(adt::LogDebug, b.c_str());
}
