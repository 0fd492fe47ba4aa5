#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

constexpr int BOX_TABLE_SIZE = 272;

struct BoxEntry {
    Fl_Box_Draw_F* f;
    uchar dx, dy, dw, dh;
    int set;
};

void fl_no_box(int, int, int, int, Fl_Color) {}

void fl_flat_box(int x, int y, int w, int h, Fl_Color c)
{
    fl_graphics_driver->color(c);
    fl_rectf(x, y, w, h);
}

// The framed box types get their drawing functions with the box drawing
// code; until then only the margins of the standard types are known.
BoxEntry boxTable[BOX_TABLE_SIZE] = {
    {fl_no_box, 0, 0, 0, 0, 1},   {fl_flat_box, 0, 0, 0, 0, 1}, {nullptr, 2, 2, 4, 4, 1},
    {nullptr, 2, 2, 4, 4, 1},     {nullptr, 2, 2, 4, 4, 1},     {nullptr, 2, 2, 4, 4, 1},
    {nullptr, 1, 1, 2, 2, 1},     {nullptr, 1, 1, 2, 2, 1},     {nullptr, 1, 1, 2, 2, 1},
    {nullptr, 1, 1, 2, 2, 1},     {nullptr, 2, 2, 4, 4, 1},     {nullptr, 2, 2, 4, 4, 1},
    {nullptr, 2, 2, 4, 4, 1},     {nullptr, 2, 2, 4, 4, 1},     {nullptr, 1, 1, 2, 2, 1},
    {nullptr, 1, 1, 5, 5, 0},     {nullptr, 1, 1, 2, 2, 1},     {nullptr, 1, 1, 5, 5, 0},
    {nullptr, 1, 1, 2, 2, 0},     {nullptr, 1, 1, 2, 2, 0},     {nullptr, 1, 1, 2, 2, 0},
    {fl_flat_box, 0, 0, 0, 0, 0}, {nullptr, 3, 3, 6, 6, 0},     {nullptr, 3, 3, 6, 6, 0},
    {nullptr, 0, 0, 0, 0, 0},     {nullptr, 0, 0, 0, 0, 0},     {nullptr, 1, 1, 2, 2, 0},
    {nullptr, 1, 1, 2, 2, 0},     {nullptr, 1, 1, 2, 2, 0},     {fl_flat_box, 0, 0, 0, 0, 0},
};

const BoxEntry& entry(Fl_Boxtype t)
{
    return boxTable[unsigned(t) % BOX_TABLE_SIZE];
}

} // namespace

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
    BoxEntry& e = boxTable[unsigned(t) % BOX_TABLE_SIZE];
    e.f = f;
    e.set = 1;
    e.dx = dx;
    e.dy = dy;
    e.dw = dw;
    e.dh = dh;
}

void Fl::set_boxtype(Fl_Boxtype to, Fl_Boxtype from)
{
    boxTable[unsigned(to) % BOX_TABLE_SIZE] = entry(from);
}

void Fl_Widget::draw_box() const
{
    if (box())
        draw_box(box(), x(), y(), w(), h(), color());
    draw_backdrop();
}

void Fl_Widget::draw_box(Fl_Boxtype t, Fl_Color c) const
{
    if (t)
        draw_box(t, x(), y(), w(), h(), c);
}

void Fl_Widget::draw_box(Fl_Boxtype t, int x, int y, int w, int h, Fl_Color c) const
{
    if (Fl_Box_Draw_F* f = entry(t).f)
        f(x, y, w, h, c);
}
