#include "thinclient/gui/fltk/paint_painter.h"

#include <GLES2/gl2.h>

#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

paint::WebGL backEnd_Painter;

namespace paint {

Painter* draw = &backEnd_Painter;

void WebGL::primitive(Primitive mode, int* points, int count, int dx, int dy)
{
    drawPrimitive(GLenum(mode), points, count, dx, dy);
}

void WebGL::point(int x, int y)
{
    drawPoint(x, y);
}

void WebGL::line(int x1, int y1, int x2, int y2)
{
    drawLine(x1, y1, x2, y2);
}

void WebGL::polylineStrip(const SDL_Point* points, int count)
{
    drawPolylineStrip(points, count);
}

void WebGL::polylineLoop(const SDL_Point* points, int count)
{
    drawPolylineLoop(points, count);
}

void WebGL::rect(const SDL_Rect& r)
{
    drawRect(r);
}

void WebGL::fillRect(const SDL_Rect& r)
{
    ::fillRect(r);
}

void WebGL::text(const char* str, int n, int x, int y)
{
    text(0, str, n, x, y);
}

void WebGL::text(int, const char*, int, int, int) {}

void WebGL::clip(int x, int y, int w, int h)
{
    const int p = fl_pixel_width;
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom of the viewport.
    glScissor(x * p, fl_viewport_h - p * (y + h), w * p, h * p);
}

void WebGL::unclip()
{
    glDisable(GL_SCISSOR_TEST);
}

void WebGL::arc(int x, int y, int w, int h, double start, double sweep, bool fill)
{
    drawArc(x, y, w, h, start, sweep, fill);
}

} // namespace paint
