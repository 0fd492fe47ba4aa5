#include "thinclient/core/shell_services.h"

#include <atomic>
#include <cstring>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"

namespace {

void noBatchRun(ExitCodes) {}

std::atomic<ApplicationExitCodeHook> applicationExitCodeHook{noBatchRun};

void logUrlOnly(const char* url)
{
    adt::StringBuffer line;
    line.Append("webOpenUrl: no desktop integration to open ");
    if (const char* query = std::strchr(url, '?'))
        line.Append(url, size_t(query - url)).Append("?***");
    else
        line.Append(url);
    adt::WriteLog(adt::LogWarning, line.c_str());
}

std::atomic<core::WebOpenUrlHook> webOpenUrlHook{logUrlOnly};

void logScriptLine(const char* text, bool)
{
    adt::StringBuffer line;
    line.Append("[JS] ").Append(text ? text : "");
    adt::WriteLog(adt::LogInfo, line.c_str());
}

std::atomic<WriteLogLineHook> writeLogLineHook{logScriptLine};

} // namespace

void mainWindow_writeLogLine(const char* text, bool silent)
{
    writeLogLineHook.load()(text, silent);
}

WriteLogLineHook setWriteLogLineHook(WriteLogLineHook hook)
{
    return writeLogLineHook.exchange(hook ? hook : logScriptLine);
}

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

void webOpenUrl(const char* url)
{
    webOpenUrlHook.load()(url ? url : "");
}

WebOpenUrlHook setWebOpenUrlHook(WebOpenUrlHook hook)
{
    return webOpenUrlHook.exchange(hook ? hook : logUrlOnly);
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
