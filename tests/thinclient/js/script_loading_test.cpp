#include <gtest/gtest.h>

#include <string>

#include "adt/adt_exception.h"
#include "script_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/js/script_events.h"
#include "thinclient/js/script_loading.h"

namespace {

using vuro_test::pending;

class ScriptLoadingTest : public vuro_test::ScriptContextTest {};

TEST_F(ScriptLoadingTest, WaitingTopLevelCodeIsFinishedByTheFramePump)
{
    pending.waits = 2;
    dukLoadScript(root, "module.js", "var before = 1; var answer = ask(21); var after = answer + 1;");
    ScriptContextExtension* ext = dukGetExtension(root);
    EXPECT_EQ(ext->actionCount, 1);
    EXPECT_EQ(globalNumber(root, "before"), 1);
    scriptAsyncJob();
    EXPECT_EQ(ext->actionCount, 1);
    scriptAsyncJob();
    EXPECT_EQ(ext->actionCount, 0);
    EXPECT_EQ(globalNumber(root, "after"), 43);
}

TEST_F(ScriptLoadingTest, ErrorsNameTheModuleAndLine)
{
    auto detailOf = [&](const char* source) {
        try {
            dukLoadScript(root, "forms/main.js", source);
        } catch (const adt::DetailedException& e) {
            return std::string(e.Text()) + " | " + e.Detailing();
        }
        return std::string("(nothing thrown)");
    };
    const std::string syntax = detailOf("var a = 1;\nvar b = ;\n");
    EXPECT_EQ(syntax.rfind("SyntaxError", 0), 0u) << syntax;
    EXPECT_NE(syntax.find("forms/main.js"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("line: 2"), std::string::npos) << syntax;
    const std::string thrown = detailOf("var a = 1;\n\nundefinedFunction();\n");
    EXPECT_EQ(thrown.rfind("ReferenceError", 0), 0u) << thrown;
    EXPECT_NE(thrown.find("forms/main.js:3"), std::string::npos) << thrown;
    EXPECT_EQ(dukGetExtension(root)->actionCount, 0);
    // Module code is strict.
    EXPECT_NE(detailOf("undeclared = 5;").find("ReferenceError"), std::string::npos);
}

TEST_F(ScriptLoadingTest, EvalRunsInTheContextGlobals)
{
    load(root, "var x = 'global';"
               "function local() { var x = 'local'; return eval('x'); }"
               "var caught = null;"
               "function broken() { try { eval('1 +'); } catch (e) { caught = e; } return caught.expression; }"
               "function nested(n) { return n == 0 ? 'bottom' : eval('nested(' + (n - 1) + ')'); }");
    EXPECT_EQ(globalText(root, "eval('1+2')"), "3");
    EXPECT_EQ(globalText(root, "typeof eval(5) + eval(5)"), "number5");
    EXPECT_EQ(globalText(root, "local()"), "global");
    vuro_test::LogCapture log;
    EXPECT_EQ(globalText(root, "broken()"), "1 +");
    EXPECT_EQ(globalText(root, "caught.name"), "SyntaxError");
    EXPECT_TRUE(log.contains(adt::LogWarning, "error in eval")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "1 +")) << log.text();
    EXPECT_EQ(globalText(root, "nested(17)"), "bottom");
    EXPECT_EQ(runingEvalCount, 0u);
    EXPECT_EQ(runingEvalStack[0], nullptr);
}

TEST_F(ScriptLoadingTest, EvalRecordsTheFirstSixteenLevels)
{
    for (int i = 0; i < 18; ++i)
        pushEval(i < 16 ? "recorded" : "beyond");
    EXPECT_EQ(runingEvalCount, 18u);
    EXPECT_STREQ(runingEvalStack[15], "recorded");
    popEval(nullptr);
    popEval(nullptr);
    popEval(nullptr);
    EXPECT_EQ(runingEvalStack[15], nullptr);
    EXPECT_STREQ(runingEvalStack[14], "recorded");
    for (int i = 0; i < 20; ++i)
        popEval(nullptr);
    EXPECT_EQ(runingEvalCount, 0u);
}

TEST_F(ScriptLoadingTest, ChildEvalSeesTheChildGlobals)
{
    duk_context* child = dukCreateChildContext(root, nullptr);
    load(root, "var who = 'root';");
    load(child, "var who = 'child'; function ask() { return eval('who'); }");
    EXPECT_EQ(globalText(child, "ask()"), "child");
    EXPECT_EQ(globalText(root, "eval('who')"), "root");
    dukDestroyContext(child);
}

TEST_F(ScriptLoadingTest, LoadChecksItsContext)
{
    EXPECT_EQ(vuro_test::assertText([] { dukLoadScript(nullptr, "m", "1"); }), "ASSERT: ctx != nullptr");
}

} // namespace
