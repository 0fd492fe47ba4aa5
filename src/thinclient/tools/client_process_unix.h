// A child process whose standard output and standard error come back
// through pipes, polled by its holder; started by fork and exec, never
// through a shell.
#pragma once

#include <sys/types.h>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"

namespace tools {

class ClientProcess {
public:
    // How the program's window should show; this platform has no use for it.
    enum ShowWindow : int {
        HideWindow = 0,
        NormalWindow = 1,
    };

    // Starts program with the arguments; the child inherits the client's
    // environment (environment and showWindow are not used here), reads its
    // standard input from /dev/null and writes into two pipes. Pipe and fork
    // failures throw adt::LastError. A program that cannot be executed shows
    // up as a child that ends with exit code 1 and "execv: " and the reason
    // on its standard error.
    static adt::UniquePtr<ClientProcess> createProcess(const adt::LongString& program,
                                                       const adt::Array<adt::LongString>& arguments,
                                                       const adt::Array<adt::LongString>& environment,
                                                       ShowWindow showWindow);

    // Closes the pipes; a child not yet collected goes to the child process
    // waiter, so that it never stays a zombie. The child is not killed.
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // True while the child runs; never blocks, the timeout is not used.
    bool wait(int timeout);
    // Always 1 here: there is nothing to wait for asynchronously.
    static int waitAsync(int timeout);
    // The exit code, the number of the signal that ended the child, or -1
    // for a stopped child; waits for the child when it still runs.
    int resultCode();
    // SIGKILL to a child not yet collected.
    void terminate();
    // What the child wrote to that stream since the previous call; never
    // blocks. A child that writes more than a pipe holds stalls until read.
    adt::LongString stdOutput();
    adt::LongString stdError();
    // Closes both pipe ends.
    void free();

    pid_t processId() const { return _processId; }
    // The read end of the standard-output pipe, -1 once freed.
    int stdOutputHandle() const { return _stdOut; }

private:
    ClientProcess(pid_t processId, int stdOut, int stdErr, const adt::LongString& program);
    void record(int status);

    pid_t _processId;
    int _stdOut;
    int _stdErr;
    int _exitStatus = 0;
    bool _exitStatusRecorded = false;
    adt::LongString _program;
};

} // namespace tools
