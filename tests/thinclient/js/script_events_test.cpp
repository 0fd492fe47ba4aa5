#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "script_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/js/script_events.h"
#include "thinclient/js/script_utils.h"

namespace {

using vuro_test::Journal;
using vuro_test::ModalCounter;
using vuro_test::ScriptContextTest;
using vuro_test::pending;

// Native functions the scripts of these tests call.
int nestCalls = 0;
int deepestStack = 0;
std::string nestError;

duk_ret_t nest(duk_context* ctx)
{
    ++nestCalls;
    ScriptEvent event;
    event.name = "deeper";
    event.handler = "deeper";
    duk_context* root = dukGetExtension(ctx)->getRoot()->context;
    deepestStack = std::max(deepestStack, dukGetExtension(root)->actionCount);
    try {
        dukInvokeEvent(root, event);
    } catch (const adt::Exception& e) {
        nestError = e.what();
    }
    // The caller's thread still runs script after a nested event.
    duk_get_global_string(ctx, "after");
    duk_call(ctx, 0);
    duk_pop(ctx);
    return 0;
}

class ScriptEventsTest : public ScriptContextTest {
protected:
    void SetUp() override
    {
        ScriptContextTest::SetUp();
        nestCalls = 0;
        deepestStack = 0;
        nestError.clear();
        defineNative(root, "nest", nest);
    }
};

TEST_F(ScriptEventsTest, NestedEventsStopAtTheSixteenthSlot)
{
    load(root, "var afters = 0; function deeper() { nest(); } function after() { afters++; }");
    EXPECT_EQ(dukInvokeEvent(root, event("deeper", "deeper")), SCRIPT_EVENT_DONE);
    EXPECT_EQ(nestCalls, 16);
    EXPECT_EQ(deepestStack, 16);
    EXPECT_EQ(nestError, "event: deeper: deeper\nerror: event recursion limit\n");
    EXPECT_EQ(globalNumber(root, "afters"), 16);
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);
    EXPECT_EQ(dukGetRecursionDepth(root), 0);
}

TEST_F(ScriptEventsTest, HandlerIsInlineScriptOrAGlobalFunction)
{
    load(root, "var o = { v: 0, set: function(x) { this.v = x; return x * 2; } };"
               "function onClose(a, b) { return a + b; }");
    struct Row {
        const char* handler;
        std::vector<ScriptVar> args;
        std::string journal;
    } rows[] = {
        {"o.set(21)", {}, "complete 1 42"},
        {"onClose", {ScriptVar(2), ScriptVar(3)}, "complete 1 5"},
        {"onClose(4, 4);", {ScriptVar(2), ScriptVar(3)}, "complete 1 8"}, // inline text ignores the arguments
        {"", {}, "complete 1 undefined"},
    };
    for (const Row& row : rows) {
        Journal journal;
        ScriptEvent e = event("click", row.handler, &journal, 1);
        e.args = row.args.data();
        e.argCount = int32_t(row.args.size());
        EXPECT_EQ(dukInvokeEvent(root, e), SCRIPT_EVENT_DONE) << row.handler;
        EXPECT_EQ(journal.text(), row.journal + "\n") << row.handler;
    }
    EXPECT_TRUE(dukHasEventHandler(root, "onClose"));
    EXPECT_TRUE(dukHasEventHandler(root, "form.close()"));
    EXPECT_FALSE(dukHasEventHandler(root, "onOpen"));
    EXPECT_FALSE(dukHasEventHandler(root, ""));
    EXPECT_EQ(vuro_test::thrownText([&] { dukInvokeEvent(root, event("close", "onOpen")); }),
              "event: close: onOpen\nerror: не найдена функция для события\n");
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);
}

