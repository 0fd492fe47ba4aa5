#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "js_test_support.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/script_utils.h"

namespace {

// A slow native operation: parks its caller `waits` times, then answers.
struct Pending {
    int waits = 0;
    int calls = 0;
    bool failAtEnd = false;
};
Pending pending;

duk_ret_t ask(duk_context* ctx)
{
    ++pending.calls;
    if (pending.waits > 0) {
        --pending.waits;
        duk_async_wait(ctx);
        return 0;
    }
    if (pending.failAtEnd)
        throw adt::DetailedException("отказ", "сервер");
    duk_push_number(ctx, dukArgDouble(ctx, 0) * 2);
    return 1;
}

int sideCalls = 0;
duk_ret_t side(duk_context* ctx)
{
    ++sideCalls;
    duk_push_int(ctx, 1000);
    return 1;
}

duk_ret_t pauseHere(duk_context* ctx)
{
    duk_async_suspend(ctx);
    duk_push_int(ctx, 5);
    return 1;
}

// A native object whose item 3 takes two parks to arrive.
class SlowItems : public ScriptableObject {
public:
    void initScriptClass(duk_context*) override {}
    uint32_t getScriptCaps() override { return DUK_NATIVE_CAP_ITEMS; }
    int getScriptItem(duk_context* ctx, int index) override
    {
        reads.push_back(index);
        if (index != 3)
            return 0;
        if (waits > 0) {
            --waits;
            duk_async_wait(ctx);
            return 0;
        }
        duk_push_int(ctx, 33);
        return 1;
    }
    int waits = 2;
    std::vector<int> reads;
};

// A script-owned native: deleted by its proxy's finalizer.
int ownedAlive = 0;
class Owned : public ScriptableObject {
public:
    Owned() { ++ownedAlive; }
    ~Owned() override { --ownedAlive; }
    void initScriptClass(duk_context* ctx) override { dukDefineMethod<Owned, &Owned::value>(ctx, "value", 0); }
    duk_ret_t value(duk_context* ctx)
    {
        duk_push_int(ctx, 10);
        return 1;
    }
    void unlinkScriptObject() override { delete this; }
};

duk_ret_t makeOwned(duk_context* ctx)
{
    dukPushNativeObject(ctx, new Owned);
    return 1;
}

duk_ret_t collectNow(duk_context* ctx)
{
    duk_gc(ctx, 0);
    duk_gc(ctx, 0);
    return 0;
}

class ParkTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        pending = Pending();
        sideCalls = 0;
        define("ask", ask);
        define("side", side);
        define("pauseHere", pauseHere);
        define("makeOwned", makeOwned);
        define("collectNow", collectNow);
        ownedAlive = 0;
    }

    void define(const char* name, duk_c_function f)
    {
        duk_push_c_function(ctx, f, DUK_VARARGS);
        duk_put_global_string(ctx, name);
    }

    // Runs the global function as an event the way the event entry does:
    // saves the position, calls, and resumes while the thread waits.
    // Returns the result as text, or "error: " and the error's text.
    std::string event(const char* function)
    {
        duk_push_int(ctx, 7); // a value of the caller that must survive
        DukThreadStateInternal saved;
        duk_save_state(ctx, &saved);
        duk_get_global_string(ctx, function);
        int rc = duk_pcall(ctx, 0);
        resumes = 0;
        while (rc == 0 && duk_has_async_job(ctx)) {
            ++resumes;
            if (resumes > 20)
                return "stuck";
            rc = duk_resume_async_job(ctx, &saved);
        }
        EXPECT_EQ(duk_get_top(ctx), 2);
        EXPECT_EQ(duk_get_int(ctx, 0), 7);
        std::string out;
        if (rc != 0) {
            ScriptExceptionInfo info;
            dukGetScriptException(ctx, info);
            out = std::string("error: ") + info.text.c_str();
        } else {
            out = dukArgString(ctx, -1).c_str();
            duk_pop(ctx);
        }
        duk_pop(ctx);
        return out;
    }

    int resumes = 0;
};

TEST_F(ParkTest, ParkedCallRunsAgainAndOnlyItRunsAgain)
{
    pending.waits = 2;
    run("var n = 0; function ev() { n++; var r = ask(20); return n * 100 + r; }");
    EXPECT_EQ(event("ev"), "140");
    EXPECT_EQ(resumes, 2);
    EXPECT_EQ(pending.calls, 3);
    EXPECT_FALSE(duk_has_async_job(ctx));
    // The thread runs ordinary calls again afterwards.
    EXPECT_EQ(run("ask(1) + n"), "3");
}

TEST_F(ParkTest, ParksDeepInScriptCallsAndMethods)
{
    pending.waits = 3;
    run("var o = { k: 2, get: function(x) { return ask(x) + this.k; } };"
        "function inner(d) { if (d == 0) return o.get(5); return inner(d - 1) + 1; }"
        "function ev() { var s = 0; for (var i = 0; i < 2; i++) { try { s += inner(10); } finally { s += 100; } } return s; }");
    EXPECT_EQ(event("ev"), "244");
    EXPECT_EQ(resumes, 3);
}

TEST_F(ParkTest, ParkedItemReadAsksTheGetterAgain)
{
    SlowItems items;
    dukDefineNativeObject(ctx, &items, "items");
    run("function ev() { var before = 1; var v = items[3]; return v + before; }");
    EXPECT_EQ(event("ev"), "34");
    EXPECT_EQ(items.reads, std::vector<int>({3, 3, 3}));
    EXPECT_EQ(resumes, 2);
}

