#include "thinclient/gui/fltk/app_icons.h"

extern const unsigned char fltk_application_icon[];
extern const size_t fltk_application_icon_size;
extern const unsigned char fltk_console_icon[];
extern const size_t fltk_console_icon_size;

namespace gui {

AppIcon applicationIcon()
{
    return {fltk_application_icon, fltk_application_icon_size};
}

AppIcon consoleIcon()
{
    return {fltk_console_icon, fltk_console_icon_size};
}

} // namespace gui
