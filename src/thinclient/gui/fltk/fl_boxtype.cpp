// The box type table, the standard box drawings and the widget's box drawing.

#include "thinclient/gui/fltk/fl_boxtype.h"

#include <array>

#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

constexpr int BOX_TABLE_SIZE = 272;

struct BoxEntry {
    Fl_Box_Draw_F* f;
    uchar dx, dy, dw, dh;
    int set;
};

// Entries whose flag is clear hold placeholders: they draw with these until
// a definition function or a scheme installs the real drawing.
constexpr std::array<BoxEntry, BOX_TABLE_SIZE> initialTable()
{
    std::array<BoxEntry, BOX_TABLE_SIZE> t{};
    const BoxEntry first[] = {
        {fl_no_box, 0, 0, 0, 0, 1},              // FL_NO_BOX
        {fl_flat_box, 0, 0, 0, 0, 1},            // FL_FLAT_BOX
        {fl_up_box, 2, 2, 4, 4, 1},              // FL_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 1},            // FL_DOWN_BOX
        {fl_up_frame, 2, 2, 4, 4, 1},            // FL_UP_FRAME
        {fl_down_frame, 2, 2, 4, 4, 1},          // FL_DOWN_FRAME
        {fl_thin_up_box, 1, 1, 2, 2, 1},         // FL_THIN_UP_BOX
        {fl_thin_down_box, 1, 1, 2, 2, 1},       // FL_THIN_DOWN_BOX
        {fl_thin_up_frame, 1, 1, 2, 2, 1},       // FL_THIN_UP_FRAME
        {fl_thin_down_frame, 1, 1, 2, 2, 1},     // FL_THIN_DOWN_FRAME
        {fl_engraved_box, 2, 2, 4, 4, 1},        // FL_ENGRAVED_BOX
        {fl_embossed_box, 2, 2, 4, 4, 1},        // FL_EMBOSSED_BOX
        {fl_engraved_frame, 2, 2, 4, 4, 1},      // FL_ENGRAVED_FRAME
        {fl_embossed_frame, 2, 2, 4, 4, 1},      // FL_EMBOSSED_FRAME
        {fl_rectbound, 1, 1, 2, 2, 1},           // FL_BORDER_BOX
        {fl_rectbound, 1, 1, 5, 5, 0},           // _FL_SHADOW_BOX
        {fl_border_frame, 1, 1, 2, 2, 1},        // FL_BORDER_FRAME
        {fl_border_frame, 1, 1, 5, 5, 0},        // _FL_SHADOW_FRAME
        {fl_rectbound, 1, 1, 2, 2, 0},           // _FL_ROUNDED_BOX
        {fl_rectbound, 1, 1, 2, 2, 0},           // _FL_RSHADOW_BOX
        {fl_border_frame, 1, 1, 2, 2, 0},        // _FL_ROUNDED_FRAME
        {fl_flat_box, 0, 0, 0, 0, 0},            // _FL_RFLAT_BOX
        {fl_up_box, 3, 3, 6, 6, 0},              // _FL_ROUND_UP_BOX
        {fl_down_box, 3, 3, 6, 6, 0},            // _FL_ROUND_DOWN_BOX
        {fl_up_box, 0, 0, 0, 0, 0},              // _FL_DIAMOND_UP_BOX
        {fl_down_box, 0, 0, 0, 0, 0},            // _FL_DIAMOND_DOWN_BOX
        {fl_rectbound, 1, 1, 2, 2, 0},           // _FL_OVAL_BOX
        {fl_rectbound, 1, 1, 2, 2, 0},           // _FL_OSHADOW_BOX
        {fl_border_frame, 1, 1, 2, 2, 0},        // _FL_OVAL_FRAME
        {fl_flat_box, 0, 0, 0, 0, 0},            // _FL_OFLAT_BOX
        {fl_up_box, 1, 1, 2, 2, 0},              // FL_HOVER_BOX
        {fl_up_box, 1, 1, 2, 2, 0},              // FL_HOVER_FRAME
        {fl_up_box, 2, 2, 4, 4, 0},              // FL_ROUND_HOVER_BOX
        {fl_up_box, 2, 2, 4, 4, 0},              // FL_ROUND_HOVER_FRAME
        {fl_up_box, 4, 4, 8, 8, 0},              // _FL_PLASTIC_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_PLASTIC_DOWN_BOX
        {fl_up_frame, 2, 2, 4, 4, 0},            // _FL_PLASTIC_UP_FRAME
        {fl_down_frame, 2, 2, 4, 4, 0},          // _FL_PLASTIC_DOWN_FRAME
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_PLASTIC_THIN_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_PLASTIC_THIN_DOWN_BOX
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_PLASTIC_ROUND_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_PLASTIC_ROUND_DOWN_BOX
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_GTK_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_GTK_DOWN_BOX
        {fl_up_frame, 2, 2, 4, 4, 0},            // _FL_GTK_UP_FRAME
        {fl_down_frame, 2, 2, 4, 4, 0},          // _FL_GTK_DOWN_FRAME
        {fl_up_frame, 1, 1, 2, 2, 0},            // _FL_GTK_THIN_UP_BOX
        {fl_down_frame, 1, 1, 2, 2, 0},          // _FL_GTK_THIN_DOWN_BOX
        {fl_up_box, 1, 1, 2, 2, 0},              // _FL_GTK_THIN_UP_FRAME
        {fl_down_box, 1, 1, 2, 2, 0},            // _FL_GTK_THIN_DOWN_FRAME
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_GTK_ROUND_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_GTK_ROUND_DOWN_BOX
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_GLEAM_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_GLEAM_DOWN_BOX
        {fl_up_frame, 2, 2, 4, 4, 0},            // _FL_GLEAM_UP_FRAME
        {fl_down_frame, 2, 2, 4, 4, 0},          // _FL_GLEAM_DOWN_FRAME
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_GLEAM_THIN_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_GLEAM_THIN_DOWN_BOX
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_GLEAM_ROUND_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_GLEAM_ROUND_DOWN_BOX
        {fl_up_box, 1, 1, 2, 2, 0},              // _FL_VURO_UP_BOX
        {fl_down_box, 1, 1, 2, 2, 0},            // _FL_VURO_DOWN_BOX
        {fl_up_frame, 1, 1, 2, 2, 0},            // _FL_VURO_UP_FRAME
        {fl_down_frame, 1, 1, 2, 2, 0},          // _FL_VURO_DOWN_FRAME
        {fl_up_frame, 1, 1, 2, 2, 0},            // _FL_VURO_THIN_UP_BOX
        {fl_down_frame, 1, 1, 2, 2, 0},          // _FL_VURO_THIN_DOWN_BOX
        {fl_up_box, 1, 1, 2, 2, 0},              // _FL_VURO_THIN_UP_FRAME
        {fl_down_box, 1, 1, 2, 2, 0},            // _FL_VURO_THIN_DOWN_FRAME
        {fl_up_box, 2, 2, 4, 4, 0},              // _FL_VURO_ROUND_UP_BOX
        {fl_down_box, 2, 2, 4, 4, 0},            // _FL_VURO_ROUND_DOWN_BOX
        {fl_up_box, 1, 1, 2, 2, 0},              // _FL_VURO_BORDER_BOX
        {fl_down_box, 1, 1, 2, 2, 0},            // _FL_VURO_HOVER_BORDER_BOX
        {fl_no_box, 0, 0, 18, 0, 0},             // FL_NO_BOX_RESERVE_RIGHT
        {fl_no_box, 0, 0, 0, 18, 0},             // FL_NO_BOX_RESERVE_BOTTOM
        {fl_no_box, 0, 0, 18, 18, 0},            // FL_NO_BOX_RESERVE_RIGHT_BOTTOM
    };
    static_assert(sizeof(first) / sizeof(first[0]) == FL_FREE_BOXTYPE);
    int i = 0;
    for (const BoxEntry& e : first)
        t[i++] = e;
    // Eight free codes for the program's own types, up and down alternating.
    for (int k = 0; k < 8; ++k)
        t[i++] = BoxEntry{k % 2 ? fl_down_box : fl_up_box, 3, 3, 6, 6, 0};
    return t;
}

