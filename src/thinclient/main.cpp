// vuro-client: the program. It wires the services that lower libraries call
// up the layer order, then runs the client.
#include <SDL.h>
#include <exception>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/main_entry.h"
#include "thinclient/main_window.h"

namespace {

void showFatal(const char* text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "VURO Client", text, nullptr);
}

const core::ShellServices shellServices{
    .setApplicationExitCode = MainWindow::setApplicationExitCode,
};

void installServices()
{
    gui::installFontServices();
    gui::installColorConversions();
    gui::installImageServices();
    theme::installThemeInit();
    core::installShellServices(&shellServices);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        installServices();
        return mainEntry(argc, argv);
    } catch (const std::exception& e) {
        adt::StringBuffer text;
        text.Append(e.what());
        adt::Exception::dumpStackTrace(e, text, "\nCallstack:");
        adt::WriteLog(adt::LogError, text.c_str());
        showFatal(dynamic_cast<const std::bad_alloc*>(&e) ? "Недостаточно памяти для выполнения операции" : e.what());
    } catch (...) {
        showFatal("Unknown application error");
    }
    return 1;
}
