#include "thinclient/gui/fltk/FL/Fl_Window.H"

#include <cstdlib>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

Fl_Window* Fl_Window::current_ = nullptr;
char* Fl_Window::default_xclass_ = nullptr;
Fl_X* Fl_X::first = nullptr;
int Fl_X::_idGenerator = 0;

namespace {

char* copyOrNull(const char* c)
{
    return c ? strdup(c) : nullptr;
}

} // namespace

Fl_X* Fl_X::i(const Fl_Window* w)
{
    return w->record;
}

void Fl_X::set_default_icons(const void*[], int) {}

void Fl_X::set_icons() {}

Fl_Window::Fl_Window(int X, int Y, int W, int H, const char* L) : Fl_Group(X, Y, W, H, L)
{
    settings();
    set_flag(FORCE_POSITION);
}

Fl_Window::Fl_Window(int W, int H, const char* L) : Fl_Group((Fl_Group::current(nullptr), 0), 0, W, H, L)
{
    settings();
    clear_visible();
}

void Fl_Window::settings()
{
    type(FL_WINDOW);
    box(FL_FLAT_BOX);
    labeltype(FL_NO_LABEL);
    resizable(nullptr);
    callback(reinterpret_cast<Fl_Callback*>(reinterpret_cast<void*>(default_callback)));
    iconData = new IconData{nullptr, nullptr, 0};
}

Fl_Window::~Fl_Window()
{
    hide();
    free(xclassName);
    free_icons();
    delete iconData;
    if (record) {
        // Shown but no longer listed: the record is only ours.
        XDestroyRegion(record->region);
        delete record;
        record = nullptr;
    }
    if (current_ == this)
        current_ = nullptr;
}

void Fl_Window::show()
{
    if (!record) {
        Fl_X* x = new Fl_X{++Fl_X::_idGenerator, this, nullptr, nullptr, 0};
        record = x;
        Fl_X::first = x;
    }
    set_visible();
    current_ = this;
    damage(FL_DAMAGE_ALL);
    layout();
}

void Fl_Window::layout()
{
    if (layoutFlags & ~(LAYOUT_X | LAYOUT_Y))
        Fl_Group::layout();
    else
        layoutFlags = 0;
}

void Fl_Window::resize(int X, int Y, int W, int H)
{
    Fl_Group::resize(X, Y, W, H);
}

void Fl_Window::draw()
{
    draw_box(box(), 0, 0, w(), h(), color());
    draw_children();
}

void Fl_Window::make_current()
{
    current_ = this;
    fl_clip_region(nullptr);
}

int Fl_Window::x_root() const
{
    int r = x();
    for (Fl_Window* p = window(); p; p = p->window())
        r += p->x();
    return r;
}

int Fl_Window::y_root() const
{
    int r = y();
    for (Fl_Window* p = window(); p; p = p->window())
        r += p->y();
    return r;
}

void Fl_Window::default_callback(Fl_Window* w, void* v)
{
    Fl::atclose(w, v);
}

void Fl_Window::label(const char*) {}

void Fl_Window::label(const char*, const char*) {}

void Fl_Window::iconlabel(const char* value)
{
    label(Fl_Widget::label(), value);
}

void Fl_Window::copy_label(const char* name)
{
    Fl_Widget::copy_label(name);
    label(Fl_Widget::label(), iconLabel);
}

void Fl_Window::xclass(const char* c)
{
    free(xclassName);
    xclassName = copyOrNull(c);
    if (xclassName && !default_xclass_)
        default_xclass_ = strdup(xclassName);
}

const char* Fl_Window::xclass() const
{
    if (xclassName)
        return xclassName;
    return default_xclass();
}

void Fl_Window::default_xclass(const char* c)
{
    free(default_xclass_);
    default_xclass_ = copyOrNull(c);
}

const char* Fl_Window::default_xclass()
{
    return default_xclass_ ? default_xclass_ : "FLTK";
}

void Fl_Window::icon(const Fl_RGB_Image*)
{
    free_icons();
}

void Fl_Window::icons(const Fl_RGB_Image*[], int)
{
    free_icons();
}

void Fl_Window::free_icons()
{
    // Nothing ever stores icons in the array; it is released as owned all
    // the same.
    if (iconData->icons) {
        free(iconData->icons);
    }
    iconData->legacyIcon = nullptr;
    iconData->icons = nullptr;
    iconData->count = 0;
}

void Fl_Window::icon(const void* ic)
{
    free_icons();
    iconData->legacyIcon = ic;
}

const void* Fl_Window::icon() const
{
    return iconData->legacyIcon;
}

void Fl_Window::default_icon(const Fl_RGB_Image*) {}

void Fl_Window::default_icons(const Fl_RGB_Image*[], int) {}

void Fl_Window::wait_for_expose()
{
    if (!record)
        return;
    while (record && record->waitForExpose)
        Fl::wait();
}
