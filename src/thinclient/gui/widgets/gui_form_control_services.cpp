#include "thinclient/gui/widgets/gui_form_control_services.h"

#include "adt/adt_services.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"

namespace gui {

namespace {

adt::ServiceSlot<FormControlServices> services;

} // namespace

bool FormControlServices::noControl(Fl_Widget*, int&, int&, int&, int&)
{
    return false;
}

FormStyleAnswer FormControlServices::noFormStyle(Fl_Widget*, adt::SharedPtr<ScrollBarStyle>&)
{
    return FormStyleAnswer::NotProvider;
}

const FormControlServices* installFormControlServices(const FormControlServices* table)
{
    return services.install(table);
}

const FormControlServices& formControlServices()
{
    return services.get();
}

} // namespace gui
