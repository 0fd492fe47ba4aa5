#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"

namespace {

void noTooltip(Fl_Widget*) {}

bool noCurrentTooltip(Fl_Widget*)
{
    return false;
}

void rememberCurrent(Fl_Widget* w)
{
    Fl_Tooltip::widget_ = w;
}

} // namespace

void (*Fl_Tooltip::enter)(Fl_Widget*) = noTooltip;
void (*Fl_Tooltip::exit)(Fl_Widget*) = noTooltip;
bool (*Fl_Tooltip::has_tooltip)(Fl_Widget*) = noCurrentTooltip;
void (*Fl_Tooltip::currentHook)(Fl_Widget*) = rememberCurrent;
Fl_Widget* Fl_Tooltip::widget_ = nullptr;

void Fl_Tooltip::current(Fl_Widget* w)
{
    currentHook(w);
}

void Fl_Tooltip::reset_hooks()
{
    enter = noTooltip;
    exit = noTooltip;
    has_tooltip = noCurrentTooltip;
    currentHook = rememberCurrent;
    widget_ = nullptr;
}
