// Script events on a root's event stack, native tasks, posted events and
// their resumption from the frame loop.
#pragma once

#include <cstdint>

#include "thinclient/js/script_context.h"

// Results of invoking an event.
enum : int {
    SCRIPT_EVENT_DONE = 0,
    SCRIPT_EVENT_WAITING = 1,
    SCRIPT_EVENT_FAILED = 2,
};

int dukInvokeEvent(duk_context* ctx, const ScriptEvent& event);
// The result is the caller's; the callback is never told.
bool dukInvokeEventSync(duk_context* ctx, const ScriptEvent& event, ScriptVar* result);
int dukCallEvent(duk_context* thread, ScriptVar* result, const ScriptEvent& event, const ScriptEventAction& slot);
// The function and `this` are already pushed.
int dukCallMethod(duk_context* thread, ScriptVar* result, const ScriptVar* args, int32_t count,
                  const ScriptEventAction& slot);
bool dukHasEventHandler(duk_context* ctx, const char* handler);
const ScriptEvent* dukCurrentScriptEvent(duk_context* ctx);
void dukDoOnComplete(duk_context* ctx, const ScriptEvent& event, const ScriptVar& result);
[[noreturn]] void dukThrowEventError(const ScriptEvent& event, const char* message);
void dukLogEventError(const char* where, const ScriptEvent& event, const ScriptError& error);

// The frame loop's stage "Process JS async job": one step per root.
void scriptAsyncJob();
void dukResumeAsyncJobs();
void dukResumeContext(ScriptContextExtension* root);
void dukInvokeNativeTask(duk_context* ctx, ScriptCallback* callback, int32_t tag);
void dukResumeNativeTask(duk_context* ctx, ScriptContextExtension* root);
void dukCancelActions(duk_context* ctx, ScriptCallback* callback);
void dukPostEvent(duk_context* ctx, const ScriptEvent& event);

// Logs the start and end of each event call at information level.
extern bool traceScriptEvents;
