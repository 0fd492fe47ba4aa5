#include "js_test_support.h"

#include "thinclient/js/script_utils.h"

namespace vuro_test {

void JsTest::SetUp()
{
    ctx = dukCreateHeap();
    ASSERT_NE(ctx, nullptr);
}

void JsTest::TearDown()
{
    if (ctx)
        duk_destroy_heap(ctx);
    ctx = nullptr;
}

bool JsTest::eval(const char* code)
{
    return duk_peval_string(ctx, code) == 0;
}

std::string JsTest::run(const char* code)
{
    bool ok = eval(code);
    std::string out;
    if (!ok) {
        ScriptExceptionInfo info;
        dukGetScriptException(ctx, info);
        std::string text = info.text.c_str();
        return "error: " + text.substr(0, text.find('\n'));
    }
    out = dukArgString(ctx, -1).c_str();
    duk_pop(ctx);
    return out;
}

void JsTest::collect()
{
    duk_gc(ctx, 0);
    duk_gc(ctx, 0);
}

} // namespace vuro_test
