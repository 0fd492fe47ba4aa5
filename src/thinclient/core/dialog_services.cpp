#include "thinclient/core/dialog_services.h"

#include <atomic>
#include <cstring>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"

namespace gui {

namespace {

void logErrorDialog(const char* text, const char* detail, bool)
{
    if (text && strcmp(text, "silent") == 0)
        return;
    adt::StringBuffer line;
    line.Append(text ? text : "");
    if (detail && *detail)
        line.Append("\n").Append(detail);
    adt::WriteLog(adt::LogError, line.c_str());
}

std::atomic<ErrorDialogHook> errorDialogHook{logErrorDialog};

WaitWindowState noWaitWindow()
{
    return WaitWindowState();
}

std::atomic<WaitWindowHook> waitWindowHook{noWaitWindow};

} // namespace

void error_dialog(const char* text, const char* detail, bool flag)
{
    errorDialogHook.load()(text, detail, flag);
}

ErrorDialogHook setErrorDialogHook(ErrorDialogHook hook)
{
    return errorDialogHook.exchange(hook ? hook : logErrorDialog);
}

WaitWindowState currentWaitWindow()
{
    return waitWindowHook.load()();
}

WaitWindowHook setWaitWindowHook(WaitWindowHook hook)
{
    return waitWindowHook.exchange(hook ? hook : noWaitWindow);
}

} // namespace gui
