#include <cstdlib>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fl_round_box.h"

const char* Fl::scheme_ = nullptr;
Fl_Image* Fl::scheme_bg_ = nullptr;

namespace {

const char* canonicalName(const char* s)
{
    static const char* const names[] = {"gtk+", "vuro_theme", "plastic", "gleam"};
    if (!s)
        return nullptr;
    for (const char* n : names) {
        if (std::strcmp(s, n) == 0)
            return n;
    }
    // "none", "base", the empty text and anything unknown: the plain look.
    return nullptr;
}

// The codes that stand in for 4, 5, 8, 9, 2, 3, 6, 7, 22 and 23 in each
// scheme, in that order; each group's definition function runs before every
// copy, as the group's names do.
struct SchemeSources {
    Fl_Boxtype (*define)();
    int codes[10];
    int scrollbar;
};

const SchemeSources plastic{fl_define_FL_PLASTIC_UP_BOX, {36, 37, 36, 37, 34, 35, 38, 39, 40, 41}, 16};
const SchemeSources gtk{fl_define_FL_GTK_UP_BOX, {44, 45, 48, 49, 42, 43, 46, 47, 50, 51}, 15};
const SchemeSources vuro{fl_define_FL_VURO_UP_BOX, {62, 63, 66, 67, 60, 61, 64, 65, 68, 69}, 15};
const SchemeSources gleam{fl_define_FL_GLEAM_UP_BOX, {54, 55, 54, 55, 52, 53, 56, 57, 58, 59}, 15};

const Fl_Boxtype targets[10] = {FL_UP_FRAME, FL_DOWN_FRAME, FL_THIN_UP_FRAME, FL_THIN_DOWN_FRAME, FL_UP_BOX,
                                FL_DOWN_BOX, FL_THIN_UP_BOX,  FL_THIN_DOWN_BOX, _FL_ROUND_UP_BOX, _FL_ROUND_DOWN_BOX};

void applyScheme(const SchemeSources& s)
{
    for (int i = 0; i < 10; ++i) {
        s.define();
        Fl::set_boxtype(targets[i], Fl_Boxtype(s.codes[i]));
    }
    Fl::scrollbar_size(s.scrollbar);
}

void applyPlainLook()
{
    Fl::set_boxtype(FL_UP_FRAME, fl_up_frame, 2, 2, 4, 4);
    Fl::set_boxtype(FL_DOWN_FRAME, fl_down_frame, 2, 2, 4, 4);
    Fl::set_boxtype(FL_THIN_UP_FRAME, fl_thin_up_frame, 1, 1, 2, 2);
    Fl::set_boxtype(FL_THIN_DOWN_FRAME, fl_thin_down_frame, 1, 1, 2, 2);
    Fl::set_boxtype(FL_UP_BOX, fl_up_box, 2, 2, 4, 4);
    Fl::set_boxtype(FL_DOWN_BOX, fl_down_box, 2, 2, 4, 4);
    Fl::set_boxtype(FL_THIN_UP_BOX, fl_thin_up_box, 1, 1, 2, 2);
    Fl::set_boxtype(FL_THIN_DOWN_BOX, fl_thin_down_box, 1, 1, 2, 2);
    Fl::set_boxtype(_FL_ROUND_UP_BOX, fl_round_up_box, 3, 3, 6, 6);
    Fl::set_boxtype(_FL_ROUND_DOWN_BOX, fl_round_down_box, 3, 3, 6, 6);
    Fl::scrollbar_size(16);
}

} // namespace

int Fl::scheme(const char* s)
{
    if (!s)
        s = std::getenv("FLTK_SCHEME");
    const char* name = canonicalName(s);
    std::free(const_cast<char*>(scheme_));
    scheme_ = name ? strdup(name) : nullptr;

    // Child processes inherit the scheme through the environment; the buffer
    // stays part of the environment, hence static.
    static char e[1024];
    std::strcpy(e, "FLTK_SCHEME=");
    if (name)
        std::strncat(e, name, sizeof e - std::strlen(e) - 1);
    putenv(e);
    return reload_scheme();
}

int Fl::is_scheme(const char* name)
{
    return scheme_ && name && std::strcmp(name, scheme_) == 0;
}

int Fl::reload_scheme()
{
    // No scheme makes a background image (the plastic tile is not made), so
    // there is never one to replace.
    if (!scheme_)
        applyPlainLook();
    else if (std::strcmp(scheme_, "plastic") == 0)
        applyScheme(plastic);
    else if (std::strcmp(scheme_, "gtk+") == 0)
        applyScheme(gtk);
    else if (std::strcmp(scheme_, "vuro_theme") == 0)
        applyScheme(vuro);
    else
        applyScheme(gleam);

    for (Fl_Window* win = first_window(); win; win = next_window(win)) {
        win->align(Fl_Align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP));
        win->image(scheme_bg_);
        win->labeltype(scheme_bg_ ? FL_NORMAL_LABEL : FL_NO_LABEL);
        win->redraw();
    }
    return 1;
}
