#include "thinclient/gui/widgets/gui_navigator.h"

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"

namespace gui {

NavigatorButton::NavigatorButton() : Widget<Fl_Widget>(nullptr, ws18x18)
{
    box(FL_NO_BOX);
}

void NavigatorButton::updateSizes()
{
    if (fixedWidth > 0 || fixedHeight > 0)
        size(fixedWidth > 0 ? fixedWidth : w(), fixedHeight > 0 ? fixedHeight : h());
}

void NavigatorButton::draw()
{
    const Navigator* bar = dynamic_cast<const Navigator*>(parent());
    const NavigatorStyle& style = bar ? bar->styleRef() : NavigatorStyle::defaultStyleRef();
    unsigned short state = extraState;
    if (!active_r())
        state |= NavigatorStyle::Disabled;
    if (pushed)
        state |= NavigatorStyle::Pushed;
    if (hovered)
        state |= NavigatorStyle::Hovered;
    style.drawNavigatorButtonBox(SDL_Rect{x(), y(), w(), h()}, state);
    if (arrowType != arNone) {
        draw_arrow_icon(x(), y(), w(), h(), arrowType, arrowSize, active_r() != 0, style.fontColor, false);
    } else if (imageId > 0) {
        draw_image(imageId, 0, x() + (w() - 16) / 2, y() + (h() - 16) / 2, !active_r());
    } else if (caption.Length()) {
        fl_font(style.font, style.fontSize);
        fl_color(active_r() ? style.fontColor : fl_inactive(style.fontColor));
        fl_draw(caption.c_str(), x(), y(), w(), h(), FL_ALIGN_CENTER);
    }
}

int NavigatorButton::handle(int event)
{
    switch (event) {
    case FL_ENTER:
    case FL_MOVE:
        hovered = active_r() != 0;
        redraw();
        return 1;
    case FL_LEAVE:
        hovered = false;
        redraw();
        return 1;
    case FL_PUSH:
        if (!active_r())
            return 0;
        pushed = true;
        redraw();
        return 1;
    case FL_RELEASE:
        if (!pushed)
            return 0;
        pushed = false;
        redraw();
        if (Fl::event_inside(this))
            do_callback();
        return 1;
    default:
        return 0;
    }
}

Navigator::Navigator() : Widget<Fl_Group>(nullptr, ws0x0)
{
    box(FL_NO_BOX);
}

const NavigatorStyle& Navigator::styleRef() const
{
    return style ? *style : NavigatorStyle::defaultStyleRef();
}

void Navigator::updateSizes()
{
    int at = stacked ? y() : x();
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        if (NavigatorButton* b = dynamic_cast<NavigatorButton*>(c))
            b->updateSizes();
        if (stacked) {
            c->resize(x(), at, c->w(), c->h());
            at += c->h();
        } else {
            c->resize(at, y(), c->w(), c->h());
            at += c->w();
        }
    }
}

void Navigator::draw()
{
    styleRef().drawNavigatorBox(SDL_Rect{x(), y(), w(), h()}, stacked ? 1 : 0);
    draw_children();
}

} // namespace gui
