#include "thinclient/core/shell_services.h"

#include <cstring>
#include <utility>

#include "adt/adt_log.h"
#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/web_unix.h"

namespace core {

namespace {

adt::ServiceSlot<ShellServices> shell;

} // namespace

void ShellServices::noBatchRun(ExitCodes) {}

void ShellServices::openInDefaultBrowser(const char* url)
{
    const adt::LongString target = nextWebTarget();
    core::webOpenUrl(url, target.c_str());
}

void ShellServices::logScriptLine(const char* text, bool)
{
    adt::StringBuffer line;
    line.Append("[JS] ").Append(text ? text : "");
    adt::WriteLog(adt::LogInfo, line.c_str());
}

bool ShellServices::answerFalse()
{
    return false;
}

void ShellServices::noMainWindow(NodeActivation&&) {}

bool isShiftKeyHeld()
{
    return shell.get().isShiftKey();
}

bool hasMainWindow()
{
    return shell.get().hasMainWindow();
}

bool mainWindowRunning()
{
    return shell.get().mainWindowRunning();
}

bool checkNodeActivationReadiness()
{
    return shell.get().checkNodeActivationReadiness();
}

void activateNodeByUrl(NodeActivation&& activation)
{
    shell.get().activateNodeByUrl(std::move(activation));
}

const ShellServices* installShellServices(const ShellServices* services)
{
    return shell.install(services);
}

int32_t globalFrameNo = 0;
int netActivityCmdOption = 2;
uint32_t frameTick = 0;
uint16_t defaultServerPort = 5001;
bool nagleOffCmdOption = false;
adt::LongString webSocketPath;
adt::LongString explicitAuthorizedKey;
double applicationStartDateTime = 0;
uint32_t applicationStartClock = 0;

void webOpenUrl(const char* url)
{
    shell.get().webOpenUrl(url ? url : "");
}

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

void mainWindow_writeLogLine(const char* text, bool silent)
{
    core::shell.get().writeLogLine(text, silent);
}

void setApplicationExitCode(ExitCodes code)
{
    core::shell.get().setApplicationExitCode(code);
}
