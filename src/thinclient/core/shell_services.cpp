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
uint32_t frameTick = 0;
uint16_t defaultServerPort = 5001;
bool nagleOffCmdOption = false;
adt::LongString webSocketPath;
adt::LongString explicitAuthorizedKey;
double applicationStartDateTime = 0;
uint32_t applicationStartClock = 0;

void resetShellServices()
{
    globalFrameNo = 0;
    netActivityCmdOption = 2;
    frameTick = 0;
    defaultServerPort = 5001;
    nagleOffCmdOption = false;
    webSocketPath.Clear();
    explicitAuthorizedKey.Clear();
    applicationStartDateTime = 0;
    applicationStartClock = 0;
}

} // namespace core