constinit std::array<BoxEntry, BOX_TABLE_SIZE> boxTable = initialTable();

// Codes beyond the table read as an empty entry and are never written.
const BoxEntry& entry(Fl_Boxtype t)
{
    static const BoxEntry empty{};
    const unsigned i = unsigned(t);
    return i < BOX_TABLE_SIZE ? boxTable[i] : empty;
}

BoxEntry* writableEntry(Fl_Boxtype t)
{
    const unsigned i = unsigned(t);
    return i < BOX_TABLE_SIZE ? &boxTable[i] : nullptr;
}

int draw_it_active = 1;

// The gray ramps, indexed directly by the ramp letter.
struct Ramp {
    uchar colour[256];
};

constexpr Ramp makeRamp(const uchar (&letters)[24])
{
    Ramp r{};
    for (int i = 0; i < 24; ++i)
        r.colour['A' + i] = letters[i];
    return r;
}

constexpr uchar activeLetters[24] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                     44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55};
constexpr uchar inactiveLetters[24] = {43, 43, 44, 44, 44, 45, 45, 46, 46, 46, 47, 47,
                                       48, 48, 48, 49, 49, 49, 50, 50, 51, 51, 52, 52};
constexpr Ramp activeRamp = makeRamp(activeLetters);
constexpr Ramp inactiveRamp = makeRamp(inactiveLetters);

