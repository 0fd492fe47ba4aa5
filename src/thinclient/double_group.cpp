#include "thinclient/double_group.h"

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

DoubleGroup::DoubleGroup(Fl_Group* parent, gui::WidgetSize size) : gui::Group(parent, size) {}

void DoubleGroup::layout()
{
    if (layoutFlags != 0) {
        int available = w() - client_dw();
        bool first = true;
        for (Fl_Widget* widget : fitOrder) {
            widget->set_visible();
            widget->layout();
            available -= widget->w();
            if (!first && available < 0)
                widget->clear_visible();
            first = false;
        }
    }
    gui::Group::layout();
}

void DoubleGroup::draw() {}

int DoubleGroup::handle(int)
{
    return 0;
}

void DoubleGroup::paint()
{
    // Drawn whole by the window's repaint, without asking for another one:
    // damage through damage() would reach the window and repaint every frame.
    clear_damage(FL_DAMAGE_ALL | FL_DAMAGE_CHILD);
    paint::OffScreenDraw scope(_offScreen, *this);
    scope.setInplaceText();
    gui::set_full_color(0, 0, 0, 0);
    fl_rectf(x(), y(), w(), h());
    gui::Group::draw();
    scope.flush();
    clear_damage();
}

bool DoubleGroup::topHandle(int event)
{
    if (!Fl::event_inside(this))
        return false;
    return Fl_Group::handle(event) != 0;
}
