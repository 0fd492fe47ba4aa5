#include "thinclient/tools/client_process_unix.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/core_babysitter_unix.h"

namespace tools {

namespace {

void closeQuietly(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

adt::LongString readAvailable(int fd)
{
    adt::StringBuffer text;
    if (fd < 0)
        return adt::LongString();
    char buffer[1024];
    for (;;) {
        int rb = 0;
        if (ioctl(fd, FIONREAD, &rb) != 0)
            throw adt::LastError("ioctl(pipeHandle, FIONREAD, &rb)");
        if (rb <= 0)
            break;
        const ssize_t n = read(fd, buffer, size_t(rb) < sizeof buffer ? size_t(rb) : sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw adt::LastError("read(pipeHandle, buffer, rb)");
        }
        if (n == 0)
            break;
        text.Append(buffer, size_t(n));
    }
    return adt::LongString(text);
}

} // namespace

ClientProcess::ClientProcess(pid_t processId, int stdOut, int stdErr, const adt::LongString& program)
    : _processId(processId), _stdOut(stdOut), _stdErr(stdErr), _program(program)
{
}

adt::UniquePtr<ClientProcess> ClientProcess::createProcess(const adt::LongString& program,
                                                           const adt::Array<adt::LongString>& arguments,
                                                           const adt::Array<adt::LongString>&, ShowWindow)
{
    // Everything the child needs is made before the fork.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const adt::LongString& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw adt::LastError("::pipe(pipefd)");
    if (pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        close(out[0]);
        close(out[1]);
        throw adt::LastError(uint32_t(error), "::pipe(pipefd)");
    }
    pid_t pid;
    try {
        pid = core::startChildProcess(program.c_str(), argv.data(), false, out[1], err[1], "execv",
                                      core::ExecFailureText::Reason);
    } catch (...) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        throw;
    }
    close(out[1]);
    close(err[1]);
    return adt::UniquePtr<ClientProcess>(new ClientProcess(pid, out[0], err[0], program));
}

ClientProcess::~ClientProcess()
{
    free();
    if (!_exitStatusRecorded && _processId > 0)
        core::waitForChildProcessAsync(_processId, _program);
}

void ClientProcess::record(int status)
{
    _exitStatus = status;
    _exitStatusRecorded = true;
}

bool ClientProcess::wait(int)
{
    if (_exitStatusRecorded)
        return false;
    int status = 0;
    const pid_t rc = waitpid(_processId, &status, WNOHANG);
    if (rc == 0)
        return true;
    if (rc == _processId) {
        record(status);
        return false;
    }
    if (errno == ECHILD) {
        char folder[32];
        snprintf(folder, sizeof folder, "/proc/%d", int(_processId));
        struct stat st;
        return stat(folder, &st) == 0;
    }
    throw adt::LastError("waitpid");
}

int ClientProcess::waitAsync(int) { return 1; }

int ClientProcess::resultCode()
{
    if (!_exitStatusRecorded) {
        int status = 0;
        pid_t rc;
        do {
            rc = waitpid(_processId, &status, 0);
        } while (rc < 0 && errno == EINTR);
        if (rc != _processId)
            throw adt::LastError("waitpid");
        record(status);
    }
    if (WIFEXITED(_exitStatus))
        return WEXITSTATUS(_exitStatus);
    if (WIFSIGNALED(_exitStatus))
        return WTERMSIG(_exitStatus);
    return -1;
}

void ClientProcess::terminate()
{
    if (!_exitStatusRecorded && _processId > 0)
        kill(_processId, SIGKILL);
}

adt::LongString ClientProcess::stdOutput() { return readAvailable(_stdOut); }

adt::LongString ClientProcess::stdError() { return readAvailable(_stdErr); }

void ClientProcess::free()
{
    closeQuietly(_stdOut);
    closeQuietly(_stdErr);
}

} // namespace tools
