#include "thinclient/gui/widgets/gui_form_control_services.h"

#include "thinclient/gui/widgets/scroll_bar_style.h"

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

FormStyleAnswer noFormScrollBarStyle(Fl_Widget*, adt::SharedPtr<ScrollBarStyle>&)
{
    return FormStyleAnswer::NotProvider;
}

const FormControlServices defaults = {noControlMargins, noControlDesignRect, noFormScrollBarStyle};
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
