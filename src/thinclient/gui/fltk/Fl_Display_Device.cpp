#include "thinclient/gui/fltk/FL/Fl_Device.H"

#include "thinclient/gui/fltk/fltk_sdl2_font.h"

Fl_Surface_Device* Fl_Surface_Device::_surface = nullptr;
Fl_Display_Device* Fl_Display_Device::_display = nullptr;

void Fl_Surface_Device::set_current()
{
    fl_graphics_driver = _driver;
    _surface = this;
}

Fl_Display_Device* Fl_Surface_Device::default_surface()
{
    return Fl_Display_Device::display_device();
}

Fl_Display_Device::Fl_Display_Device(Fl_Graphics_Driver* graphics_driver) : Fl_Surface_Device(graphics_driver)
{
    set_current();
}

Fl_Display_Device* Fl_Display_Device::display_device()
{
    // The device and its driver live as long as the process: drawing may
    // still happen from other static destructors.
    if (!_display)
        _display = new Fl_Display_Device(new Fl_SDL_Graphics_Driver);
    return _display;
}

namespace {

// Widgets may be made (and draw) before anything else sets up the screen.
[[maybe_unused]] const Fl_Display_Device* const displayAtStartup = Fl_Display_Device::display_device();

} // namespace
