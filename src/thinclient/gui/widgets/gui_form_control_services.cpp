#include "thinclient/gui/widgets/gui_form_control_services.h"

namespace gui {

namespace {

bool noControlMargins(Fl_Widget*, int&, int&, int&, int&)
{
    return false;
}

bool noControlDesignRect(Fl_Widget*, int&, int&, int&, int&)
{
    return false;
}

const FormControlServices defaults = {noControlMargins, noControlDesignRect};
const FormControlServices* installed = &defaults;

} // namespace

const FormControlServices* installFormControlServices(const FormControlServices* services)
{
    const FormControlServices* previous = installed;
    installed = services ? services : &defaults;
    return previous;
}

const FormControlServices& formControlServices()
{
    return *installed;
}

} // namespace gui
