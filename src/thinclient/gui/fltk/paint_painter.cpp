#include "thinclient/gui/fltk/paint_painter.h"

#include <cmath>

#include <GLES2/gl2.h>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_services.h"

paint::WebGL backEnd_Painter(true);

namespace paint {

Painter* draw = &backEnd_Painter;

void Painter::unscaled_image(adt::SharedPtr<gui::SdlSurface> img, int x, int y)
{
    image(img, x, y, 0);
}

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

void WebGL::lines(const adt::Array<SDL_Point, true>& points)
{
    drawLines(points.data(), int(points.count()));
}

void WebGL::lines(const SDL_Point* points, int count)
{
    drawLines(points, count);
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

void WebGL::selectionRect(const SDL_Rect& r)
{
    drawSelectionGradient(r);
}

void WebGL::overRect(const SDL_Rect& r)
{
    drawOverRect(r);
}

void WebGL::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    ::fillTriangle(x1, y1, x2, y2, x3, y3);
}

void WebGL::fillTriangle(SDL_Point p1, unsigned color1, unsigned char alpha1, SDL_Point p2, unsigned color2,
                         unsigned char alpha2, SDL_Point p3, unsigned color3, unsigned char alpha3)
{
    ::fillTriangle(p1, color1, alpha1, p2, color2, alpha2, p3, color3, alpha3);
}

void WebGL::fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    ::fillQuad(x1, y1, x2, y2, x3, y3, x4, y4);
}

void WebGL::arc(int x, int y, int w, int h, double start, double sweep, bool pie)
{
    drawArc(x, y, w, h, start, sweep, pie);
}

void WebGL::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int angle)
{
    if (!img)
        return;
    const int p = fl_pixel_width;
    Gl_Texture texture;
    texture.createFrom(img);
    texture.draw(x * p, y * p, angle);
}

void WebGL::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h)
{
    if (!img)
        return;
    const int p = fl_pixel_width;
    Gl_Texture texture;
    texture.createFrom(img);
    texture.draw(x * p, y * p, w * p, h * p);
}

void WebGL::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int sx, int sy, int w, int h)
{
    if (!img)
        return;
    const int p = fl_pixel_width;
    Gl_Texture texture;
    texture.createFrom(img);
    texture.draw(x * p, y * p, w * p, h * p, sx, sy, w, h);
}

void WebGL::text(const char* str, int n, int x, int y)
{
    text(0, str, n, x, y);
}

void WebGL::text(int angle, const char* str, int n, int x, int y)
{
    // Without a font there is nothing to render, and nothing worth keeping.
    if (!sdl_currentFont || !str || n <= 0)
        return;
    const FontCacheItem item(adt::LongString(str, n), sdl_currentFont,
                             FontCacheItem::packColor(fl_color_r, fl_color_g, fl_color_b, fl_color_a));
    paint::ToolkitFontInfo info;
    toolkitFontServices().info(sdl_currentFont, info);
    const int p = fl_pixel_width;
    FontTexture* texture;
    int top;
    if (std::abs(fl_font_scale - 1.0) < 1e-12) {
        texture = textureCache.getTexture(item, 1.0);
        top = y * p - info.ascent;
    } else {
        texture = gui::getScalableTexture(item, fl_font_scale);
        top = int(y * p - info.ascent * fl_font_scale);
    }
    texture->draw(x * p, top, angle);
}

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

} // namespace paint
