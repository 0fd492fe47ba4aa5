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

void DialogServices::logWarningDialog(const char* text, const char* detail, unsigned)
{
    adt::StringBuffer line;
    line.Append(text ? text : "");
    if (detail)
        line.Append("\n\"").Append(detail).Append("\"");
    adt::WriteLog(adt::LogWarning, line.c_str());
}

gui::Window* DialogServices::logErrorWindow(const char* text, const char* detail)
{
    logErrorDialog(text, detail, false);
    return nullptr;
}

gui::Window* DialogServices::logConfirm(const char* title, const char* text, bool, const char*, const char*, int,
                                        unsigned, unsigned)
{
    adt::StringBuffer line;
    line.Append("unanswered question: ").Append(title ? title : "").Append(": ").Append(text ? text : "");
    adt::WriteLog(adt::LogWarning, line.c_str());
    return nullptr;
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

void warning_dialog_ext(const char* text, const char* detail, unsigned flags)
{
    core::dialogs.get().warningDialog(text, detail, flags);
}

Window* create_error_dialog(const char* text, const char* detail)
{
    return core::dialogs.get().create_error_dialog(text, detail);
}

Window* confirm(const char* title, const char* text, bool showNow, const char* firstCaption,
                const char* secondCaption, int iconKind, unsigned buttonKind, unsigned flags)
{
    return core::dialogs.get().confirm(title, text, showNow, firstCaption, secondCaption, iconKind, buttonKind,
                                       flags);
}

WaitWindowState currentWaitWindow()
{
    return core::dialogs.get().currentWaitWindow();
}

} // namespace gui
