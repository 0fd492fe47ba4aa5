#include <gtest/gtest.h>

#include <string>

#include "adt/adt_exception.h"
#include "js_test_support.h"
#include "support/log_capture.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/script_utils.h"

namespace {

using EngineTest = vuro_test::JsTest;

duk_ret_t parkNow(duk_context* ctx)
{
    duk_async_wait(ctx);
    duk_push_int(ctx, 1);
    return 1;
}

duk_ret_t throwDetailed(duk_context*)
{
    throw adt::DetailedException("нет данных", "запрос 12");
}

duk_ret_t throwForeign(duk_context*)
{
    throw 42;
}

void defineGlobal(duk_context* ctx, const char* name, duk_c_function f)
{
    duk_push_c_function(ctx, f, DUK_VARARGS);
    duk_put_global_string(ctx, name);
}

TEST_F(EngineTest, OwnPropertyTestsWithoutAReceiver)
{
    EXPECT_EQ(run("var g = 1; var h = hasOwnProperty; function f() { return h('g') + ',' + h('nope'); } f()"),
              "true,false");
    EXPECT_EQ(run("var p = propertyIsEnumerable; function e() { return p('g'); } e()"), "Да");
    // Global code has no function to take the object from.
    EXPECT_EQ(run("h('g')"), "error: TypeError: not object coercible");
    EXPECT_EQ(run("({a: 1}).hasOwnProperty('a')"), "Да");
}

TEST_F(EngineTest, CoercionsAndReadersHoldTheAsyncModeLock)
{
    defineGlobal(ctx, "park", parkNow);
    std::string text = run("var o = { valueOf: function() { return park(); } }; 1 + o");
    EXPECT_EQ(text, "error: Переход в асинхронный режим заблокирован");
    EXPECT_EQ(duk_async_mode_lock, 0);
    EXPECT_FALSE(duk_has_async_job(ctx));

    // The binding's readers take the lock too.
    duk_push_c_function(
        ctx,
        [](duk_context* c) -> duk_ret_t {
            adt::LongString text = dukArgString(c, 0);
            duk_push_string(c, text.c_str());
            return 1;
        },
        1);
    duk_put_global_string(ctx, "str");
    EXPECT_EQ(run("str({ toString: function() { return park(); } })"), "error: Переход в асинхронный режим заблокирован");
    EXPECT_EQ(run("str({ toString: function() { return 'ok'; } })"), "ok");
    EXPECT_EQ(duk_async_mode_lock, 0);
}

TEST_F(EngineTest, ParkOutsideAScriptInstructionIsACriticalError)
{
    vuro_test::LogCapture log;
    duk_push_c_function(ctx, parkNow, 0);
    ASSERT_NE(duk_pcall(ctx, 0), 0);
    ScriptExceptionInfo info;
    dukGetScriptException(ctx, info);
    EXPECT_STREQ(info.text.c_str(), "javascript critical error: duk_async_wait current_call");
    EXPECT_TRUE(log.contains(adt::LogError, "critical_error duk_async_wait current_call"));
    EXPECT_FALSE(duk_has_async_job(ctx));
}

TEST_F(EngineTest, NativeExceptionsBecomeScriptErrorsWithNativeDetails)
{
    defineGlobal(ctx, "fail", throwDetailed);
    defineGlobal(ctx, "foreign", throwForeign);
    vuro_test::LogCapture log;
    EXPECT_EQ(run("try { fail(); } catch (e) { e.message + '|' + e.nativeText + '|' + e.nativeDetail + '|' + "
                  "(e.nativeStack.length > 0) }"),
              "c++ std::exception нет данных|нет данных|запрос 12|true");
    EXPECT_TRUE(log.contains(adt::LogError, "duk_js_execute_bytecode std::exception нет данных"));

    // Uncaught, the native text and detail come back to native code.
    ASSERT_FALSE(eval("fail()"));
    ScriptExceptionInfo info;
    dukGetScriptException(ctx, info);
    EXPECT_STREQ(info.text.c_str(), "нет данных");
    EXPECT_EQ(std::string(info.detail.c_str()).rfind("запрос 12", 0), 0u) << info.detail.c_str();

    EXPECT_EQ(run("try { foreign(); } catch (e) { e.message }"),
              "caught invalid c++ exception (perhaps thrown by user code)");
}

TEST_F(EngineTest, EngineErrorsReachTheErrorHookThrownValuesDoNot)
{
    vuro_test::LogCapture log;
    EXPECT_EQ(run("function f() { return null.x; } try { f(); } catch (e) { 'caught' }"), "caught");
    EXPECT_TRUE(log.contains(adt::LogError, "error_hook cannot read property 'x' of null\r\nstacktrace:\r\n  at f "));
    log.clear();
    EXPECT_EQ(run("try { throw new Error('mine'); } catch (e) { 'ok' }"), "ok");
    EXPECT_FALSE(log.contains("error_hook"));
}

TEST_F(EngineTest, FatalErrorsThrowANativeException)
{
    EXPECT_THROW(duk_fatal(ctx, "boom"), adt::Exception);
}

TEST_F(EngineTest, CallStackWalkNamesFunctionsFilesAndLines)
{
    EXPECT_EQ(run("function inner() { return 1; }\nfunction outer() {\n  return inner(); }\nouter()"), "1");
    static std::string walked;
    walked.clear();
    duk_push_c_function(
        ctx,
        [](duk_context* c) -> duk_ret_t {
            walked = dukDebugStack(c);
            return 0;
        },
        0);
    duk_put_global_string(ctx, "walk");
    duk_push_string(ctx, "function a() {\n  walk();\n}\na();");
    duk_push_string(ctx, "m");
    ASSERT_EQ(duk_pcompile(ctx, 0), 0);
    ASSERT_EQ(duk_pcall(ctx, 0), 0);
    duk_pop(ctx);
    EXPECT_EQ(walked, "  at  :0\n  at a m:2\n  at global m:4\n");
}

} // namespace
