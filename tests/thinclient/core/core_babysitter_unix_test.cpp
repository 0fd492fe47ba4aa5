// The child process waiter: what it logs of children that nobody else waits
// for, on the 3-second rhythm of the replaceable clock, and the start of
// children by fork and exec.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/child_wait.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_babysitter_unix.h"

namespace {

using vuro_test::awaitEnd;
using vuro_test::collected;

pid_t startShell(const char* script)
{
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
    return core::startChildProcess("/bin/sh", argv, false, -1, -1, "execv", core::ExecFailureText::Reason);
}

struct EndCase {
    const char* script;
    const char* expectedLine; // "" for no line
};

const EndCase endCases[] = {
    {"exit 3", "mail: child process was unexpectedly exited with exit code 3"},
    {"exit 0", ""},
    {"kill -9 $$", "mail: child process was ended because of the unhandled Signal 9"},
    {"kill -15 $$", "mail: child process was ended because of the unhandled Signal 15"},
};

TEST(ChildProcessWaiter, LogsHowAChildEndedOnTheThreeSecondPoll)
{
    for (const EndCase& c : endCases) {
        SCOPED_TRACE(c.script);
        vuro_test::FakeClock clock;
        vuro_test::LogCapture log;
        const pid_t pid = startShell(c.script);
        awaitEnd(pid);
        core::waitForChildProcessAsync(pid, "mail");
        EXPECT_EQ(core::childProcessWaiterCount(), 1);

        clock.advance(2999);
        core::globalATQ.idle();
        EXPECT_EQ(log.count(), 0u) << log.text();
        EXPECT_EQ(core::childProcessWaiterCount(), 1);
        EXPECT_FALSE(collected(pid));

        clock.advance(1);
        core::globalATQ.idle();
        EXPECT_EQ(core::childProcessWaiterCount(), 0);
        EXPECT_TRUE(collected(pid));
        if (*c.expectedLine) {
            ASSERT_EQ(log.count(), 1u) << log.text();
            EXPECT_EQ(log.lines()[0].level, adt::LogError);
            EXPECT_EQ(log.lines()[0].text, c.expectedLine);
        } else {
            EXPECT_EQ(log.count(), 0u) << log.text();
        }
        EXPECT_TRUE(core::globalATQ.IsEmpty());
    }
}

TEST(ChildProcessWaiter, KeepsLookingAtARunningChildEveryThreeSeconds)
{
    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
    const pid_t pid = core::startChildProcess("sleep", argv, true, -1, -1, "execvp", core::ExecFailureText::Reason);
    core::waitForChildProcessAsync(pid, "browser");
    for (int i = 0; i < 3; ++i) {
        clock.advance(3000);
        core::globalATQ.idle();
        EXPECT_EQ(core::childProcessWaiterCount(), 1);
    }
    EXPECT_EQ(log.count(), 0u) << log.text();

    kill(pid, SIGKILL);
    awaitEnd(pid);
    clock.advance(1500);
    core::globalATQ.idle();
    EXPECT_EQ(core::childProcessWaiterCount(), 1) << "polled 1.5 s after the last look";
    clock.advance(1500);
    core::globalATQ.idle();
    EXPECT_EQ(core::childProcessWaiterCount(), 0);
    EXPECT_EQ(log.text(), "browser: child process was ended because of the unhandled Signal 9\n");
    EXPECT_TRUE(core::globalATQ.IsEmpty());
}

TEST(ChildProcessWaiter, AProcessThatIsNotOurChildIsAWaitError)
{
    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    core::waitForChildProcessAsync(getpid(), "stranger");
    clock.advance(3000);
    core::globalATQ.idle();
    EXPECT_EQ(log.text(), "stranger: child process wait error (errno " + std::to_string(ECHILD) + ")\n");
    EXPECT_EQ(core::childProcessWaiterCount(), 0);
}

TEST(ChildProcessWaiter, EveryHandOverArmsItsOwnPollAndAllEndWithTheList)
{
    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    const pid_t first = startShell("exit 5");
    awaitEnd(first);
    core::waitForChildProcessAsync(first, "first");
    clock.advance(2000);
    const pid_t second = startShell("exit 6");
    awaitEnd(second);
    core::waitForChildProcessAsync(second, "second");
    size_t polls = 0;
    for (adt::ListItem* item = core::globalATQ.head; item; item = item->next)
        ++polls;
    EXPECT_EQ(polls, 2u);

    // The first poll finds both ended: the list goes, and the other poll,
    // finding no list, ends too.
    clock.advance(1000);
    core::globalATQ.idle();
    EXPECT_EQ(log.text(), "first: child process was unexpectedly exited with exit code 5\n"
                          "second: child process was unexpectedly exited with exit code 6\n");
    core::globalATQ.idle();
    EXPECT_TRUE(core::globalATQ.IsEmpty());
    EXPECT_TRUE(collected(first));
    EXPECT_TRUE(collected(second));
}

// A pipe that collects what a child writes on its standard error.
std::string errorOutputOf(const char* program, core::ExecFailureText kind, int& exitCode)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const pid_t pid = core::startChildProcess(program, argv, false, -1, fds[1], "launch failed", kind);
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

TEST(StartChildProcess, AFailedExecSaysWhyOnStandardErrorAndEndsWithCodeOne)
{
    int code = 0;
    EXPECT_EQ(errorOutputOf("/nonexistent/program", core::ExecFailureText::Reason, code),
              "launch failed: No such file or directory\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errorOutputOf("/nonexistent/program", core::ExecFailureText::ErrorNumber, code),
              "launch failed" + std::to_string(ENOENT));
    EXPECT_EQ(code, 1);
}

TEST(StartChildProcess, StandardInputIsTheNullDeviceAndNoOtherDescriptorIsInherited)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // ls reads its own listing of /proc/self/fd: 0 to 2 and the folder it
    // has open, nothing of ours; readlink tells where 0 points.
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("readlink /proc/self/fd/0; ls /proc/self/fd | wc -l"), nullptr};
    const pid_t pid = core::startChildProcess("/bin/sh", argv, false, fds[1], -1, "execv",
                                              core::ExecFailureText::Reason);
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(text, "/dev/null\n4\n");
}

} // namespace
