#include "thinclient/core/core_babysitter_unix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/async_task.h"
#include "thinclient/core/async_task_queue.h"

namespace core {

namespace {

constexpr double pollMs = 3000;

struct WaitedChild {
    adt::LongString name;
    pid_t processId = 0;
    int status = 0;
    bool done = false;
};

// One list for the whole client, made on first use and dropped when every
// child in it has ended.
std::unique_ptr<std::vector<WaitedChild>> waitedChildren;

void logEnd(const WaitedChild& child)
{
    adt::StringBuffer line;
    line.Append(child.name.c_str());
    if (WIFSIGNALED(child.status)) {
        line.Append(": child process was ended because of the unhandled Signal ") << WTERMSIG(child.status);
    } else if (WIFEXITED(child.status) && WEXITSTATUS(child.status) != 0) {
        line.Append(": child process was unexpectedly exited with exit code ") << WEXITSTATUS(child.status);
    } else {
        return;
    }
    adt::WriteLog(adt::LogError, line.c_str());
}

void look(WaitedChild& child)
{
    const pid_t rc = waitpid(child.processId, &child.status, WNOHANG);
    const int error = errno;
    if (rc == 0)
        return;
    child.done = true;
    if (rc == child.processId) {
        logEnd(child);
        return;
    }
    adt::StringBuffer line;
    line.Append(child.name.c_str()).Append(": child process wait error (errno ") << error;
    line.Append(")");
    adt::WriteLog(adt::LogError, line.c_str());
}

// Answers whether a child is still running.
bool lookAtAll()
{
    bool running = false;
    for (WaitedChild& child : *waitedChildren) {
        if (!child.done)
            look(child);
        running = running || !child.done;
    }
    return running;
}

// The waiter's timeout: each hand-over arms one; one that finds no list ends.
class ChildWaitTask : public AsyncTask {
public:
    ChildWaitTask() : _due(adt::Clock() + pollMs) {}

    bool isComplete() override
    {
        if (!waitedChildren)
            return true;
        const double now = adt::Clock();
        if (now < _due)
            return false;
        if (lookAtAll()) {
            _due = now + pollMs;
            return false;
        }
        waitedChildren.reset();
        return true;
    }

private:
    double _due;
};

void writeAll(int fd, const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

void closeFromThree()
{
    if (close_range(3, ~0U, 0) == 0)
        return;
    const long last = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (last > 0 ? int(last) : 1024); ++fd)
        close(fd);
}

void putOn(int fd, int target)
{
    if (fd >= 0 && fd != target)
        dup2(fd, target);
}

[[noreturn]] void runChild(const char* program, char* const* argv, bool searchPath, int outFd, int errFd,
                           const char* failText, ExecFailureText failKind)
{
    const int nullInput = open("/dev/null", O_RDONLY);
    putOn(nullInput, 0);
    putOn(outFd, 1);
    putOn(errFd, 2);
    closeFromThree();
    if (searchPath)
        execvp(program, argv);
    else
        execv(program, argv);
    const int error = errno;
    writeAll(2, failText);
    if (failKind == ExecFailureText::Reason) {
        const char* reason = strerrordesc_np(error);
        writeAll(2, ": ");
        writeAll(2, reason ? reason : "unknown error");
        writeAll(2, "\n");
    } else {
        char digits[16];
        int at = int(sizeof digits) - 1;
        digits[at] = 0;
        unsigned value = unsigned(error);
        do {
            digits[--at] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && at > 0);
        writeAll(2, digits + at);
    }
    _exit(1);
}

} // namespace

pid_t startChildProcess(const char* program, char* const* argv, bool searchPath, int outFd, int errFd,
                        const char* failText, ExecFailureText failKind)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw adt::LastError("fork");
    if (pid == 0)
        runChild(program, argv, searchPath, outFd, errFd, failText, failKind);
    return pid;
}

void waitForChildProcessAsync(pid_t processId, const adt::LongString& name)
{
    if (!waitedChildren)
        waitedChildren = std::make_unique<std::vector<WaitedChild>>();
    WaitedChild child;
    child.name = name;
    child.processId = processId;
    waitedChildren->push_back(child);
    globalATQ.PushBack(new ChildWaitTask());
}

int childProcessWaiterCount()
{
    if (!waitedChildren)
        return 0;
    int n = 0;
    for (const WaitedChild& child : *waitedChildren)
        n += child.done ? 0 : 1;
    return n;
}

void resetChildProcessWaiterForTests() { waitedChildren.reset(); }

} // namespace core
