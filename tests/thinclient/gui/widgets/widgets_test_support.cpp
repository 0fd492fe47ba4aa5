#include "widgets_test_support.h"

#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

namespace widgets_test {

void WidgetsTest::SetUp()
{
    fltk_test::WidgetTest::SetUp();
    _savedViewportDamage = fl_viewport_damage;
    fl_viewport_damage = false;
}

void WidgetsTest::TearDown()
{
    fl_viewport_damage = _savedViewportDamage;
    fltk_test::WidgetTest::TearDown();
}

void WidgetsTest::runTimers()
{
    // Timeouts armed since the last step become active in one step and fire
    // in the step of a later frame.
    core::frameTick += 1;
    GuiMainLoopProcessTimers();
    core::frameTick += 1;
    GuiMainLoopProcessTimers();
}

Leaf::Leaf(int w, int h) : gui::Widget<Fl_Widget>(nullptr, gui::ws0x0)
{
    resize(0, 0, w, h);
    layoutFlags = 0;
}

void Leaf::layout()
{
    ++layouts;
    Fl_Widget::layout();
}

std::string bounds(int x, int y, int w, int h)
{
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

std::string bounds(const Fl_Widget* w)
{
    return bounds(w->x(), w->y(), w->w(), w->h());
}

int EventSender::send(Fl_Window* window, int event, int keysym, const char* text, int state)
{
    Fl::e_keysym = Fl::e_original_keysym = keysym;
    Fl::e_state = state;
    _text = text;
    Fl::e_text = _text.data();
    Fl::e_length = int(_text.size());
    const int used = Fl::handle(event, window);
    Fl::e_state = 0;
    return used;
}

} // namespace widgets_test