void drawWith(const BoxEntry& e, int active, int x, int y, int w, int h, Fl_Color c)
{
    if (!e.f)
        return;
    draw_it_active = active;
    e.f(x, y, w, h, c);
    draw_it_active = 1;
}

} // namespace

// --- Frames from ramp letters. A string whose length is not a multiple of
// four simply ends its last pass early.

void fl_frame(const char* s, int x, int y, int w, int h)
{
    const uchar* g = fl_gray_ramp();
    if (w <= 0 || h <= 0)
        return;
    while (*s) {
        fl_color(g[uchar(*s++)]);
        fl_xyline(x, y, x + w - 1);
        ++y;
        if (--h <= 0 || !*s)
            break;
        fl_color(g[uchar(*s++)]);
        fl_yxline(x, y + h - 1, y);
        ++x;
        if (--w <= 0 || !*s)
            break;
        fl_color(g[uchar(*s++)]);
        fl_xyline(x, y + h - 1, x + w - 1);
        if (--h <= 0 || !*s)
            break;
        fl_color(g[uchar(*s++)]);
        fl_yxline(x + w - 1, y + h - 1, y);
        if (--w <= 0)
            break;
    }
}

void fl_frame2(const char* s, int x, int y, int w, int h)
{
    const uchar* g = fl_gray_ramp();
    if (w <= 0 || h <= 0)
        return;
    while (*s) {
        fl_color(g[uchar(*s++)]);
        fl_xyline(x, y + h - 1, x + w - 1);
        if (--h <= 0 || !*s)
            break;
        fl_color(g[uchar(*s++)]);
        fl_yxline(x + w - 1, y + h - 1, y);
        if (--w <= 0 || !*s)
            break;
        fl_color(g[uchar(*s++)]);
        fl_xyline(x, y, x + w - 1);
        ++y;
        if (--h <= 0 || !*s)
            break;
        fl_color(g[uchar(*s++)]);
        fl_yxline(x, y + h - 1, y);
        ++x;
        if (--w <= 0)
            break;
    }
}

const uchar* fl_gray_ramp()
{
    return draw_it_active ? activeRamp.colour : inactiveRamp.colour;
}

// --- The standard drawings.

void fl_no_box(int, int, int, int, Fl_Color) {}

void fl_flat_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rectf(x, y, w, h);
}

namespace {

// The face inside a frame of the given thickness, in the box colour.
void fillInside(int x, int y, int w, int h, Fl_Color c, int frame)
{
    Fl::set_box_color(c);
    fl_rectf(x + frame, y + frame, w - 2 * frame, h - 2 * frame);
}

} // namespace

void fl_up_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_frame2("AAWWMMTT", x, y, w, h);
}

