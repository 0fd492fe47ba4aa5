#include "thinclient/tools/diag_info.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>

#include "adt/adt_date.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/core_files.h"

namespace tools {

namespace {

void line(adt::StringBuffer& out, const char* caption, const char* value)
{
    out.Append(caption);
    out.Append(value && *value ? value : "-");
    out.Append("\n");
}

} // namespace

void diagInfoAppendInto(adt::StringBuffer& out)
{
    utsname system{};
    if (::uname(&system) == 0) {
        adt::StringBuffer platform;
        platform.Append(system.sysname).Append(" ").Append(system.release).Append(" ").Append(system.machine);
        line(out, "Платформа: ", platform.c_str());
    }
    line(out, "Рабочий стол: ", std::getenv("XDG_CURRENT_DESKTOP"));
    line(out, "Сессия: ", std::getenv("XDG_SESSION_TYPE"));
    line(out, "Локаль: ", std::setlocale(LC_ALL, nullptr));
}

void diagInfoExportToFile(const adt::LongString& text)
{
    adt::TimeInfo now;
    adt::CurrentTimeInfo(&now);
    char name[96];
    std::snprintf(name, sizeof name, "%d-%02d-%02d-%02d%02d%02d_%s_diagnostics.txt", int(now.year), int(now.month),
                  int(now.day), int(now.hour), int(now.minute), int(now.second),
                  client_app_name && *client_app_name ? client_app_name : "vuro-client");
    core::saveToFile(adt::LongString(name), "Текстовый файл (*.txt)|*.txt",
                     [&](adt::MemoryBuffer& buffer, const adt::LongString&) {
                         buffer.Assign(text.c_str(), static_cast<size_t>(text.Length()));
                     });
}

} // namespace tools
