#include "measuring_font_services.h"

#include <SDL_surface.h>

#include "adt/adt_string.h"
#include "fake_text_services.h"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"

namespace fltk_test {

namespace {

MeasuringFonts* current = nullptr;

MeasuringFont* fake(Font* font)
{
    return reinterpret_cast<MeasuringFont*>(font);
}

Font* real(MeasuringFont* font)
{
    return reinterpret_cast<Font*>(font);
}

Font* getFont(int number)
{
    return number >= 0 && number < 4 ? real(current->find(number, 14)) : nullptr;
}

Font* getFontOfSize(Font* font, bool, int size)
{
    return real(current->find(fake(font)->info.index, size));
}

Font* getFontAtCharSize(Font* font, bool, uint8_t, double)
{
    return font;
}

void info(Font* font, paint::ToolkitFontInfo& out)
{
    out = fake(font)->info;
}

int textWidth(Font* font, const char*, unsigned len, int, double scale)
{
    return int(len * fake(font)->perByte * scale);
}

double textDoubleWidth(Font* font, const char*, unsigned len, int, double scale)
{
    return len * fake(font)->perByte * scale;
}

double textWidthInLine(Font* font, const char*, unsigned len, double& pos, double& extent, bool)
{
    const double w = len * fake(font)->perByte;
    pos += w;
    extent = pos > extent ? pos : extent;
    return w;
}

double textWidthInLineLong(Font*, const adt::LongString&, double&, double&, bool)
{
    return 0;
}

bool updateForEllipsis(Font*, char*, int&, int, int, const char*, int)
{
    return false;
}

bool existUnknownGlyph(Font*, const char*, unsigned)
{
    return false;
}

bool outlineMetrics(Font*, double&, double&)
{
    return false;
}

SDL_Surface* createSurface(Font* font, const adt::LongString& text, const SDL_Color& c, int, double, bool, int,
                           unsigned)
{
    const MeasuringFont* f = fake(font);
    if (text.Length() == 0)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurface(0, int(text.Length()) * f->perByte, f->info.lineHeight + 1, 32,
                                          0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

bool rasterizeText(Font*, const char*, int, double, adt::MemoryBuffer&)
{
    return false;
}

void paintCoverage(SDL_Surface*, const uint8_t*, unsigned, int, int, uint8_t, uint8_t, uint8_t, uint8_t) {}

const paint::ToolkitTextServices textServices{createSurface, rasterizeText, paintCoverage};

const paint::ToolkitFontServices services{getFont,           getFontOfSize,       getFontAtCharSize,
                                          info,              textWidth,           textDoubleWidth,
                                          textWidthInLine,   textWidthInLineLong, updateForEllipsis,
                                          existUnknownGlyph, outlineMetrics};

} // namespace

MeasuringFonts::MeasuringFonts() : _savedPixelWidth(fl_pixel_width)
{
    current = this;
    _previous = paint::installToolkitFontServices(&services);
    _previousText = paint::installToolkitTextServices(&textServices);
    clearTextCaches();
    fl_pixel_width = 1;
    sdl_currentFont = nullptr;
    sdl_currentFont_atCharSize = false;
    Fl_Display_Device::display_device()->set_current();
}

MeasuringFonts::~MeasuringFonts()
{
    sdl_currentFont = nullptr;
    sdl_currentFont_atCharSize = false;
    fl_pixel_width = _savedPixelWidth;
    clearTextCaches();
    paint::installToolkitTextServices(_previousText);
    paint::installToolkitFontServices(_previous);
    current = nullptr;
}

MeasuringFont* MeasuringFonts::find(int face, int size)
{
    std::unique_ptr<MeasuringFont>& slot = _fonts[{face, size}];
    if (!slot) {
        slot = std::make_unique<MeasuringFont>();
        slot->info.index = face;
        slot->info.size = size;
        slot->info.lineHeight = size + 2;
        slot->info.descent = size / 4;
        slot->info.ascent = size + 2 - size / 4;
        slot->perByte = perByte(face);
    }
    return slot.get();
}

} // namespace fltk_test
