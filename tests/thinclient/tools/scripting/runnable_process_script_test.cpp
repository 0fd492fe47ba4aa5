// Scripts that run programs through createProcess: arguments, output, exit
// codes, killing, a missing program, errors, and a started process whose
// script object is collected.
#include <gtest/gtest.h>

#include "script_test_heap.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_babysitter_unix.h"

namespace {

using ProcessScriptTest = vuro_test::ScriptHeapTest;

// A process ends within moments; the script spins on isRunning rather than
// the test sleeping.
const char* const untilEnded = "function ended(p) { while (p.isRunning) {} return p; }";

struct Case {
    const char* code;
    const char* expected;
};

const Case cases[] = {
    {"String(createProcess())", "[object RunnableProcess]"},
    {"createProcess('/bin/echo').toString()", "[object RunnableProcess]"},
    {"JSON.stringify([createProcess().application, createProcess('/bin/echo', 'a').application])",
     "[\"\",\"/bin/echo\"]"},
    {"var p = createProcess(); p.application = '/bin/echo'; p.Application", "/bin/echo"},
    {"var p = createProcess('/bin/echo', 'hello'); p.run(); ended(p);"
     "JSON.stringify([p.consoleOutput, p.consoleOutput, p.resultCode, p.isRunning])",
     "[\"hello\\n\",\"\",0,false]"},
    {"var p = createProcess('/bin/echo'); p.addArgument('a').addArgument('b') === p", "Да"},
    {"var p = createProcess('/bin/echo', 'x'); p.clearArguments(); p.addArgument('y'); p.run();"
     "ended(p).consoleOutput",
     "y\n"},
    {"var p = createProcess('/bin/false'); p.run(); ended(p).resultCode", "1"},
    {"var p = createProcess('/bin/sh', '-c', 'echo oops >&2; exit 3'); p.run(); ended(p);"
     "JSON.stringify([p.consoleError, p.resultCode])",
     "[\"oops\\n\",3]"},
    {"var p = createProcess('/bin/sleep', '60'); p.run(); var r = [p.isRunning, p.resultCode];"
     "p.terminate(); ended(p); JSON.stringify(r.concat([p.resultCode]))",
     "[true,-1,9]"},
    {"var p = createProcess('/nonexistent/tool'); p.run(); ended(p);"
     "JSON.stringify([p.resultCode, p.consoleError.indexOf('execv')])",
     "[1,0]"},
    {"var p = createProcess('/bin/true'); var w = p.wait(1000); p.run(); JSON.stringify([w, p.wait(1000)])",
     "[false,true]"},
    {"var p = createProcess('/bin/true'); p.terminate(); p.isRunning", "Нет"},
    {"createProcess('/bin/true').resultCode", "error: process was not launched"},
    {"createProcess('/bin/true').consoleOutput", "error: process was not launched"},
    {"createProcess('/bin/true').consoleError", "error: process was not launched"},
    {"createProcess('/bin/true').addFileArgument('a')", "error: not implemented"},
    {"createProcess('/bin/true').addFileToArgument('a')", "error: not implemented"},
    {"var p = createProcess('/bin/true'); p.run(); ended(p); p.run()", "error: process was already launched"},
};

TEST_F(ProcessScriptTest, CreateProcessTable)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(run(untilEnded), "");
        EXPECT_EQ(run(c.code), c.expected);
    }
}

TEST_F(ProcessScriptTest, AProcessWhoseScriptObjectIsCollectedGoesToTheWaiter)
{
    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    ASSERT_EQ(run("var p = createProcess('/bin/sh', '-c', 'exit 4'); p.run(); p = null; 'started'"), "started");
    collect();
    ASSERT_EQ(core::childProcessWaiterCount(), 1);
    // The child ends in moments; each poll comes 3 s later on the clock.
    while (core::childProcessWaiterCount() > 0) {
        clock.advance(3000);
        core::globalATQ.idle();
    }
    EXPECT_EQ(log.text(), "/bin/sh: child process was unexpectedly exited with exit code 4\n");
}

} // namespace