TEST_F(ScriptEventsTest, ErrorGoesToTheCallbackWithTheEventLine)
{
    load(root, "function bad() { null.x = 1; }");
    Journal journal;
    vuro_test::LogCapture log;
    EXPECT_EQ(dukInvokeEvent(root, event("save", "bad", &journal, 4)), SCRIPT_EVENT_FAILED);
    ASSERT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(journal.lines[0].rfind("error 4 TypeError", 0), 0u) << journal.lines[0];
    const std::string detail = journal.lastError.detail.c_str();
    EXPECT_NE(detail.find("event: save: bad\nstack:\n"), std::string::npos) << detail;
    EXPECT_TRUE(log.contains(adt::LogError, "scriptCompleteWithError: save: bad\nerror: TypeError")) << log.text();
    // Without a callback the error reaches the invoker.
    EXPECT_NE(vuro_test::thrownText([&] { dukInvokeEvent(root, event("save", "bad")); }).find("TypeError"),
              std::string::npos);
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);
}

TEST_F(ScriptEventsTest, ParkedEventCompletesFromTheFramePump)
{
    load(root, "var n = 0; function ev() { n++; return n * 100 + ask(20); }");
    Journal journal;
    pending.waits = 2;
    EXPECT_EQ(dukInvokeEvent(root, event("ev", "ev", &journal, 3)), SCRIPT_EVENT_WAITING);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(dukIsContextBusy(root));
    EXPECT_TRUE(dukIsRootContextBusy(root));
    EXPECT_TRUE(dukHasAnyAsyncJobs());
    scriptAsyncJob();
    EXPECT_TRUE(journal.lines.empty());
    scriptAsyncJob();
    EXPECT_EQ(journal.text(), "complete 3 140\n");
    EXPECT_FALSE(dukIsContextBusy(root));
    scriptAsyncJob(); // finds nothing more and leaves the active list
    EXPECT_FALSE(inGlobalActiveList(dukGetExtension(root)));
    EXPECT_EQ(pending.calls, 3);
}

TEST_F(ScriptEventsTest, EventsAboveAWaitingEventFinishFirst)
{
    load(root, "var log = []; function a() { log.push('a'); askModal(); log.push('a end'); }"
               "function quick() { log.push('quick'); return 1; }"
               "function b() { log.push('b'); tick(); log.push('b end'); }");
    defineNative(root, "tick", vuro_test::tick);
    Journal journal;
    pending.waits = 3;
    EXPECT_EQ(dukInvokeEvent(root, event("a", "a", &journal, 1)), SCRIPT_EVENT_WAITING);
    EXPECT_EQ(dukInvokeEvent(root, event("quick", "quick", &journal, 2)), SCRIPT_EVENT_DONE);
    EXPECT_EQ(dukInvokeEvent(root, event("b", "b", &journal, 3)), SCRIPT_EVENT_WAITING);
    EXPECT_EQ(dukGetExtension(root)->actionCount, 2);
    scriptAsyncJob();
    EXPECT_EQ(journal.text(), "complete 2 1\ncomplete 3 undefined\n");
    for (int frame = 0; frame < 5 && dukGetExtension(root)->actionCount > 0; ++frame)
        scriptAsyncJob();
    EXPECT_EQ(journal.text(), "complete 2 1\ncomplete 3 undefined\ncomplete 1 undefined\n");
    EXPECT_EQ(globalText(root, "log.join()"), "a,quick,b,b end,a end");
}

TEST_F(ScriptEventsTest, SyncEventFillsTheResultAndNeverTellsTheCallback)
{
    load(root, "function twice(x) { return x * 2; } function slow() { return ask(1); }");
    Journal journal;
    ScriptVar arg(8);
    ScriptEvent e = event("twice", "twice", &journal);
    e.args = &arg;
    e.argCount = 1;
    ScriptVar result;
    EXPECT_TRUE(dukInvokeEventSync(root, e, &result));
    EXPECT_EQ(result.asInt(), 16);
    pending.waits = 1;
    EXPECT_FALSE(dukInvokeEventSync(root, event("slow", "slow", &journal), &result));
    EXPECT_TRUE(journal.lines.empty());
    scriptAsyncJob();
    EXPECT_EQ(journal.text(), "complete 0 2\n");
}

