#include "thinclient/gui/fltk/fltk_sdl2_font.h"

#include <algorithm>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"

Font* sdl_currentFont = nullptr;
bool sdl_currentFont_atCharSize = false;
double fl_font_scale = 1.0;
int fl_font_extra_flags = 0;
double fl_image_scale = 1.0;

namespace {

// The registry's draw offset: always the same one in the toolkit.
constexpr int drawOffset = 1;

const paint::ToolkitFontServices& fonts()
{
    return paint::toolkitFontServices();
}

paint::ToolkitFontInfo infoOf(Font* font)
{
    paint::ToolkitFontInfo info;
    if (font)
        fonts().info(font, info);
    return info;
}

int pixelWidth()
{
    return fl_pixel_width > 0 ? fl_pixel_width : 1;
}

} // namespace

void Fl_SDL_Graphics_Driver::draw(const char* str, int n, int x, int y)
{
    paint::draw->text(str, n, x, y);
}

void Fl_SDL_Graphics_Driver::draw(int angle, const char* str, int n, int x, int y)
{
    paint::draw->text(angle, str, n, x, y);
}

void Fl_SDL_Graphics_Driver::rtl_draw(const char*, int, int, int) {}

void Fl_SDL_Graphics_Driver::color(Fl_Color c)
{
    const unsigned v = Fl::get_color(c);
    color(uchar(v >> 24), uchar((v >> 16) & 0xFF), uchar((v >> 8) & 0xFF));
}

void Fl_SDL_Graphics_Driver::color(uchar r, uchar g, uchar b)
{
    fl_color_r = r;
    fl_color_g = g;
    fl_color_b = b;
    fl_color_a = uint8_t(fl_global_alpha);
    currentColor = Fl_Color(r) << 24 | Fl_Color(g) << 16 | Fl_Color(b) << 8;
}

