// Script errors as native code sees them, native exceptions as scripts see
// them, the engine's error hooks and the script stack trace.
#pragma once

#include <exception>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/script_services.h"
#include "thinclient/js/duktape/duk_extension.h"

struct ScriptExceptionInfo {
    adt::StringBuffer text;
    adt::StringBuffer detail;
    adt::StringBuffer stack;
    int32_t icon = -1;
    int32_t errorClass = SEC_ERROR;
};

void dukExceptionToText(duk_context* ctx, duk_idx_t index, ScriptExceptionInfo& info);
void dukGetScriptException(duk_context* ctx, ScriptExceptionInfo& info);
void formatException(ScriptExceptionInfo& info);
[[noreturn]] void dukHandleError(duk_context* ctx);
ScriptError exceptionToScriptError(const std::exception& e);
void duk_get_exception_info(duk_context* ctx, const std::exception* exception, adt::StringBuffer* text,
                            adt::StringBuffer* detail);
[[noreturn]] void dukFatalFunction(void* udata, const char* message);
void duk_debug_trap(const char* where, duk_context* ctx, const char* text);
void dukGetStackTrace(duk_context* ctx, adt::StringBuffer& out);
const char* dukDebugStack(duk_context* ctx);
const char* dukDebugArg(duk_context* ctx, duk_idx_t index);
bool isEmptyStr(const char* text);

// Developer aids. The texts live in one process-wide buffer until the next call.
const char* duk_number_msg(const char* prefix, double number);
const char* duk_string_msg(const char* prefix, const char* text);
// Logs the text and the native call stack at error level.
void duk_debug_trace(const char* text, duk_context* ctx);
// Logs "async wait: " n " " text at debug level.
void duk_trace_async_wait(duk_context* ctx, const char* text, int n);

// A new heap with the program's fatal handler.
duk_context* dukCreateHeap();
