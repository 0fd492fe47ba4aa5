#include "thinclient/gui/fltk/gui_sdl_surface.h"

#include <SDL_rwops.h>
#include <SDL_surface.h>

namespace gui {

SdlSurface::~SdlSurface()
{
    free();
}

void SdlSurface::free()
{
    if (_surface) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
    }
}

SdlRWOps::~SdlRWOps()
{
    if (_rwops) {
        // The stream's own close function also releases the SDL_RWops itself.
        SDL_RWclose(_rwops);
        _rwops = nullptr;
    }
}

} // namespace gui