TEST_F(ParkTest, ErrorAfterResumeEndsTheEventAtTheSavedPosition)
{
    pending.waits = 1;
    pending.failAtEnd = true;
    run("function ev() { return ask(1); }");
    EXPECT_EQ(event("ev"), "error: отказ");
    run("function caught() { try { return ask(1); } catch (e) { return 'caught ' + e.nativeText; } }");
    pending.waits = 1;
    EXPECT_EQ(event("caught"), "caught отказ");
}

TEST_F(ParkTest, SuspendedThreadStopsAfterItsCallAndContinues)
{
    run("function ev() { var x = pauseHere(); return x + side(); }");
    duk_push_int(ctx, 7);
    DukThreadStateInternal saved;
    duk_save_state(ctx, &saved);
    duk_get_global_string(ctx, "ev");
    ASSERT_EQ(duk_pcall(ctx, 0), 0);
    EXPECT_TRUE(duk_has_async_job(ctx));
    EXPECT_TRUE(duk_has_async_nonmodaljob(ctx));
    EXPECT_EQ(sideCalls, 0);
    EXPECT_EQ(duk_resume_async_job(ctx, &saved), 0);
    EXPECT_FALSE(duk_has_async_job(ctx));
    EXPECT_EQ(sideCalls, 1);
    EXPECT_EQ(duk_get_top(ctx), 2);
    EXPECT_EQ(duk_get_int(ctx, -1), 1005);
    duk_set_top(ctx, 0);
}

TEST_F(ParkTest, ParkedEventSurvivesForcedCollectionsWithFinalizers)
{
    pending.waits = 2;
    run("function ev() { for (var i = 0; i < 50; i++) makeOwned(); var keep = makeOwned(); collectNow();"
        " for (var k = 0; k < 30; k++) makeOwned();"
        " var r = ask(1); for (var j = 0; j < 20; j++) makeOwned(); return r + keep.value(); }");
    duk_push_int(ctx, 7);
    DukThreadStateInternal saved;
    duk_save_state(ctx, &saved);
    duk_get_global_string(ctx, "ev");
    ASSERT_EQ(duk_pcall(ctx, 0), 0);
    ASSERT_TRUE(duk_has_async_job(ctx));
    EXPECT_EQ(ownedAlive, 31);
    // Finalizers run while the script waits; the waiting frame still holds its object.
    collect();
    EXPECT_EQ(ownedAlive, 1);
    while (duk_has_async_job(ctx)) {
        collect();
        ASSERT_EQ(duk_resume_async_job(ctx, &saved), 0);
    }
    EXPECT_EQ(duk_get_int(ctx, -1), 12);
    duk_set_top(ctx, 0);
    collect();
    EXPECT_EQ(ownedAlive, 0);
}

TEST_F(ParkTest, HeapGoesWhileAScriptWaits)
{
    pending.waits = 5;
    run("function ev() { var keep = makeOwned(); return ask(1) + keep.value(); }");
    duk_get_global_string(ctx, "ev");
    ASSERT_EQ(duk_pcall(ctx, 0), 0);
    ASSERT_TRUE(duk_has_async_job(ctx));
    EXPECT_EQ(ownedAlive, 1);
    duk_cleenup_thread(ctx);
    EXPECT_FALSE(duk_has_async_job(ctx));
    duk_destroy_heap(ctx);
    ctx = nullptr;
    // The waiting frame's objects were finalized with the heap.
    EXPECT_EQ(ownedAlive, 0);
}

TEST_F(ParkTest, ParkInACallbackOfABuiltIn)
{
    pending.waits = 1;
    run("var seen = []; function ev() { [1, 2].forEach(function(x) { seen.push(ask(x)); }); return seen.join(','); }");
    std::string result = event("ev");
    EXPECT_EQ(result, "2,4") << run("seen.join(',')");
}

TEST_F(ParkTest, ResumeOfARunningThreadDoesNothing)
{
    DukThreadStateInternal saved;
    duk_save_state(ctx, &saved);
    duk_push_int(ctx, 1);
    EXPECT_EQ(duk_resume_async_job(ctx, &saved), 0);
    EXPECT_EQ(duk_resume_async_job(nullptr, &saved), 0);
    EXPECT_EQ(duk_get_top(ctx), 1);
    EXPECT_FALSE(duk_has_async_job(nullptr));
}

TEST_F(ParkTest, ModalParkIsNotANonModalJob)
{
    define("modal", [](duk_context* c) -> duk_ret_t {
        if (pending.waits-- > 0) {
            duk_async_modalwait(c);
            return 0;
        }
        duk_push_int(c, 9);
        return 1;
    });
    pending.waits = 1;
    run("function ev() { return modal(); }");
    DukThreadStateInternal saved;
    duk_save_state(ctx, &saved);
    duk_get_global_string(ctx, "ev");
    ASSERT_EQ(duk_pcall(ctx, 0), 0);
    EXPECT_TRUE(duk_has_async_job(ctx));
    EXPECT_FALSE(duk_has_async_nonmodaljob(ctx));
    EXPECT_EQ(duk_resume_async_job(ctx, &saved), 0);
    EXPECT_EQ(duk_get_int(ctx, -1), 9);
    duk_pop(ctx);
}

} // namespace
