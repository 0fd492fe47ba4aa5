#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "adt/adt_exception.h"
#include "js_test_support.h"
#include "thinclient/js/script_utils.h"

namespace {

class ErrorTest : public vuro_test::JsTest {
protected:
    // Runs code that throws and returns the formatted error record.
    ScriptExceptionInfo thrown(const char* code, const char* fileName = "m")
    {
        duk_push_string(ctx, code);
        duk_push_string(ctx, fileName);
        EXPECT_EQ(duk_pcompile(ctx, 0), 0);
        EXPECT_NE(duk_pcall(ctx, 0), 0) << code;
        ScriptExceptionInfo info;
        dukGetScriptException(ctx, info);
        return info;
    }
};

TEST_F(ErrorTest, ThrownValuesKeepTheirText)
{
    struct Row {
        const char* code;
        const char* text;
        int errorClass;
    } rows[] = {
        {"throw 'plain';", "plain", SEC_THROWN_VALUE},
        {"throw 12.5;", "12.5", SEC_THROWN_VALUE},
        {"throw true;", "Да", SEC_THROWN_VALUE},
        {"throw undefined;", "undefined", SEC_THROWN_VALUE},
        {"throw null;", "null", SEC_THROWN_VALUE},
        {"throw {exceptionText: 'app', exceptionDetail: 'more', exceptionIcon: 3};", "app", SEC_APPLICATION},
    };
    for (const Row& r : rows) {
        ScriptExceptionInfo info = thrown(r.code);
        EXPECT_STREQ(info.text.c_str(), r.text) << r.code;
        EXPECT_EQ(info.errorClass, r.errorClass) << r.code;
    }
    ScriptExceptionInfo app = thrown("throw {exceptionText: 'app', exceptionDetail: 'more', exceptionIcon: 3};");
    EXPECT_STREQ(app.detail.c_str(), "more");
    EXPECT_EQ(app.icon, 3);
}

TEST_F(ErrorTest, EngineErrorsCarryFileLineAndStack)
{
    ScriptExceptionInfo info = thrown("function f() {\n  throw new TypeError('bad');\n}\nf();");
    EXPECT_STREQ(info.text.c_str(), "TypeError: bad\nfile: m\nline: 2");
    EXPECT_EQ(info.errorClass, SEC_ERROR);
    EXPECT_EQ(std::string(info.stack.c_str()).rfind("    at f (m:2)", 0), 0u) << info.stack.c_str();
    EXPECT_STREQ(info.detail.c_str(), "");

    formatException(info);
    EXPECT_EQ(std::string(info.detail.c_str()).rfind("    at f (m:2)", 0), 0u);
    EXPECT_STREQ(info.stack.c_str(), "");

    ScriptExceptionInfo both;
    both.detail.Append("d");
    both.stack.Append("s");
    formatException(both);
    EXPECT_STREQ(both.detail.c_str(), "d\nstack:\ns");
}

TEST_F(ErrorTest, HandleErrorThrowsByClass)
{
    ASSERT_FALSE(eval("throw 'word'"));
    try {
        dukHandleError(ctx);
    } catch (const ScriptException& e) {
        EXPECT_STREQ(e.what(), "word");
        EXPECT_EQ(e.errorClass, SEC_THROWN_VALUE);
    }
    ASSERT_FALSE(eval("null.x"));
    try {
        dukHandleError(ctx);
    } catch (const adt::DetailedException& e) {
        EXPECT_STREQ(e.Text(), "TypeError: cannot read property 'x' of null\nfile: eval\nline: 1");
        EXPECT_STREQ(e.ExtraText(), "");
    }
    EXPECT_EQ(duk_get_top(ctx), 0);
}

TEST(ScriptExceptionTest, MessageAndConversions)
{
    EXPECT_STREQ(ScriptException("t", "", -1, SEC_ERROR).what(), "t");
    EXPECT_STREQ(ScriptException("t", "d", -1, SEC_ERROR).what(), "t\nd");
    EXPECT_STREQ(ScriptException("", "d", -1, SEC_ERROR).what(), "d");

    ScriptError a = exceptionToScriptError(adt::DetailedException("text", "detailing"));
    EXPECT_STREQ(a.text.c_str(), "text");
    EXPECT_STREQ(a.detail.c_str(), "detailing");
    EXPECT_EQ(a.icon, -1);
    EXPECT_EQ(a.errorClass, SEC_ERROR);
    EXPECT_STREQ(exceptionToScriptError(std::bad_alloc()).text.c_str(), "Недостаточно памяти для выполнения операции");
    ScriptError c = exceptionToScriptError(std::runtime_error("rt"));
    EXPECT_STREQ(c.text.c_str(), "rt");
    EXPECT_STREQ(c.detail.c_str(), "");

    ScriptError e{"x", "y", 2, SEC_APPLICATION};
    try {
        e.throwException();
    } catch (const ScriptException& ex) {
        EXPECT_EQ(ex.icon, 2);
        EXPECT_EQ(ex.errorClass, SEC_APPLICATION);
        EXPECT_STREQ(ex.what(), "x\ny");
    }
}

TEST_F(ErrorTest, DebugTextsOfValues)
{
    const char* rows[][2] = {{"undefined", "undefined"}, {"null", "null"},   {"true", "bool: 1"},
                             {"2.5", "number: 2.5"},     {"'s'", "string: s"}, {"new Error('e')", "error: Error: e"},
                             {"({})", "object: [object Object]"}};
    for (auto& r : rows) {
        ASSERT_TRUE(eval((std::string("(") + r[0] + ")").c_str()));
        EXPECT_STREQ(dukDebugArg(ctx, -1), r[1]) << r[0];
        duk_pop(ctx);
    }
}

} // namespace

namespace {

TEST_F(ErrorTest, DeveloperAidsDescribeValuesAndStacks)
{
    EXPECT_STREQ(duk_number_msg("n=", 2.5), "n=2.5");
    EXPECT_STREQ(duk_string_msg("s=", "x"), "s=x");
    const char* rows[][2] = {{"1.5", "number: 1.5"}, {"undefined", "undefined"}, {"null", "null"},
                             {"false", "bool: false"}, {"'t'", "string: t"},   {"({})", "object"}};
    for (auto& r : rows) {
        ASSERT_TRUE(eval((std::string("(") + r[0] + ")").c_str()));
        EXPECT_STREQ(duk_debug_tval(duk_get_value_slot(ctx, -1)), r[1]) << r[0];
        duk_pop(ctx);
    }
    testing::internal::CaptureStdout();
    duk_push_int(ctx, 1);
    duk_dump_stack(ctx, "here");
    duk_print_stackframe(ctx, 3);
    duk_pop(ctx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dump stack here bottom: 0, top: 1\n\n3 ===\n");
}

} // namespace
