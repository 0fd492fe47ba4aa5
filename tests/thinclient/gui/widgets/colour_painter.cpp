#include "colour_painter.h"

#include <cstdio>

#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace widgets_test {

std::string ColourPainter::colour()
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X/%02X ", fl_color_r, fl_color_g, fl_color_b, fl_color_a);
    return text;
}

void ColourPainter::tagLast()
{
    calls.back() = colour() + calls.back();
}

void ColourPainter::primitive(paint::Primitive mode, int* points, int count, int dx, int dy)
{
    RecordingPainter::primitive(mode, points, count, dx, dy);
    tagLast();
}

void ColourPainter::lines(const SDL_Point* points, int count)
{
    RecordingPainter::lines(points, count);
    tagLast();
}

void ColourPainter::polylineStrip(const SDL_Point* points, int count)
{
    RecordingPainter::polylineStrip(points, count);
    tagLast();
}

void ColourPainter::rect(const SDL_Rect& r)
{
    RecordingPainter::rect(r);
    tagLast();
}

void ColourPainter::fillRect(const SDL_Rect& r)
{
    RecordingPainter::fillRect(r);
    tagLast();
}

void ColourPainter::arc(int x, int y, int w, int h, double start, double sweep, bool pie)
{
    char text[96];
    std::snprintf(text, sizeof text, "%sarc %d %d %d %d %g %g", pie ? "filled " : "", x, y, w, h, start, sweep);
    calls.push_back(colour() + text);
}

void ColourPainter::image(adt::SharedPtr<gui::SdlSurface>, int x, int y, int)
{
    calls.push_back("image " + std::to_string(x) + " " + std::to_string(y));
}

void ColourPainter::image(adt::SharedPtr<gui::SdlSurface>, int x, int y, int, int)
{
    calls.push_back("image " + std::to_string(x) + " " + std::to_string(y));
}

void ColourPainter::image(adt::SharedPtr<gui::SdlSurface>, int x, int y, int, int, int, int)
{
    calls.push_back("image " + std::to_string(x) + " " + std::to_string(y));
}

void ColourPainter::text(const char* str, int n, int x, int y)
{
    calls.push_back(colour() + "text " + std::string(str, size_t(n)) + " " + std::to_string(x) + " " +
                    std::to_string(y));
}

} // namespace widgets_test
