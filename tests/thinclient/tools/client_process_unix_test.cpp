// Child processes with captured output: start, output read without
// blocking, exit codes and signals, a missing program, and a child let go
// before it was collected.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/assert_text.h"
#include "support/child_wait.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_babysitter_unix.h"
#include "thinclient/tools/client_process_unix.h"
#include "thinclient/tools/runnable_process.h"

namespace {

using tools::ClientProcess;
using vuro_test::awaitEnd;
using vuro_test::collected;
using tools::RunnableProcess;

adt::Array<adt::LongString> args(std::initializer_list<const char*> list)
{
    adt::Array<adt::LongString> out;
    for (const char* a : list)
        out.pushBack(adt::LongString(a));
    return out;
}

adt::UniquePtr<ClientProcess> start(const char* program, std::initializer_list<const char*> list)
{
    return ClientProcess::createProcess(program, args(list), adt::Array<adt::LongString>(),
                                        ClientProcess::NormalWindow);
}

struct ResultCase {
    const char* program;
    std::initializer_list<const char*> arguments;
    int resultCode;
    const char* output;
    const char* errorStart;
};

const ResultCase resultCases[] = {
    {"/bin/echo", {"hello"}, 0, "hello\n", ""},
    {"/bin/echo", {"two words", "and more"}, 0, "two words and more\n", ""},
    {"/bin/false", {}, 1, "", ""},
    {"/bin/sh", {"-c", "echo out; echo err >&2; exit 7"}, 7, "out\n", "err"},
    {"/bin/sh", {"-c", "kill -9 $$"}, 9, "", ""},
    // The standard input is /dev/null: cat ends at once and finds no fault.
    {"/bin/cat", {}, 0, "", ""},
    {"/nonexistent/program", {}, 1, "", "execv: No such file or directory"},
    {"/tmp", {}, 1, "", "execv: Permission denied"},
};

TEST(ClientProcess, ResultsAndOutputOfEndedChildren)
{
    for (const ResultCase& c : resultCases) {
        SCOPED_TRACE(c.program);
        adt::UniquePtr<ClientProcess> p = start(c.program, c.arguments);
        awaitEnd(p->processId());
        EXPECT_FALSE(p->wait(0));
        EXPECT_EQ(p->resultCode(), c.resultCode);
        EXPECT_EQ(std::string(p->stdOutput().c_str()), c.output);
        EXPECT_EQ(std::string(p->stdError().c_str()).rfind(c.errorStart, 0), 0u) << p->stdError().c_str();
        EXPECT_EQ(std::string(p->stdOutput().c_str()), "") << "read once only";
        EXPECT_TRUE(collected(p->processId()));
    }
}

TEST(ClientProcess, ARunningChildIsPolledAndKilled)
{
    adt::UniquePtr<ClientProcess> p = start("/bin/sleep", {"60"});
    EXPECT_TRUE(p->wait(0));
    EXPECT_TRUE(p->wait(100000)) << "the timeout is not waited for";
    EXPECT_EQ(ClientProcess::waitAsync(5000), 1);
    EXPECT_EQ(std::string(p->stdOutput().c_str()), "") << "nothing written yet, and no blocking";
    p->terminate();
    EXPECT_EQ(p->resultCode(), 9);
    EXPECT_FALSE(p->wait(0));
    EXPECT_EQ(p->resultCode(), 9) << "the status stays recorded";
}

TEST(ClientProcess, OutputArrivesPieceByPieceWithoutBlocking)
{
    // The child writes one line, then waits for the parent to read it: a
    // read that blocked or waited for the end would never come back.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const std::string script = "echo first; read x < /proc/" + std::to_string(getpid()) + "/fd/" +
                               std::to_string(gate[0]) + "; echo second";
    adt::UniquePtr<ClientProcess> p = start("/bin/sh", {"-c", script.c_str()});
    std::string got;
    while (got.empty())
        got = p->stdOutput().c_str();
    EXPECT_EQ(got, "first\n");
    EXPECT_TRUE(p->wait(0));
    ASSERT_EQ(write(gate[1], "go\n", 3), 3);
    close(gate[1]);
    close(gate[0]);
    EXPECT_EQ(p->resultCode(), 0);
    EXPECT_EQ(std::string(p->stdOutput().c_str()), "second\n");
}

TEST(ClientProcess, AChildLetGoBeforeItWasCollectedGoesToTheWaiter)
{
    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    pid_t pid = 0;
    {
        adt::UniquePtr<ClientProcess> p = start("/bin/sh", {"-c", "exit 4"});
        pid = p->processId();
        awaitEnd(pid);
        p->free();
        EXPECT_EQ(std::string(p->stdOutput().c_str()), "") << "freed pipes read as nothing";
    }
    EXPECT_EQ(core::childProcessWaiterCount(), 1);
    EXPECT_FALSE(collected(pid));
    clock.advance(3000);
    core::globalATQ.idle();
    EXPECT_TRUE(collected(pid));
    EXPECT_EQ(log.text(), "/bin/sh: child process was unexpectedly exited with exit code 4\n");

    // A collected child is nobody's concern any more.
    {
        adt::UniquePtr<ClientProcess> p = start("/bin/true", {});
        EXPECT_EQ(p->resultCode(), 0);
    }
    EXPECT_EQ(core::childProcessWaiterCount(), 0);
}

TEST(RunnableProcess, RunsOnceAndAnswersAsScriptsSeeIt)
{
    RunnableProcess r;
    EXPECT_FALSE(r.isRunning());
    EXPECT_FALSE(r.wait(10));
    r.terminate();
    EXPECT_EQ(vuro_test::thrownText([&] { r.resultCode(); }), "process was not launched");
    EXPECT_EQ(vuro_test::thrownText([&] { r.consoleOutput(); }), "process was not launched");
    EXPECT_EQ(vuro_test::thrownText([&] { r.consoleError(); }), "process was not launched");
    EXPECT_EQ(vuro_test::thrownText([&] { r.addFileArgument("a"); }), "not implemented");
    EXPECT_EQ(vuro_test::thrownText([&] { r.addFileToArgument("a"); }), "not implemented");

    r.application = "/bin/sleep";
    r.addArgument("x");
    r.clearArguments();
    r.addArgument("60");
    r.run();
    EXPECT_TRUE(r.isRunning());
    EXPECT_EQ(r.resultCode(), -1);
    EXPECT_TRUE(r.wait(1)) << "answers at once";
    const pid_t first = r.process->processId();
    EXPECT_EQ(vuro_test::thrownText([&] { r.run(); }), "process was already launched");
    EXPECT_EQ(r.process->processId(), first);
    r.terminate();
    awaitEnd(first);
    EXPECT_FALSE(r.isRunning());
    EXPECT_EQ(r.resultCode(), 9) << "the real result after isRunning turned false";
}

} // namespace
