// The child process waiter: children that nobody waits for (a browser, a
// mail program, a process a script let go) are collected here, so that none
// is left a zombie, and how they ended goes to the log.
#pragma once

#include <sys/types.h>

#include "adt/adt_string.h"

namespace core {

// Hands the child to the waiter; name starts its log lines. The waiter looks
// at its children from the global task queue every 3 seconds of adt::Clock():
// an end by a signal or by a non-zero exit code is logged at ERR, a normal
// end silently.
void waitForChildProcessAsync(pid_t processId, const adt::LongString& name);

// How a child whose exec fails says so on its standard error before it ends
// with exit code 1: the text, then the system's reason ("execv: No such file
// or directory") or the error number ("...error 2").
enum class ExecFailureText {
    Reason,
    ErrorNumber,
};

// Forks a child that runs program with argv (argv[0] first, null last;
// searchPath looks the program up in PATH): standard input from /dev/null,
// standard output and error on outFd and errFd (-1 keeps the client's),
// every other descriptor closed. The child uses only calls that are safe
// after a fork in a program with threads. A failing fork throws
// adt::LastError("fork").
pid_t startChildProcess(const char* program, char* const* argv, bool searchPath, int outFd, int errFd,
                        const char* failText, ExecFailureText failKind);

// Children the waiter still watches (tests).
int childProcessWaiterCount();

// Forgets the waiter's list (tests); children still running are left alone.
void resetChildProcessWaiterForTests();

} // namespace core