void Fl_SDL_Graphics_Driver::draw_image(const uchar*, int, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::draw_image_mono(const uchar*, int, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::draw_image(Fl_Draw_Image_Cb, void*, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::draw_image_mono(Fl_Draw_Image_Cb, void*, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::draw(Fl_RGB_Image*, int, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::draw(Fl_Pixmap*, int, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::draw(Fl_Bitmap*, int, int, int, int, int, int) {}

void Fl_SDL_Graphics_Driver::copy_offscreen(int, int, int, int, void*, int, int) {}

void Fl_SDL_Graphics_Driver::font(Fl_Font face, Fl_Fontsize size)
{
    // A font description keeps its point size in one byte: a larger size
    // would wrap around to a tiny font.
    size = std::clamp(size, 0, 255);
    if (!sdl_currentFont_atCharSize && sdl_currentFont) {
        const paint::ToolkitFontInfo current = infoOf(sdl_currentFont);
        if (current.index == face && current.size == size) {
            currentFont = face;
            currentSize = size;
            return;
        }
    }
    Font* found = fonts().getFont(face);
    paint::ToolkitFontInfo info = infoOf(found);
    if (found && info.inProcess) {
        found = fonts().getFontOfSize(found, true, info.size);
        info = infoOf(found);
    }
    if (found && info.size != size) {
        found = fonts().getFontOfSize(found, false, size);
        info = infoOf(found);
        size = info.size;
    }
    sdl_currentFont_atCharSize = false;
    sdl_currentFont = found;
    currentFont = found ? info.index : face;
    currentSize = size;
}

double Fl_SDL_Graphics_Driver::width(const char* str, int n)
{
    if (!sdl_currentFont || n <= 0)
        return 0;
    return fonts().textWidth(sdl_currentFont, str, unsigned(n), drawOffset, 1.0) / pixelWidth();
}

double Fl_SDL_Graphics_Driver::width(unsigned int c)
{
    char buf[8];
    const int n = fl_utf8encode(c, buf);
    return width(buf, n);
}

void Fl_SDL_Graphics_Driver::text_extents(const char*, int, int&, int&, int&, int&) {}

int Fl_SDL_Graphics_Driver::height()
{
    return infoOf(sdl_currentFont).lineHeight / pixelWidth();
}

int Fl_SDL_Graphics_Driver::descent()
{
    return infoOf(sdl_currentFont).descent / pixelWidth();
}

void fl_draw(const char* str, int n, float x, float y)
{
    fl_graphics_driver->draw(str, n, int(x), int(y));
}

double fl_width(const char* str)
{
    if (!str)
        return 0;
    return fl_graphics_driver->width(str, int(strlen(str)));
}

namespace gui {

namespace {

void setFontCharSize(int face, double charSize, bool withFlags, uint8_t flags)
{
    const double s = charSize * pixelWidth();
    const paint::ToolkitFontInfo current = infoOf(sdl_currentFont);
    const bool same = sdl_currentFont_atCharSize && sdl_currentFont && current.index == face &&
                      current.charSize == s && (!withFlags || current.flags == flags);
    if (!same) {
        Font* found = fonts().getFont(face);
        paint::ToolkitFontInfo info = infoOf(found);
        if (found && info.inProcess) {
            found = fonts().getFontAtCharSize(found, true, withFlags ? flags : info.flags, s);
            info = infoOf(found);
        }
        if (found && (info.charSize != s || (withFlags && info.flags != flags))) {
            found = fonts().getFontAtCharSize(found, false, withFlags ? flags : info.flags, s);
        }
        sdl_currentFont = found;
        sdl_currentFont_atCharSize = true;
    }
    const paint::ToolkitFontInfo chosen = infoOf(sdl_currentFont);
    // The base driver's font() only records the numbers the toolkit reports;
    // the font itself was resolved above.
    Fl_Display_Device::display_device()->driver()->Fl_Graphics_Driver::font(sdl_currentFont ? chosen.index : face,
                                                                            chosen.size);
}

} // namespace

void set_font_charSize(int face, double charSize)
{
    setFontCharSize(face, charSize, false, 0);
}

void set_font_charSize(int face, double charSize, uint8_t flags)
{
    setFontCharSize(face, charSize, true, flags);
}

bool get_font_charSize(double& charSize)
{
    if (!sdl_currentFont_atCharSize || !sdl_currentFont)
        return false;
    charSize = infoOf(sdl_currentFont).charSize / pixelWidth();
    return true;
}

int textWidthEx(const char* str, unsigned len, double scale)
{
    if (!sdl_currentFont)
        return 0;
    return fonts().textWidth(sdl_currentFont, str, len, drawOffset, scale) / pixelWidth();
}

double textDoubleWidth(const char* str, unsigned len, double scale)
{
    if (!sdl_currentFont)
        return 0;
    return fonts().textDoubleWidth(sdl_currentFont, str, len, drawOffset, scale) / pixelWidth();
}

namespace {

template <typename Measure>
double widthInLine(double& pos, double& extent, bool reset, Measure measure)
{
    if (reset)
        extent = 0;
    if (!sdl_currentFont)
        return 0;
    const int p = pixelWidth();
    if (p == 1)
        return measure(pos, extent);
    pos *= p;
    const double result = measure(pos, extent);
    pos /= p;
    return result / p;
}

} // namespace

double textWidthInLine(const adt::LongString& text, double& pos, double& extent, bool reset)
{
    return widthInLine(pos, extent, reset, [&](double& devicePos, double& ext) {
        return fonts().textWidthInLineLong(sdl_currentFont, text, devicePos, ext, reset);
    });
}

double textWidthInLine(const char* str, unsigned len, double& pos, double& extent, bool reset)
{
    return widthInLine(pos, extent, reset, [&](double& devicePos, double& ext) {
        return fonts().textWidthInLine(sdl_currentFont, str, len, devicePos, ext, reset);
    });
}

bool updateForEllipsis(char* buf, int& len, int capacity, int maxWidth, const char* ellipsis, int ellipsisLen)
{
    if (!sdl_currentFont)
        return false;
    return fonts().updateForEllipsis(sdl_currentFont, buf, len, capacity, maxWidth * pixelWidth(), ellipsis,
                                     ellipsisLen);
}

bool existUnknownGlyph(const char* str, unsigned len)
{
    return sdl_currentFont && fonts().existUnknownGlyph(sdl_currentFont, str, len);
}

double internalLeading(Font* font)
{
    double leading = 0;
    double height = 0;
    if (!font || !fonts().outlineMetrics(font, leading, height))
        return 0;
    return leading / pixelWidth();
}

double internalLeading()
{
    return internalLeading(sdl_currentFont);
}

double internalHeight(Font* font)
{
    double leading = 0;
    double height = 0;
    if (!font || !fonts().outlineMetrics(font, leading, height))
        return 0;
    return height / pixelWidth();
}

double internalHeight()
{
    return internalHeight(sdl_currentFont);
}

} // namespace gui
