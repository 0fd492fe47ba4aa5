#include "thinclient/gui/widgets/gui_panel.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Enumerations.H"

namespace gui {

Panel::Panel(Fl_Group* parent, WidgetSize size) : Group(parent, size) {}

const PanelStyle& Panel::style() const
{
    return _style ? *_style : PanelStyle::defaultStyleRef();
}

void Panel::style(adt::SharedPtr<PanelStyle> s)
{
    _style = std::move(s);
    redraw();
}

int Panel::cornerInset() const
{
    int r = style().borderRadius;
    if (r == 0)
        return 0;
    return std::min(r, std::min(w(), h()) / 2);
}

int Panel::client_dx() const
{
    return Group::client_dx() + cornerInset();
}

int Panel::client_dy() const
{
    return Group::client_dy() + cornerInset();
}

int Panel::client_dw() const
{
    return Group::client_dw() + 2 * cornerInset();
}

int Panel::client_dh() const
{
    return Group::client_dh() + 2 * cornerInset();
}

void Panel::draw()
{
    if (w() == 0 || h() == 0)
        return;
    if (damage() & ~FL_DAMAGE_CHILD) {
        style().drawBox(SDL_Rect{x(), y(), w(), h()});
        draw_label();
    }
    draw_children();
    if (globalDrawLayoutLines && getLayout())
        getLayout()->draw(this);
}

} // namespace gui
