// A program that form scripts run: its path, its arguments and the one
// process started from them.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/tools/client_process_unix.h"

namespace tools {

class RunnableProcess {
public:
    void addArgument(const adt::LongString& text);
    void clearArguments();
    // Attaching files to a command line is not available here: both throw
    // "not implemented".
    void addFileArgument(const adt::LongString& text);
    void addFileToArgument(const adt::LongString& text);

    // Starts the application with the arguments. An object starts at most
    // one process: a second run throws and starts nothing.
    void run();
    // False when nothing was started.
    bool isRunning();
    // -1 while the process runs, else its result; throws "process was not
    // launched" when nothing was started.
    int resultCode();
    // What the process wrote since the previous read; throws "process was
    // not launched" when nothing was started.
    adt::LongString consoleOutput();
    adt::LongString consoleError();
    // False when nothing was started; otherwise whether
    // ClientProcess::waitAsync answered 1 (2 would mean "ask again later").
    // It answers at once here, whatever the milliseconds.
    int waitAnswer(int milliseconds);
    bool wait(int milliseconds);
    // Kills the process; nothing when none was started.
    void terminate();

    bool launched() const { return bool(process); }

    adt::UniquePtr<ClientProcess> process;
    adt::Array<adt::LongString> arguments;
    adt::LongString application;

private:
    ClientProcess& started();
};

} // namespace tools
