// The script packages Log, SysLog and Debug: the pending line shared by all
// writers, the script message window, the request trace and the debug hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/js/pkg_log.h"
#include "thinclient/js/script_utils.h"

namespace {

std::string window;
bool testRunning = false;
std::vector<std::string> calls;

void addText(const char* text, bool lineEnd)
{
    window += text;
    if (lineEnd)
        window += "\n";
}

void clearText()
{
    window.clear();
    calls.push_back("clear");
}

bool isTestRunning()
{
    return testRunning;
}

void executeNode(double id)
{
    calls.push_back("execute " + std::to_string(static_cast<int>(id)));
}

void loaderMode(bool on)
{
    calls.push_back(on ? "debug mode on" : "debug mode off");
}

void startLoader()
{
    calls.push_back("start");
}

void stopLoader()
{
    calls.push_back("stop");
}

const LogPackageServices shell{.addText = addText,
                               .clearText = clearText,
                               .testRunning = isTestRunning,
                               .executeNode = executeNode,
                               .debugLoaderMode = loaderMode,
                               .startMainLoader = startLoader,
                               .stopMainLoader = stopLoader};

class PkgLogTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        window.clear();
        calls.clear();
        testRunning = false;
        installLogPackageServices(&shell);
        initPkgLog(ctx);
        initPkgSysLog(ctx);
        initPkgDebug(ctx);
    }
    void TearDown() override
    {
        installLogPackageServices(nullptr);
        JsTest::TearDown();
    }
    std::vector<std::string> infoLines() const
    {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.level == adt::LogInfo)
                out.push_back(l.text);
        return out;
    }
    vuro_test::LogCapture log;
};

TEST_F(PkgLogTest, PiecesMakeOneLogLineAndOneWindowLine)
{
    run("Log.write('a'); Log.write('b'); Log.writeLine('c')");
    EXPECT_EQ(infoLines(), std::vector<std::string>{"[JS] abc"});
    EXPECT_EQ(window, "abc\n");
    run("Log.writeLine(1, true, 'x')");
    run("Log.writeLine()");
    EXPECT_EQ(infoLines(), (std::vector<std::string>{"[JS] abc", "[JS] 1 true x", "[JS] "}));
    EXPECT_EQ(window, "abc\n1 true x\n\n");
    EXPECT_EQ(run("typeof Log.WriteLine"), "undefined") << "no capitalised variants";
}

TEST_F(PkgLogTest, NativeWritersShareThePendingLine)
{
    run("Log.write('скрипт ')");
    mainWindow_writeLog("и ");
    writeScriptLogLine("задача", true);
    EXPECT_EQ(infoLines(), std::vector<std::string>{"[JS] скрипт и задача"});
    EXPECT_EQ(window, "скрипт и ") << "noWindow leaves the window untouched";
    // The pending line is shared by contexts too.
    run("Log.write('x')");
    duk_context* other = dukCreateHeap();
    initPkgLog(other);
    ASSERT_EQ(duk_peval_string(other, "Log.writeLine('y')"), 0);
    duk_destroy_heap(other);
    EXPECT_EQ(infoLines().back(), "[JS] xy");
}

TEST_F(PkgLogTest, WhileATestRunsTheWindowIsLeftAlone)
{
    testRunning = true;
    run("Log.write('a'); Log.writeLine('b')");
    EXPECT_EQ(window, "");
    EXPECT_EQ(infoLines(), std::vector<std::string>{"[JS] ab"});
    testRunning = false;
    run("Log.write('keep'); Log.clear()");
    EXPECT_EQ(window, "");
    run("Log.writeLine('!')");
    EXPECT_EQ(infoLines().back(), "[JS] keep!") << "clear keeps the pending line";
}

TEST_F(PkgLogTest, SysLogWritesTheLogAndTheTrace)
{
    run("SysLog.writeLine('только', 'журнал')");
    EXPECT_EQ(infoLines(), std::vector<std::string>{"[JS] только журнал"});
    EXPECT_EQ(window, "");
    const int before = core::requestInspector.readyCount;
    run("SysLog.traceLabel('метка', 5)");
    EXPECT_EQ(core::requestInspector.readyCount, before + 1);
}

TEST_F(PkgLogTest, DebugHooks)
{
    EXPECT_EQ(run("Debug.executeForm('12')"), "error: TypeError: number required, found '12' (stack index 0)");
    EXPECT_TRUE(calls.empty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(run("Debug.executeForm(1234)"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debugs.executeForm(1234.000000)\n");
    run("Debug.startLoader(); Debug.stopLoader(); Debug.trap(7); Debug.exceptionTest(); Debug.beginProfile()");
    EXPECT_EQ(calls, (std::vector<std::string>{"execute 1234", "debug mode on", "start", "debug mode off", "stop"}));
    EXPECT_EQ(globalTrapNo, 7);
    // A sanitizer's allocator reports nothing: only the kinds are checked.
    EXPECT_EQ(run("typeof Debug.allocatedMemory() + (Debug.allocatedMemory() >= 0) + Debug.objectCount()"),
              "numbertrue0");
    EXPECT_EQ(run("Debug.testAssert()").rfind("error: ASSERT: validIndex(index) in ", 0), 0u);
}

TEST_F(PkgLogTest, ExceptionToString)
{
    EXPECT_EQ(run("try { throw 'просто текст'; } catch (e) { Debug.exceptionToString(e) }"), "просто текст");
    const std::string withStack = run("function f() { throw new Error('сбой'); }"
                                      "try { f(); } catch (e) { Debug.exceptionToString(e) }");
    EXPECT_EQ(withStack.rfind("Error: сбой\n", 0), 0u) << withStack;
    EXPECT_EQ(withStack.find("detail: "), std::string::npos) << withStack;
    EXPECT_NE(withStack.find("\nstack:\n    at f (eval:1)"), std::string::npos) << withStack;
}

TEST_F(PkgLogTest, OwnPropertyTestsWriteTheStackWhileAskedTo)
{
    useDebugHasOwnProperty = true;
    run("function probe() { return ({a: 1}).hasOwnProperty('a'); } probe()");
    useDebugHasOwnProperty = false;
    bool warned = false;
    for (const auto& l : log.lines())
        warned = warned || (l.level == adt::LogWarning && l.text.find("probe") != std::string::npos);
    EXPECT_TRUE(warned) << log.text();
}

TEST(PkgLogNative, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgLog(nullptr); }), "ASSERT: ctx != nullptr");
    EXPECT_EQ(vuro_test::assertText([] { initPkgSysLog(nullptr); }), "ASSERT: ctx != nullptr");
    EXPECT_EQ(vuro_test::assertText([] { initPkgDebug(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
