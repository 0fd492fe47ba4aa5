#include "thinclient/core/dialog_services.h"

#include <cstring>

#include "adt/adt_log.h"
#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"

namespace core {

namespace {

adt::ServiceSlot<DialogServices> dialogs;

} // namespace

void DialogServices::logErrorDialog(const char* text, const char* detail, bool)
{
    if (text && strcmp(text, "silent") == 0)
        return;
    adt::StringBuffer line;
    line.Append(text ? text : "");
    if (detail && *detail)
        line.Append("\n").Append(detail);
    adt::WriteLog(adt::LogError, line.c_str());
}

gui::WaitWindowState DialogServices::noWaitWindow()
{
    return gui::WaitWindowState();
}

const DialogServices* installDialogServices(const DialogServices* services)
{
    return dialogs.install(services);
}

} // namespace core

namespace gui {

void error_dialog(const char* text, const char* detail, bool flag)
{
    core::dialogs.get().errorDialog(text, detail, flag);
}

WaitWindowState currentWaitWindow()
{
    return core::dialogs.get().currentWaitWindow();
}

} // namespace gui
