// Script contexts: a root context owns an engine heap, a child context is a
// further thread with its own globals inside its root's heap. A root and its
// children share one stack of running and waiting events and one queue of
// posted events, kept in the root's extension; extensions with work pending
// are chained in the active list that the frame loop walks.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "adt/adt_string.h"
#include "thinclient/js/dukcpp.h"

namespace adt {
class StringBuffer;
}

// Told when the events of a context begin and end: from the first begin to
// the matching last end the component takes no input.
class ScriptModalCallback {
public:
    virtual ~ScriptModalCallback() = default;
    virtual void scriptModalBegin() = 0;
    virtual void scriptModalEnd() = 0;
};

// How a waiting native caller learns how its event or native task ended.
class ScriptCallback {
public:
    virtual ~ScriptCallback() = default;
    virtual void scriptComplete(duk_context* ctx, int32_t tag, const ScriptVar& result) = 0;
    // Throws the error as a ScriptException unless overridden.
    virtual void scriptCompleteWithError(duk_context* ctx, int32_t tag, const ScriptError& error);
    // Asked once per frame while a native task waits; true ends it.
    virtual bool isNativeTaskComplete(duk_context* ctx, int32_t tag);
};

enum : uint8_t {
    // Deliver through the root's post queue instead of at once.
    SCRIPT_EVENT_POSTED = 2,
};

// An event to run: handler H of owner C with these arguments, completion
// reported to the callback with the tag. Nothing in it is owned.
struct ScriptEvent {
    const char* name = nullptr;
    // The name of a global function, or inline script text.
    const char* handler = nullptr;
    ScriptableObject* owner = nullptr;
    ScriptCallback* callback = nullptr;
    int32_t tag = 0;
    const ScriptVar* args = nullptr;
    int32_t argCount = 0;
    uint8_t flags = 0;
};

// One slot of a root's event stack.
struct ScriptEventAction {
    ScriptEvent event;
    duk_context* thread = nullptr;  // null for a native task
    duk_context* context = nullptr; // the invoking context
    bool native = false;
    bool disabled = false;
    DukThreadStateInternal state;
    int32_t lockCount = 0;

    void notifyBegin() const;
    void notifyEnd() const;
};

// A posted event: name, handler and owner are held by reference and must
// stay valid until it runs; the arguments are the queue's own copies.
struct ScriptPostAction {
    ScriptEvent event;
    duk_context* context = nullptr;
    std::vector<ScriptVar> args;
};

constexpr int32_t MAX_ACTION_COUNT = 16;

// Created and deleted only by the context functions below.
class ScriptContextExtension {
public:
    ScriptContextExtension(ScriptContextExtension* parent, duk_context* ctx, ScriptModalCallback* callback);
    // Disables the slots this context started, leaves the active list.
    ~ScriptContextExtension();
    ScriptContextExtension(const ScriptContextExtension&) = delete;
    ScriptContextExtension& operator=(const ScriptContextExtension&) = delete;

    ScriptContextExtension* getRoot() { return _parentExt ? _parentExt : this; }

    bool isModuleExecuting(duk_context* thread) const;
    bool hasActions() const;
    bool isNonModalActions() const;
    bool hasNonModalActions() const;
    bool isAllActionsModal() const;
    ScriptEventAction& topAction();
    int32_t topActionIndex() const;
    // Slots started from the child are disabled and its posted events dropped.
    void cleenupModuleActions(duk_context* child);

    // Event stack and post queue (the event functions).
    void pushEvent(const ScriptEvent& event, duk_context* ctx);
    void pushNativeTask(const ScriptEvent& event, duk_context* ctx);
    ScriptEventAction popEvent(int32_t index);
    ScriptEventAction& peekEvent(int32_t index);
    duk_context* createEventThread(int32_t index, duk_context* ctx);
    void postEvent(const ScriptEvent& event, duk_context* ctx);
    void invokeFrontPostAction();
    void suspendPrevActions();
    void disableActions(ScriptCallback* callback);

    ScriptContextExtension* _parentExt;
    int32_t instance;
    duk_context* context;
    ScriptModalCallback* modalCallback;
    int32_t actionRecursionDepth = 0;
    int32_t actionCount = 0;
    std::deque<ScriptPostAction> postActions;
    ScriptEventAction actions[MAX_ACTION_COUNT];
    adt::LongString fileName;
    ScriptContextExtension* _nextActiveExt = nullptr;
};

// One running entry into a root's event stack: locks the top slot and makes
// its thread current; pops the slot on release unless told otherwise.
class ScriptEventLock {
public:
    explicit ScriptEventLock(ScriptContextExtension* root);
    ~ScriptEventLock();
    ScriptEventLock(const ScriptEventLock&) = delete;
    ScriptEventLock& operator=(const ScriptEventLock&) = delete;

    duk_context* getContext() const;
    ScriptEventAction& peekEvent() const;
    void popEvent();

    bool pop = true;
    ScriptContextExtension* root;
    duk_context* thread = nullptr;
    int32_t index = -1;
    bool switched = false;

private:
    duk_context* _previous = nullptr;
};

// Runs native code of one thread while another is the current one.
class ScriptContextSwitcher {
public:
    ScriptContextSwitcher(duk_context* current, duk_context* target);
    ~ScriptContextSwitcher();
    ScriptContextSwitcher(const ScriptContextSwitcher&) = delete;
    ScriptContextSwitcher& operator=(const ScriptContextSwitcher&) = delete;

private:
    duk_context* _current;
    duk_context* _target;
    duk_thread_state _state;
};

duk_context* dukCreateContext(ScriptModalCallback* modalCallback);
duk_context* dukCreateChildContext(duk_context* parent, ScriptModalCallback* modalCallback);
void dukDestroyContext(duk_context* ctx);
void dukSetContextFileName(duk_context* ctx, const char* name);
adt::LongString dukDebugName(duk_context* ctx);
bool dukIsContextBusy(duk_context* ctx);
bool dukIsRootContextBusy(duk_context* ctx);
int32_t dukGetRecursionDepth(duk_context* ctx);
bool dukHasAnyAsyncJobs();
void dukGetDiagnostics(adt::StringBuffer& out);
void dukSetHungDiagnosticMode();

// The extension of a context or event thread; null when it has none.
ScriptContextExtension* dukGetExtension(duk_context* ctx);

void linkToActiveList(ScriptContextExtension* ext);
void unlinkFromActiveList(ScriptContextExtension* ext);
bool inGlobalActiveList(ScriptContextExtension* ext);

// Head of the active list, most recently linked first.
extern ScriptContextExtension* globalActiveExtensionList;
extern int32_t instanceIdGen;

void scriptContextsResetForTests();
