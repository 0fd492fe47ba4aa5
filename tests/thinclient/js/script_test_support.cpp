#include "script_test_support.h"

#include <set>

#include "thinclient/js/script_events.h"
#include "thinclient/js/script_loading.h"

namespace vuro_test {

Pending pending;

namespace {
std::set<duk_context*> tickedThreads;
}

void Journal::scriptComplete(duk_context*, int32_t tag, const ScriptVar& result)
{
    lines.push_back("complete " + std::to_string(tag) + " " +
                    (result.type == SV_UNDEFINED ? std::string("undefined") : std::string(result.asString().c_str())));
}

void Journal::scriptCompleteWithError(duk_context*, int32_t tag, const ScriptError& error)
{
    lines.push_back("error " + std::to_string(tag) + " " + error.text.c_str());
    lastError = error;
}

std::string Journal::text() const
{
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

duk_ret_t ask(duk_context* ctx)
{
    ++pending.calls;
    if (pending.waits > 0) {
        --pending.waits;
        duk_async_wait(ctx);
        return 0;
    }
    duk_push_number(ctx, duk_get_number_default(ctx, 0, 0) * 2);
    return 1;
}

duk_ret_t askModal(duk_context* ctx)
{
    ++pending.calls;
    if (pending.waits > 0) {
        --pending.waits;
        duk_async_modalwait(ctx);
        return 0;
    }
    duk_push_int(ctx, 9);
    return 1;
}

duk_ret_t tick(duk_context* ctx)
{
    if (tickedThreads.erase(ctx))
        return 0;
    tickedThreads.insert(ctx);
    duk_async_wait(ctx);
    return 0;
}

void ScriptContextTest::SetUp()
{
    pending = Pending();
    tickedThreads.clear();
    root = dukCreateContext(nullptr);
    dukSetContextFileName(root, "root");
    defineNative(root, "ask", ask);
    defineNative(root, "askModal", askModal);
}

void ScriptContextTest::TearDown()
{
    dukDestroyContext(root);
    root = nullptr;
}

void ScriptContextTest::defineNative(duk_context* ctx, const char* name, duk_c_function f)
{
    duk_push_c_function(ctx, f, DUK_VARARGS);
    duk_put_global_string(ctx, name);
}

void ScriptContextTest::load(duk_context* ctx, const char* source)
{
    dukLoadScript(ctx, "test.js", source);
}

ScriptEvent ScriptContextTest::event(const char* name, const char* handler, ScriptCallback* callback, int32_t tag)
{
    ScriptEvent e;
    e.name = name;
    e.handler = handler;
    e.callback = callback;
    e.tag = tag;
    return e;
}

double ScriptContextTest::globalNumber(duk_context* ctx, const char* name)
{
    duk_get_global_string(ctx, name);
    double value = duk_get_number_default(ctx, -1, -1);
    duk_pop(ctx);
    return value;
}

std::string ScriptContextTest::globalText(duk_context* ctx, const char* expression)
{
    ScriptVar result;
    ScriptEvent e;
    e.handler = expression;
    if (!dukInvokeEventSync(ctx, e, &result))
        return "(not done)";
    return result.asString().c_str();
}

} // namespace vuro_test
