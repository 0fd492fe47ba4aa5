#include "thinclient/core/shell_services.h"

#include <atomic>

namespace {

void noBatchRun(ExitCodes) {}

std::atomic<ApplicationExitCodeHook> applicationExitCodeHook{noBatchRun};

} // namespace

void setApplicationExitCode(ExitCodes code)
{
    applicationExitCodeHook.load()(code);
}

ApplicationExitCodeHook setApplicationExitCodeHook(ApplicationExitCodeHook hook)
{
    return applicationExitCodeHook.exchange(hook ? hook : noBatchRun);
}

namespace core {

int32_t globalFrameNo = 0;
int netActivityCmdOption = 2;
double applicationStartDateTime = 0;
uint32_t applicationStartClock = 0;

void resetShellServices()
{
    globalFrameNo = 0;
    netActivityCmdOption = 2;
    applicationStartDateTime = 0;
    applicationStartClock = 0;
}

} // namespace core
