#include "thinclient/gui/fltk/FL/Fl_Device.H"

#include <cstdlib>

#include "thinclient/gui/fltk/fltk_sdl2.h"

Fl_Graphics_Driver* fl_graphics_driver = nullptr;

Fl_Graphics_Driver::Fl_Graphics_Driver() = default;

Fl_Graphics_Driver::~Fl_Graphics_Driver()
{
    for (int i = 0; i <= clipTop; ++i)
        XDestroyRegion(clipStack[i]);
    free(p);
}

void Fl_Graphics_Driver::draw(const char*, int, int, int) {}

void Fl_Graphics_Driver::draw(int, const char*, int, int, int) {}

void Fl_Graphics_Driver::rtl_draw(const char*, int, int, int) {}

void Fl_Graphics_Driver::color(Fl_Color c)
{
    currentColor = c;
}

void Fl_Graphics_Driver::color(uchar r, uchar g, uchar b)
{
    currentColor = Fl_Color(r) << 24 | Fl_Color(g) << 16 | Fl_Color(b) << 8;
}

void Fl_Graphics_Driver::draw_image(const uchar*, int, int, int, int, int, int) {}

void Fl_Graphics_Driver::draw_image_mono(const uchar*, int, int, int, int, int, int) {}

void Fl_Graphics_Driver::draw_image(Fl_Draw_Image_Cb, void*, int, int, int, int, int) {}

void Fl_Graphics_Driver::draw_image_mono(Fl_Draw_Image_Cb, void*, int, int, int, int, int) {}

void Fl_Graphics_Driver::draw(Fl_RGB_Image*, int, int, int, int, int, int) {}

void Fl_Graphics_Driver::draw(Fl_Pixmap*, int, int, int, int, int, int) {}

void Fl_Graphics_Driver::draw(Fl_Bitmap*, int, int, int, int, int, int) {}

void Fl_Graphics_Driver::font(Fl_Font face, Fl_Fontsize size)
{
    currentFont = face;
    currentSize = size;
}

double Fl_Graphics_Driver::width(const char*, int)
{
    return 0;
}

double Fl_Graphics_Driver::width(unsigned int c)
{
    const char byte = char(c & 0xFF);
    return width(&byte, 1);
}

void Fl_Graphics_Driver::text_extents(const char* str, int n, int& dx, int& dy, int& w, int& h)
{
    w = int(width(str, n));
    h = -height();
    dx = 0;
    dy = descent();
}

int Fl_Graphics_Driver::height()
{
    return 0;
}

int Fl_Graphics_Driver::descent()
{
    return 0;
}