TEST_F(ScriptEventsTest, ModalCallbackFramesTheEventAndPopBelowTheTopDisables)
{
    ModalCounter modal;
    duk_context* ctx = dukCreateContext(&modal);
    ScriptContextExtension* ext = dukGetExtension(ctx);
    ext->pushEvent(event("a", "a"), ctx);
    ext->pushEvent(event("b", "b"), ctx);
    EXPECT_EQ(modal.begins, 2);
    ext->popEvent(0);
    EXPECT_TRUE(ext->actions[0].disabled);
    EXPECT_EQ(modal.ends, 1);
    EXPECT_EQ(vuro_test::assertText([&] { ext->popEvent(0); }), "ASSERT: !r.disabled");
    EXPECT_EQ(vuro_test::assertText([&] { ext->popEvent(-1); }), "ASSERT: index >= 0");
    ext->popEvent(1);
    EXPECT_EQ(modal.ends, 2);
    // The disabled slot is dropped silently on the next step.
    scriptAsyncJob();
    EXPECT_EQ(ext->actionCount, 0);
    EXPECT_EQ(modal.ends, 2);
    dukDestroyContext(ctx);
}

// A native task that answers "not yet" a given number of times.
class SlowTask : public Journal {
public:
    bool isNativeTaskComplete(duk_context*, int32_t) override
    {
        ++polls;
        if (failAt == polls)
            throw adt::DetailedException("диск", "занят");
        return polls > notYet;
    }
    int notYet = 0;
    int polls = 0;
    int failAt = 0;
};

TEST_F(ScriptEventsTest, NativeTaskIsPolledOncePerFrameUntilDone)
{
    SlowTask task;
    task.notYet = 2;
    dukInvokeNativeTask(root, &task, 9);
    EXPECT_EQ(task.polls, 1);
    EXPECT_TRUE(dukGetExtension(root)->actions[0].native);
    scriptAsyncJob();
    EXPECT_TRUE(task.lines.empty());
    scriptAsyncJob();
    EXPECT_EQ(task.polls, 3);
    EXPECT_EQ(task.text(), "complete 9 undefined\n");
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);

    SlowTask failing;
    failing.notYet = 5;
    failing.failAt = 2;
    dukInvokeNativeTask(root, &failing, 1);
    scriptAsyncJob();
    EXPECT_EQ(failing.text(), "error 1 диск\n");
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);

    ScriptEvent none;
    EXPECT_EQ(vuro_test::thrownText([&] { dukInvokeNativeTask(nullptr, &task, 0); }),
              "event: native task: \nerror: dukInvokeNativeTask context is null\n");
    (void) none;
}

TEST_F(ScriptEventsTest, PostedEventsWaitForNonModalScriptsOnly)
{
    load(root, "var order = []; function slow() { order.push('slow'); ask(1); order.push('slow done'); }"
               "function modal() { order.push('modal'); askModal(); order.push('modal done'); }"
               "function posted(x) { order.push('posted ' + x); }");
    ScriptVar one(1), two(2);
    ScriptEvent p1 = event("posted", "posted");
    p1.args = &one;
    p1.argCount = 1;
    // An idle root runs a posted event at once.
    dukPostEvent(root, p1);
    EXPECT_EQ(globalText(root, "order.join()"), "posted 1");

    pending.waits = 2;
    dukInvokeEvent(root, event("slow", "slow"));
    {
        ScriptVar local(2);
        ScriptEvent p2 = event("posted", "posted");
        p2.args = &local;
        p2.argCount = 1;
        dukPostEvent(root, p2); // the arguments are copied
    }
    scriptAsyncJob();
    scriptAsyncJob();
    EXPECT_EQ(globalText(root, "order.join()"), "posted 1,slow,slow done");
    scriptAsyncJob();
    EXPECT_EQ(globalText(root, "order.join()"), "posted 1,slow,slow done,posted 2");

    pending.waits = 5;
    dukInvokeEvent(root, event("modal", "modal"));
    EXPECT_FALSE(dukIsRootContextBusy(root));
    dukPostEvent(root, p1);
    EXPECT_EQ(globalText(root, "order.join()"), "posted 1,slow,slow done,posted 2,modal");
    scriptAsyncJob();
    EXPECT_EQ(globalText(root, "order.join()"), "posted 1,slow,slow done,posted 2,modal,posted 1");
    while (dukGetExtension(root)->actionCount > 0)
        scriptAsyncJob();
    EXPECT_EQ(globalText(root, "order.join()"), "posted 1,slow,slow done,posted 2,modal,posted 1,modal done");
}

