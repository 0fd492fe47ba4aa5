// vuro-client: the program. It wires the services that lower libraries call
// up the layer order, then runs the client.
#include <SDL.h>
#include <exception>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/main_entry.h"
#include "thinclient/program_services.h"
#include "thinclient/syswin/mtd_tree.h"

namespace {

void showFatal(const char* text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "VURO Client", text, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        installProgramServices();
        const int code = mainEntry(argc, argv);
        // The bookmarks keep a configuration, which leaves the core's
        // caches: those go with the other statics at exit.
        gui::bookmarks.reset();
        return code;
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
