#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"

#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<TooltipServices> tooltips;

} // namespace

void TooltipServices::noTooltip(Fl_Widget*) {}

bool TooltipServices::noCurrentTooltip(Fl_Widget*)
{
    return false;
}

void TooltipServices::noArea(Fl_Widget*, const char*) {}

void TooltipServices::noAreaAt(Fl_Widget*, const char*, int, int) {}

void TooltipServices::rememberCurrent(Fl_Widget* w)
{
    Fl_Tooltip::widget_ = w;
}

const TooltipServices* installTooltipServices(const TooltipServices* services)
{
    return tooltips.install(services);
}

} // namespace gui

Fl_Widget* Fl_Tooltip::widget_ = nullptr;
float Fl_Tooltip::delay_ = 0.7f;
float Fl_Tooltip::hoverdelay_ = 0.2f;

void Fl_Tooltip::enter(Fl_Widget* w)
{
    gui::tooltips.get().enter(w);
}

void Fl_Tooltip::exit(Fl_Widget* w)
{
    gui::tooltips.get().exit(w);
}

bool Fl_Tooltip::has_tooltip(Fl_Widget* w)
{
    return gui::tooltips.get().has_tooltip(w);
}

void Fl_Tooltip::current(Fl_Widget* w)
{
    gui::tooltips.get().current(w);
}

void Fl_Tooltip::enter_area(Fl_Widget* w, int, int, int, int, const char* text)
{
    gui::tooltips.get().enterArea(w, text);
}

void Fl_Tooltip::enter_area(Fl_Widget* w, int, int, int, int, const char* text, int userX, int userY)
{
    gui::tooltips.get().enterAreaAt(w, text, userX, userY);
}

void Fl_Tooltip::reset_hooks()
{
    gui::installTooltipServices(nullptr);
    widget_ = nullptr;
    delay_ = 0.7f;
    hoverdelay_ = 0.2f;
}