TEST_F(ScriptEventsTest, CancelledEventIsDroppedWithoutCallsAndItsThreadServesAgain)
{
    ModalCounter modal;
    duk_context* ctx = dukCreateContext(&modal);
    defineNative(ctx, "ask", vuro_test::ask);
    load(ctx, "var done = 0; function slow() { ask(1); done++; return 7; }");
    Journal journal;
    pending.waits = 100;
    EXPECT_EQ(dukInvokeEvent(ctx, event("slow", "slow", &journal)), SCRIPT_EVENT_WAITING);
    const int endsBefore = modal.ends;
    dukCancelActions(ctx, &journal);
    scriptAsyncJob();
    EXPECT_EQ(dukGetExtension(ctx)->actionCount, 0);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(modal.ends, endsBefore);
    pending.waits = 0;
    EXPECT_EQ(dukInvokeEvent(ctx, event("slow", "slow", &journal)), SCRIPT_EVENT_DONE);
    EXPECT_EQ(journal.text(), "complete 0 7\n");
    EXPECT_EQ(globalNumber(ctx, "done"), 1);
    dukDestroyContext(ctx);
}

TEST_F(ScriptEventsTest, ErrorAfterResumeWithoutCallbackLeavesTheFramePump)
{
    load(root, "function ev() { ask(1); throw new Error('nach'); }");
    pending.waits = 1;
    EXPECT_EQ(dukInvokeEvent(root, event("ev", "ev")), SCRIPT_EVENT_WAITING);
    EXPECT_EQ(vuro_test::thrownText([] { scriptAsyncJob(); }).rfind("Error: nach", 0), 0u);
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);
}

TEST_F(ScriptEventsTest, EveryRootGetsOneStepPerFrame)
{
    duk_context* other = dukCreateContext(nullptr);
    defineNative(other, "ask", vuro_test::ask);
    load(root, "var steps = 0; function ev() { for (var i = 0; i < 3; i++) { steps++; tick(); } }");
    load(other, "var steps = 0; function ev() { for (var i = 0; i < 3; i++) { steps++; tick(); } }");
    defineNative(root, "tick", vuro_test::tick);
    defineNative(other, "tick", vuro_test::tick);
    dukInvokeEvent(root, event("ev", "ev"));
    dukInvokeEvent(other, event("ev", "ev"));
    EXPECT_EQ(globalNumber(root, "steps"), 1);
    EXPECT_EQ(globalNumber(other, "steps"), 1);
    scriptAsyncJob();
    EXPECT_EQ(globalNumber(root, "steps"), 2);
    EXPECT_EQ(globalNumber(other, "steps"), 2);
    scriptAsyncJob();
    scriptAsyncJob();
    EXPECT_FALSE(dukHasAnyAsyncJobs());
    dukDestroyContext(other);
}

