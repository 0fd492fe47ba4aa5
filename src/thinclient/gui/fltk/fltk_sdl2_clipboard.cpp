#include "thinclient/gui/fltk/fltk_sdl2_clipboard.h"

#include <cstring>

#include <SDL_clipboard.h>
#include <SDL_error.h>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/proxy_clipboard.h"

namespace gui {

namespace {

bool publishSdlText(const char* text, size_t)
{
    if (SDL_SetClipboardText(text) == 0)
        return true;
    adt::StringBuffer line;
    line.Append("SDL_SetClipboardText: ").Append(SDL_GetError());
    adt::WriteLog(adt::LogError, line.c_str());
    return false;
}

// SDL waits for the selection owner's answer itself, so the answer is never
// pending here.
int fetchSdlText(adt::MemoryBuffer& out)
{
    char* text = SDL_GetClipboardText();
    if (!text)
        return 0;
    size_t length = strlen(text);
    if (length)
        out.Assign(text, length);
    SDL_free(text);
    return length ? 1 : 0;
}

const core::ClipboardServices sdlClipboard{.publishText = publishSdlText, .fetchText = fetchSdlText};

} // namespace

void installSdlClipboard() { core::installClipboardServices(&sdlClipboard); }

void removeSdlClipboard()
{
    const core::ClipboardServices* current = core::installClipboardServices(nullptr);
    if (current != &sdlClipboard)
        core::installClipboardServices(current);
}

} // namespace gui
