#include "thinclient/tools/runnable_process.h"

#include "adt/adt_exception.h"

namespace tools {

void RunnableProcess::addArgument(const adt::LongString& text) { arguments.pushBack(text); }

void RunnableProcess::clearArguments() { arguments.clear(); }

void RunnableProcess::addFileArgument(const adt::LongString&) { throw adt::Exception("not implemented"); }

void RunnableProcess::addFileToArgument(const adt::LongString&) { throw adt::Exception("not implemented"); }

void RunnableProcess::run()
{
    if (process)
        throw adt::Exception("process was already launched");
    process = ClientProcess::createProcess(application, arguments, adt::Array<adt::LongString>(),
                                           ClientProcess::NormalWindow);
}

ClientProcess& RunnableProcess::started()
{
    if (!process)
        throw adt::Exception("process was not launched");
    return *process;
}

bool RunnableProcess::isRunning() { return process && process->wait(0); }

int RunnableProcess::resultCode()
{
    ClientProcess& p = started();
    return p.wait(0) ? -1 : p.resultCode();
}

adt::LongString RunnableProcess::consoleOutput() { return started().stdOutput(); }

adt::LongString RunnableProcess::consoleError() { return started().stdError(); }

int RunnableProcess::waitAnswer(int milliseconds)
{
    if (!process)
        return 0;
    return ClientProcess::waitAsync(milliseconds);
}

bool RunnableProcess::wait(int milliseconds) { return waitAnswer(milliseconds) == 1; }

void RunnableProcess::terminate()
{
    if (process)
        process->terminate();
}

} // namespace tools