TEST_F(ScriptEventsTest, ChildEventsLiveOnTheRootStackAndGoWithTheChild)
{
    ModalCounter childModal;
    duk_context* child = dukCreateChildContext(root, &childModal);
    defineNative(child, "ask", vuro_test::ask);
    load(child, "var seen = 0; function slow() { ask(1); seen++; } function posted() { seen += 10; }");
    load(root, "var rootSeen = 0; function later() { rootSeen++; }");
    Journal journal;
    pending.waits = 100;
    EXPECT_EQ(dukInvokeEvent(child, event("slow", "slow", &journal)), SCRIPT_EVENT_WAITING);
    EXPECT_EQ(dukGetExtension(root)->actionCount, 1);
    EXPECT_TRUE(dukIsContextBusy(child));
    EXPECT_FALSE(dukIsContextBusy(root));
    EXPECT_TRUE(dukIsRootContextBusy(root));
    dukPostEvent(child, event("posted", "posted", &journal));
    EXPECT_EQ(dukGetExtension(root)->postActions.size(), 1u);

    adt::StringBuffer diagnostics;
    dukGetDiagnostics(diagnostics);
    const std::string diag = diagnostics.c_str();
    EXPECT_EQ(diag.rfind("file:root instance:1 actions:1\n0 => slow: slow\n", 0), 0u) << diag;
    EXPECT_NE(diag.find("\ntotal:1"), std::string::npos) << diag;

    dukDestroyContext(child);
    EXPECT_TRUE(dukGetExtension(root)->actions[0].disabled);
    EXPECT_TRUE(dukGetExtension(root)->postActions.empty());
    EXPECT_EQ(dukInvokeEvent(root, event("later", "later")), SCRIPT_EVENT_DONE);
    scriptAsyncJob();
    scriptAsyncJob();
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(globalNumber(root, "rootSeen"), 1);
    duk_gc(root, 0);
}

duk_context* otherContext = nullptr;

// Calls the other context's function `who` as a method with one argument,
// from inside a script of the calling thread.
duk_ret_t askOther(duk_context* ctx)
{
    ScriptVar arg(dukArgString(ctx, 0));
    ScriptVar result;
    {
        // The calling thread's own values wait until the switch back.
        ScriptContextSwitcher switcher(ctx, otherContext);
        duk_get_global_string(otherContext, "who");
        duk_push_global_object(otherContext);
        ScriptEventAction slot;
        EXPECT_EQ(dukCallMethod(otherContext, &result, &arg, 1, slot), SCRIPT_EVENT_DONE);
    }
    duk_push_string(ctx, result.asString().c_str());
    return 1;
}

TEST_F(ScriptEventsTest, NativeCodeCallsIntoAnotherContextAndReturns)
{
    otherContext = dukCreateContext(nullptr);
    defineNative(root, "askOther", askOther);
    load(otherContext, "function who(x) { return 'other:' + x; }");
    load(root, "function ev() { var a = askOther('one'); return a + ' ' + askOther('two'); }");
    Journal journal;
    EXPECT_EQ(dukInvokeEvent(root, event("ev", "ev", &journal)), SCRIPT_EVENT_DONE);
    EXPECT_EQ(journal.text(), "complete 0 other:one other:two\n");
    dukDestroyContext(otherContext);
    otherContext = nullptr;
}

TEST_F(ScriptEventsTest, ContextChecks)
{
    EXPECT_EQ(vuro_test::assertText([] { dukCreateChildContext(nullptr, nullptr); }), "ASSERT: parentCtx");
    duk_context* bare = dukCreateHeap();
    EXPECT_EQ(vuro_test::assertText([&] { dukCreateChildContext(bare, nullptr); }), "ASSERT: parentExt");
    EXPECT_EQ(vuro_test::assertText([&] { dukIsContextBusy(bare); }), "ASSERT: ext != nullptr");
    EXPECT_EQ(vuro_test::assertText([&] { dukDestroyContext(bare); }), "ASSERT: ext");
    duk_destroy_heap(bare);
    EXPECT_STREQ(dukDebugName(nullptr).c_str(), "");
    dukDestroyContext(nullptr);
}

} // namespace