void fl_up_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_up_frame(x, y, w, h, c);
    fillInside(x, y, w, h, c, 2);
}

void fl_down_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_frame2("WWMMPPAA", x, y, w, h);
}

void fl_down_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_down_frame(x, y, w, h, c);
    fillInside(x, y, w, h, c, 2);
}

void fl_thin_up_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_frame2("HHWW", x, y, w, h);
}

void fl_thin_up_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_thin_up_frame(x, y, w, h, c);
    fillInside(x, y, w, h, c, 1);
}

void fl_thin_down_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_frame2("WWHH", x, y, w, h);
}

void fl_thin_down_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_thin_down_frame(x, y, w, h, c);
    fillInside(x, y, w, h, c, 1);
}

void fl_engraved_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_frame("HHWWWWHH", x, y, w, h);
}

void fl_engraved_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_engraved_frame(x, y, w, h, c);
    fillInside(x, y, w, h, c, 2);
}

void fl_embossed_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_frame("WWHHHHWW", x, y, w, h);
}

void fl_embossed_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_embossed_frame(x, y, w, h, c);
    fillInside(x, y, w, h, c, 2);
}

void fl_border_frame(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rect(x, y, w, h);
}

// The outline is FL_DARK1 rather than black, so that bordered boxes stay
// light next to the flat look.
void fl_rectbound(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(FL_DARK1);
    fl_rect(x, y, w, h);
    Fl::set_box_color(c);
    fl_rectf(x + 1, y + 1, w - 2, h - 2);
}

// --- The table.

void fl_internal_boxtype(Fl_Boxtype t, Fl_Box_Draw_F* f)
{
    BoxEntry* e = writableEntry(t);
    if (e && !e->set) {
        e->f = f;
        e->set = 1;
    }
}

void fl_reset_boxtypes()
{
    boxTable = initialTable();
    draw_it_active = 1;
}

void fl_draw_box(Fl_Boxtype t, int x, int y, int w, int h, Fl_Color c)
{
    const BoxEntry& e = entry(t);
    if (t && e.f)
        e.f(x, y, w, h, c);
}

int Fl::box_dx(Fl_Boxtype t)
{
    return entry(t).dx;
}

int Fl::box_dy(Fl_Boxtype t)
{
    return entry(t).dy;
}

int Fl::box_dw(Fl_Boxtype t)
{
    return entry(t).dw;
}

int Fl::box_dh(Fl_Boxtype t)
{
    return entry(t).dh;
}

Fl_Box_Draw_F* Fl::get_boxtype(Fl_Boxtype t)
{
    return entry(t).f;
}

void Fl::set_boxtype(Fl_Boxtype t, Fl_Box_Draw_F* f, uchar dx, uchar dy, uchar dw, uchar dh)
{
    if (BoxEntry* e = writableEntry(t))
        *e = BoxEntry{f, dx, dy, dw, dh, 1};
}

void Fl::set_boxtype(Fl_Boxtype to, Fl_Boxtype from)
{
    if (BoxEntry* e = writableEntry(to))
        *e = entry(from);
}

int Fl::draw_box_active()
{
    return draw_it_active;
}

Fl_Color Fl::box_color(Fl_Color c)
{
    return draw_it_active ? c : fl_inactive(c);
}

void Fl::set_box_color(Fl_Color c)
{
    fl_color(box_color(c));
}

// --- The widget's box.

void Fl_Widget::draw_box() const
{
    if (box())
        drawWith(entry(box()), active_r(), x_, y_, w_, h_, color_);
}

void Fl_Widget::draw_box(Fl_Boxtype t, Fl_Color c) const
{
    drawWith(entry(t), active_r(), x_, y_, w_, h_, c);
}

void Fl_Widget::draw_box(Fl_Boxtype t, Fl_Color c, bool active) const
{
    drawWith(entry(t), active ? 1 : 0, x_, y_, w_, h_, c);
}

void Fl_Widget::draw_box(Fl_Boxtype t, int x, int y, int w, int h, Fl_Color c) const
{
    drawWith(entry(t), active_r(), x, y, w, h, c);
}
