// What the program adds to the script engine: native slots on engine
// objects, per-thread slots, the async-mode lock, date helpers and the call
// stack walk. The engine is built from the packaged source with our patch;
// these functions live in duk_extension.inc, compiled inside the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "duktape.h"

// Thread states beyond the engine's own five.
enum : int {
    DUK_HTHREAD_STATE_ASYNC_WAIT_ = 6,
    DUK_HTHREAD_STATE_SUSPENDED_ = 7,
};

// Nesting count of the async-mode lock; while above 0 no script thread may park.
extern int duk_async_mode_lock;
// How many further non-modal parks log their native call stack.
extern int duk_trace_async_count;
// Set by the "--debug-has-own-property" option: receiver-less own-property
// tests log the script stack.
extern bool useDebugHasOwnProperty;

// Holds the async-mode lock for its lifetime, also while unwinding.
class DukAsyncModeLocker {
public:
    DukAsyncModeLocker() { ++duk_async_mode_lock; }
    ~DukAsyncModeLocker() { --duk_async_mode_lock; }
    DukAsyncModeLocker(const DukAsyncModeLocker&) = delete;
    DukAsyncModeLocker& operator=(const DukAsyncModeLocker&) = delete;
};
using AsyncModeLock = DukAsyncModeLocker;

// Throws the error a park under the lock gets.
[[noreturn]] void throw_async_mode_lock();

// A thread's position, saved before an event function is called and
// returned to when it has finished (also after a park and resume).
struct DukThreadStateInternal {
    void* activation = nullptr; // current activation when saved
    size_t bottomOffset = 0;    // value-stack bottom, bytes from the stack start
    int32_t valueCount = 0;     // values above the bottom when saved
};

// Parking: a native function called by a variable or property read or write,
// or by a call instruction, parks its thread and returns; the engine unwinds
// to the event entry. On resume the instruction runs again (or a native item
// read is asked again). Under the async-mode lock a park throws the lock
// error; outside a resumable instruction it is the critical error
// "duk_async_wait current_call".
void duk_async_wait(duk_context* ctx);
void duk_async_modalwait(duk_context* ctx);
// Stops the thread at its next instruction boundary; returns 1.
int duk_async_suspend(duk_context* ctx);
bool duk_has_async_job(duk_context* ctx);
bool duk_has_async_nonmodaljob(duk_context* ctx);
bool dukExistAsyncWaitCurrentCall(duk_context* ctx);
// Continues a parked or suspended thread; when the event function finishes
// its result is left on the stack top at the saved position. Returns 0, or
// 1 when a script error ended the event (the error is then on the top).
int duk_resume_async_job(duk_context* ctx, const DukThreadStateInternal* saved);
int duk_resume_async_waiting(duk_context* ctx, const DukThreadStateInternal* saved);
int duk_resume_async_suspend(duk_context* ctx, const DukThreadStateInternal* saved);
void duk_save_state(duk_context* ctx, DukThreadStateInternal* saved);
void duk_unwind_state(duk_context* ctx, const DukThreadStateInternal* saved);
void duk_handle_error_state(duk_context* ctx, const DukThreadStateInternal* saved);
void duk_make_current_thread(duk_context* ctx, duk_context* thr);
void duk_cleenup_thread(duk_context* thr);
// The heap's current thread, and putting a remembered one back as it was
// (no state change): native code that runs a nested event goes on calling
// into its own thread afterwards.
duk_context* duk_get_current_thread(duk_context* ctx);
void duk_restore_current_thread(duk_context* ctx, duk_context* thr);

// Context slots.
void* duk_get_context_extension(duk_context* ctx);
void duk_set_context_extension(duk_context* ctx, void* extension);
void* duk_get_context_heap(duk_context* ctx);
void duk_push_self_context(duk_context* ctx);
using DukCallstackProc = void (*)(void* user, const char* fileName, const char* functionName, int line);
void duk_enum_callstack(duk_context* ctx, void* user, DukCallstackProc proc);

// Native objects.
void* duk_push_object_native(duk_context* ctx, void* native, uint32_t caps);
void* duk_attach_object_native(duk_context* ctx, void* native, uint32_t caps);
void duk_push_jsobject(duk_context* ctx, void* object);
void duk_jsobject_clear(duk_context* ctx, void* object);
void* duk_get_this_native(duk_context* ctx);
void duk_unlink_native(void* object, void* native);
void* duk_get_native_from_jsobject(void* object);
uint32_t duk_get_native_caps(void* object);
void duk_set_native_caps(duk_context* ctx, duk_idx_t index, uint32_t caps);

// Dates.
bool duk_is_dateobject(void* object);
double duk_get_timeval_utc(duk_context* ctx, duk_idx_t index);
double duk_get_timeval_local(duk_context* ctx, duk_idx_t index);
double duk_get_local_tzoffset(duk_context* ctx);
void duk_push_dateobject(duk_context* ctx, double ms);

// Developer aids over the engine's insides: the text of one value slot,
// and the value stack and the activations printed to standard output.
const char* duk_debug_tval(const void* tval);
// The engine's slot of a stack value, as duk_debug_tval takes it.
const void* duk_get_value_slot(duk_context* ctx, duk_idx_t index);
void duk_dump_stack(duk_context* ctx, const char* label);
void duk_print_stackframe(duk_context* ctx, int n);

// Hooks the engine calls into the binding (defined there).
int duk_nativeobj_getitem(duk_context* ctx, void* native, int index);
duk_ret_t duk_nativeobj_setitem(duk_context* ctx);
bool duk_nativeobj_resolveprop(duk_context* ctx, void* native, const char* name);
void duk_error_hook(duk_context* ctx, const char* message);
void duk_critical_error(duk_context* ctx, const char* message);
void duk_add_native_exception_info(duk_context* ctx, const std::exception* exception);
// Logs a native exception met by the executor; returns its text for the script error.
const char* duk_log_native_exception(const std::exception& exception);
void duk_debug_has_own_property(duk_context* ctx);
// Logs "duk_async_wait" and the native call stack.
void duk_trace_async_wait_stack();
const char* duk_number_msg(const char* prefix, double number);
const char* duk_string_msg(const char* prefix, const char* text);
