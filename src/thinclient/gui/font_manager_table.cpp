// The font table: numbers for font descriptions, measuring and text
// surfaces, the toolkit's font operations over the table, and the lists of
// family names.

#include "thinclient/gui/font_manager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include <SDL.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_hash.h"
#include "adt/adt_path.h"
#include "adt/adt_sort.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/ini_file.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/task.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/test_services.h"
#include "thinclient/gui/gui_agg_draw.h"
#include "thinclient/gui/gui_bitmap_font.h"
#include "thinclient/gui/font_manager_names.h"
#include "thinclient/net/server_connection.h"

using fontnames::familyName;
using fontnames::lowerAscii;
using fontnames::sameText;
using FontFileType::Desc;

namespace gui {

namespace {

unsigned rotateLeft3(unsigned h)
{
    return (h << 3) | (h >> 29);
}

unsigned char lowerAsciiByte(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

unsigned FontDesc::hashCode() const
{
    unsigned h = 0;
    for (const char* p = familyName(name); *p; ++p)
        h = rotateLeft3(h) ^ lowerAsciiByte(static_cast<unsigned char>(*p));
    h = rotateLeft3(h) ^ size;
    return rotateLeft3(h) ^ style;
}

bool FontDesc::equals(const FontDesc& other) const
{
    return size == other.size && style == other.style && strcasecmp(familyName(name), familyName(other.name)) == 0;
}

} // namespace gui

unsigned FontHandle::hashCode() const
{
    return desc.hashCode() ^ (adt::DoubleHashCode(height) << 3);
}

bool FontHandle::equals(const FontHandle& other) const
{
    return desc.equals(other.desc) && height == other.height;
}

namespace {

// Metrics far beyond any screen still give defined integers.
int32_t saturate(double value)
{
    if (!(value > INT32_MIN))
        return value != value ? 0 : INT32_MIN;
    if (value >= INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Set while the table goes at exit: the toolkit's timeout list may be gone
// by then, and nothing fires any more.
bool fontTableGone = false;

void armRetry(Font* font)
{
    // One pending retry per font, however often it is checked meanwhile.
    Fl::remove_timeout(Font::checkInProcessTimeout, font);
    Fl::repeat_timeout(0.2, Font::checkInProcessTimeout, font);
}

// The handle of a description under the options of the descriptor that
// serves it now.
FontHandle handleOf(const gui::FontDesc& desc)
{
    const Desc* served = FontFileType::findFontFileType(familyName(desc.name), desc.style);
    ADT_ASSERT_TEXT(served != nullptr, "desc != nullptr");
    return FontHandle(desc, served ? gui::fontSizeToHeight(desc.size, served->options) : 0.0);
}

} // namespace

Font::Font(int number, const FontHandle& handle, FontFileType::Desc& desc)
    : number(number), handle(handle), name(familyName(handle.desc.name)), desc(desc)
{
    this->handle.desc.name = name.c_str();
    resolveFile();
}

Font::~Font()
{
    if (!fontTableGone)
        Fl::remove_timeout(checkInProcessTimeout, this);
}

void Font::resolveFile()
{
    inProcess = false;
    file = fontFileCache.getFile(desc, handle.height, handle.desc.size == 0, handle.desc.style, inProcess);
    ADT_ASSERT_TEXT(file != nullptr, "_file != nullptr");
    if (inProcess)
        armRetry(this);
    updateMetrics();
}

Font* Font::check()
{
    if (file && !inProcess)
        return this;
    resolveFile();
    return this;
}

void Font::checkInProcessTimeout(void* data)
{
    auto* font = static_cast<Font*>(data);
    if (!font || (font->file && !font->inProcess))
        return;
    font->check();
}

void Font::updateMetrics()
{
    if (file && file->aggFont) {
        ascent = saturate(file->aggFont->ascender);
        descent = saturate(std::round(-file->aggFont->descender));
        lineHeight = saturate(file->aggFont->lineSpacing);
    } else if (file && file->rasterFont) {
        ascent = saturate(file->rasterFont->ascender);
        descent = saturate(std::round(-file->rasterFont->descender));
        lineHeight = saturate(file->rasterFont->leading);
    }
    const int64_t least = static_cast<int64_t>(ascent) + descent;
    if (lineHeight < least)
        lineHeight = saturate(static_cast<double>(least));
}

gui::AggFont* Font::aggFont()
{
    check();
    return file ? file->aggFont : nullptr;
}

gui::RasterFont* Font::rasterFont()
{
    check();
    return file ? file->rasterFont : nullptr;
}

namespace {

int lengthOf(unsigned int length)
{
    return length > static_cast<unsigned>(INT32_MAX) ? INT32_MAX : static_cast<int>(length);
}

} // namespace

int Font::textWidth(const char* text, unsigned int length, gui::DrawOffset offset, double scale)
{
    check();
    int width = 0;
    int height = 0;
    if (gui::RasterFont* raster = file->rasterFont)
        gui::RasterPaintInfo::calcTextSize(raster, adt::LongString(text, lengthOf(length)), width, height);
    else if (gui::AggFont* outline = file->aggFont)
        gui::PaintInfo::calcTextSize(outline, text, lengthOf(length), offset, width, height, scale);
    return width;
}

double Font::textDoubleWidth(const char* text, unsigned int length, gui::DrawOffset offset, double scale)
{
    check();
    if (gui::RasterFont* raster = file->rasterFont) {
        int width = 0;
        int height = 0;
        gui::RasterPaintInfo::calcTextSize(raster, adt::LongString(text, lengthOf(length)), width, height);
        return width;
    }
    double width = 0.0;
    double height = 0.0;
    if (gui::AggFont* outline = file->aggFont)
        gui::PaintInfo::calcTextDoubleSize(outline, text, lengthOf(length), offset, width, height, scale);
    return width;
}

double Font::textWidthInLine(const char* text, unsigned int length, double& width, double& position, bool reset)
{
    check();
    if (gui::RasterFont* raster = file->rasterFont) {
        gui::RasterPaintInfo::calcTextWitdh(raster, adt::LongString(text, lengthOf(length)), width, position,
                                            reset);
        return width;
    }
    if (gui::AggFont* outline = file->aggFont)
        return gui::PaintInfo::calcTextWitdh(outline, text, lengthOf(length), width, position, reset);
    return 0.0;
}

double Font::textWidthInLine(const adt::LongString& text, double& width, double& position, bool reset)
{
    return textWidthInLine(text.c_str(), static_cast<unsigned>(text.Length()), width, position, reset);
}

bool Font::existUnknownGlyph(const char* text, unsigned int length)
{
    check();
    if (file->rasterFont)
        return gui::RasterPaintInfo::existUnknownGlyph(file->rasterFont, text, length);
    return gui::PaintInfo::existUnknownGlyph(file->aggFont, text, length);
}

bool Font::updateForEllipsis(char* text, int& length, int capacity, int maxWidth, const char* ellipsis,
                             int ellipsisLength)
{
    check();
    if (file->rasterFont)
        return gui::RasterPaintInfo::updateForEllipsis(file->rasterFont, text, length, capacity, maxWidth, ellipsis,
                                                       ellipsisLength);
    return gui::PaintInfo::updateForEllipsis(file->aggFont, text, length, capacity, maxWidth, ellipsis,
                                             ellipsisLength);
}

SDL_Surface* Font::createSurface(const adt::LongString& text, const SDL_Color& colour, gui::DrawOffset offset,
                                 double scale, bool preferOutline, int factor, unsigned int flags)
{
    check();
    const int limit = gui::maxFontSurfaceSize(factor);
    gui::RasterFont* raster = file->rasterFont;
    gui::AggFont* outline = file->aggFont;
    const bool bitmap = raster && (!outline || !preferOutline || outline->options.glyphHorzScale == 1.0);
    if (!bitmap && !outline)
        return nullptr;
    int width = 0;
    int height = 0;
    if (bitmap)
        gui::RasterPaintInfo::calcTextSize(raster, text, width, height);
    else
        gui::PaintInfo::calcTextSize(outline, text.c_str(), text.Length(), offset, width, height, scale);
    width = std::clamp(width, 0, std::max(limit, 0));
    height = std::clamp(height, 0, std::max(limit, 0));
    SDL_Surface* surface =
        SDL_CreateRGBSurface(0, width, height + 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!surface)
        return nullptr;
    if (bitmap) {
        gui::RasterPainter::textOut(surface, raster, 0, 0, text, colour.r, colour.g, colour.b, colour.a);
    } else {
        gui::Painter painter(surface->pixels, width, height + 1, surface->pitch);
        painter.clear(255, 255, 255, 0);
        painter.textOut(outline, text.c_str(), text.Length(), 0, 0, offset, scale, colour.r, colour.g, colour.b,
                        colour.a, flags);
    }
    return surface;
}

SDL_Surface* Font1251::createSurface(const adt::LongString&, const SDL_Color&, gui::DrawOffset, double, bool, int,
                                     unsigned int)
{
    return nullptr;
}

FontCache fontCache;

FontCache::~FontCache()
{
    fontTableGone = true;
    destroyFonts();
}

void FontCache::destroyFonts()
{
    _numbers.clear();
    _unlisted.clear();
    _fonts.Clear();
}

void FontCache::resetForTests()
{
    destroyFonts();
}

Font* FontCache::addFont(const FontHandle& handle, FontFileType::Desc& desc)
{
    auto* font = new Font(count(), handle, desc);
    _fonts.Insert(font);
    _numbers.push_back(font);
    return font;
}

Font* FontCache::findOrCreate(const gui::FontDesc& desc)
{
    const FontHandle handle = handleOf(desc);
    Font* font = _fonts.FindKey(handle);
    if (!font) {
        Desc* served = FontFileType::findFontFileType(familyName(desc.name), desc.style);
        font = addFont(handle, *served);
    }
    return font->check();
}

int FontCache::getFontHandle(const gui::FontDesc& desc, bool& inProcess)
{
    Font* font = findOrCreate(desc);
    inProcess = font->inProcess;
    return font->number;
}

int FontCache::getFontHandle(const gui::FontDesc& desc)
{
    return findOrCreate(desc)->number;
}

Font* FontCache::getFont(const gui::FontDesc& desc)
{
    return findOrCreate(desc);
}

Font* FontCache::getFont(const FontHandle& handle)
{
    Font* font = _fonts.FindKey(handle);
    if (!font) {
        Desc* served =
            FontFileType::findFontFileType(familyName(handle.desc.name), handle.desc.style);
        font = addFont(handle, *served);
    }
    return font->check();
}

Font* FontCache::getFont(int number)
{
    ADT_ASSERT_TEXT(!_numbers.empty(), "validIndex(index)");
    if (_numbers.empty())
        return nullptr;
    if (number < 0 || number >= count())
        number = 0;
    return _numbers[static_cast<size_t>(number)]->check();
}

Font* FontCache::createFont(const FontHandle& handle)
{
    Desc* served = FontFileType::findFontFileType(familyName(handle.desc.name), handle.desc.style);
    return new Font(count(), handle, *served);
}

void FontCache::clear(bool rebuild)
{
    if (!rebuild) {
        for (Font* font : _numbers)
            font->file = nullptr;
        return;
    }
    struct Noted {
        adt::LongString name;
        uint8_t size;
        uint8_t style;
        double height;
    };
    std::vector<Noted> noted;
    noted.reserve(_numbers.size());
    for (const Font* font : _numbers)
        noted.push_back(Noted{font->name, font->handle.desc.size, font->handle.desc.style, font->handle.height});
    destroyFonts();
    for (const Noted& n : noted) {
        const gui::FontDesc desc{n.name.c_str(), n.size, n.style};
        // A font sized by its pixel height has no point size to compute it
        // from: it keeps the height it was made with.
        const FontHandle handle = n.size == 0 ? FontHandle(desc, n.height) : handleOf(desc);
        Desc* served = FontFileType::findFontFileType(n.name, n.style);
        if (!_fonts.FindKey(handle)) {
            addFont(handle, *served);
            continue;
        }
        // Another font already has the handle; this one keeps its number
        // all the same, since callers hold numbers.
        _unlisted.push_back(std::make_unique<Font>(count(), handle, *served));
        _numbers.push_back(_unlisted.back().get());
    }
}

namespace gui {

namespace {

Fl_Graphics_Driver* driver()
{
    return fl_graphics_driver ? fl_graphics_driver : Fl_Display_Device::display_device()->driver();
}

Font* fontOf(int number)
{
    return fontCache.getFont(number);
}

} // namespace

int get_font(const FontDesc& desc)
{
    return fontCache.getFontHandle(desc);
}

int get_font(const FontDesc& desc, bool& inProcess)
{
    return fontCache.getFontHandle(desc, inProcess);
}

int get_font(const char* name, unsigned char size, unsigned char style)
{
    return get_font(FontDesc{name, size, style});
}

int get_font(const char* name, int size, unsigned char style)
{
    return get_font(FontDesc{name, static_cast<uint8_t>(size), style});
}

int get_font(const char* name, int size, unsigned char style, bool& inProcess)
{
    return get_font(FontDesc{name, static_cast<uint8_t>(size), style}, inProcess);
}

int get_font(int number, unsigned char size, unsigned char style)
{
    bool inProcess = false;
    return get_font(number, size, style, inProcess);
}

int get_font(int number, unsigned char size, unsigned char style, bool& inProcess)
{
    Font* font = fontOf(number);
    if (!font)
        return 0;
    if (font->handle.desc.size == size && font->handle.desc.style == style) {
        inProcess = font->inProcess;
        return font->number;
    }
    return get_font(FontDesc{font->name.c_str(), size, style}, inProcess);
}

int get_font(int number, int size, unsigned char style)
{
    return get_font(number, static_cast<unsigned char>(size), style);
}

int get_font(int number, FontDesc& out)
{
    Font* font = fontOf(number);
    if (!font)
        return 0;
    out = font->handle.desc;
    return font->number;
}

unsigned char get_font_style(int number)
{
    Font* font = fontOf(number);
    return font ? font->handle.desc.style : 0;
}

double get_font_charSize(int number)
{
    Font* font = fontOf(number);
    return font ? font->handle.height : 0.0;
}

void set_font(int number)
{
    Font* font = fontOf(number);
    driver()->font(number, font ? font->handle.desc.size : 0);
}

void set_font(int number, unsigned char size, unsigned char style)
{
    driver()->font(get_font(number, size, style), size);
}

void set_font(int number, unsigned char size, unsigned char style, bool& inProcess)
{
    driver()->font(get_font(number, size, style, inProcess), size);
}

void set_font(int number, int size, unsigned char style)
{
    driver()->font(get_font(number, static_cast<unsigned char>(size), style), size);
}

void set_font(int number, unsigned char size)
{
    driver()->font(number, size);
}

void set_font(int number, int size)
{
    driver()->font(number, size);
}

void clearFontCaches(bool rebuild)
{
    textureCache.clear();
    if (rebuild) {
        fontFileCache.clear();
        schemeFontCache.clear();
        scanlineFontCache.clear();
        // The texts of other font scales are kept for the whole run, but
        // their keys name fonts by address: the rebuilt table's fonts may
        // take the addresses of the old ones and find texts rendered in
        // another size or pixel width.
        scalableTextureCache.Clear();
        fontCache.clear(true);
    } else {
        schemeFontCache.clear();
        scanlineFontCache.clear();
        fontCache.clear(false);
        fontFileCache.clear();
    }
    clearAggFontCache();
    clearRasterFontCache();
}

namespace {

// The font 0 of the toolkit start: the system family at the normal size.
void loadFontFiles(const char* rootPath)
{
    fontFileCache._rootPath = rootPath ? rootPath : "";
    fontFileCache.loadSystemConf();
    const FontDesc system{core::S_SYSTEMFONTNAME, static_cast<uint8_t>(std::clamp(FL_NORMAL_SIZE, 0, 255)), 0};
    sdl_currentFont = fontCache.getFont(system);
    sdl_currentFont_atCharSize = false;
    // The driver reports the numbers of what is current.
    driver()->Fl_Graphics_Driver::font(sdl_currentFont->number, system.size);
}

const char* serviceName(Font* font, bool system)
{
    return system ? core::S_SYSTEMFONTNAME : font->name.c_str();
}

Font* serviceFont(int number)
{
    return fontCache.count() > 0 ? fontCache.getFont(number) : nullptr;
}

Font* serviceFontOfSize(Font* font, bool system, int size)
{
    return fontCache.getFont(FontDesc{serviceName(font, system), static_cast<uint8_t>(std::clamp(size, 0, 255)),
                                      font->handle.desc.style});
}

Font* serviceFontAtCharSize(Font* font, bool system, uint8_t flags, double charSize)
{
    return fontCache.getFont(FontHandle(FontDesc{serviceName(font, system), 0, flags}, charSize));
}

void serviceInfo(Font* font, paint::ToolkitFontInfo& info)
{
    font->check();
    info.index = font->number;
    info.size = font->handle.desc.size;
    info.flags = font->handle.desc.style;
    info.charSize = font->handle.height;
    info.ascent = font->ascent;
    info.descent = font->descent;
    info.lineHeight = font->lineHeight;
    info.inProcess = font->inProcess;
}

int serviceTextWidth(Font* font, const char* text, unsigned length, int offset, double scale)
{
    return font->textWidth(text, length, static_cast<DrawOffset>(offset), scale);
}

double serviceTextDoubleWidth(Font* font, const char* text, unsigned length, int offset, double scale)
{
    return font->textDoubleWidth(text, length, static_cast<DrawOffset>(offset), scale);
}

double serviceTextWidthInLine(Font* font, const char* text, unsigned length, double& pos, double& extent,
                              bool reset)
{
    return font->textWidthInLine(text, length, pos, extent, reset);
}

double serviceTextWidthInLineLong(Font* font, const adt::LongString& text, double& pos, double& extent, bool reset)
{
    return font->textWidthInLine(text, pos, extent, reset);
}

bool serviceEllipsis(Font* font, char* text, int& length, int capacity, int maxWidth, const char* ellipsis,
                     int ellipsisLength)
{
    return font->updateForEllipsis(text, length, capacity, maxWidth, ellipsis, ellipsisLength);
}

bool serviceUnknownGlyph(Font* font, const char* text, unsigned length)
{
    return font->existUnknownGlyph(text, length);
}

bool serviceOutlineMetrics(Font* font, double& internalLeading, double& internalHeight)
{
    font->check();
    if (font->file->rasterFont || !font->file->aggFont)
        return false;
    internalLeading = font->file->aggFont->internalLeading;
    internalHeight = font->file->aggFont->height;
    return true;
}

SDL_Surface* serviceCreateSurface(Font* font, const adt::LongString& text, const SDL_Color& colour, int offset,
                                  double scale, bool preferOutline, int factor, unsigned flags)
{
    if (!font)
        return nullptr;
    return font->check()->createSurface(text, colour, static_cast<DrawOffset>(offset), scale, preferOutline, factor,
                                        flags);
}

bool serviceRasterizeText(Font* font, const char* text, int length, double angle, adt::MemoryBuffer& covers)
{
    AggFont* outline = font ? font->check()->aggFont() : nullptr;
    return outline && serializeTextCoverage(outline, text, length, angle, covers);
}

} // namespace

void installFontServices()
{
    static paint::ToolkitFontServices fonts;
    fonts.getFont = serviceFont;
    fonts.getFontOfSize = serviceFontOfSize;
    fonts.getFontAtCharSize = serviceFontAtCharSize;
    fonts.info = serviceInfo;
    fonts.textWidth = serviceTextWidth;
    fonts.textDoubleWidth = serviceTextDoubleWidth;
    fonts.textWidthInLine = serviceTextWidthInLine;
    fonts.textWidthInLineLong = serviceTextWidthInLineLong;
    fonts.updateForEllipsis = serviceEllipsis;
    fonts.existUnknownGlyph = serviceUnknownGlyph;
    fonts.outlineMetrics = serviceOutlineMetrics;
    paint::installToolkitFontServices(&fonts);

    // Keeps what other parts of the paint layer installed.
    static paint::ToolkitPaintServices paint;
    if (&paint::toolkitPaintServices() != &paint)
        paint = paint::toolkitPaintServices();
    paint.clearFontAndTextureCache = clearFontCaches;
    paint.loadFontFiles = loadFontFiles;
    paint::installToolkitPaintServices(&paint);

    static const paint::ToolkitTextServices texts{serviceCreateSurface, serviceRasterizeText, paintTextCoverage};
    paint::installToolkitTextServices(&texts);
}

} // namespace gui

namespace core {

std::vector<adt::LongString> dynFontNames;
std::vector<adt::LongString> dynMonoFontNames;

namespace {

// The registry size each list was built for.
int dynFontNamesBuiltFor = -1;
int dynMonoFontNamesBuiltFor = -1;

bool isStandardFamily(const adt::LongString& name)
{
    for (const char* standard : FontFileType::standardFontNames) {
        if (std::strcmp(name.c_str(), standard) == 0)
            return true;
    }
    return false;
}

void appendListed(std::vector<adt::LongString>& names, const FontFileType::FontDescriptors& table)
{
    for (int i = 0; i < table.count(); ++i) {
        const Desc* desc = table.at(i);
        if (!desc->listed)
            continue;
        const adt::LongString& name = desc->displayName.Length() > 0 ? desc->displayName : desc->name;
        if (isStandardFamily(name))
            continue;
        bool present = false;
        for (const adt::LongString& have : names) {
            if (sameText(have, name)) {
                present = true;
                break;
            }
        }
        if (!present)
            names.push_back(name);
    }
}

void sortFrom(std::vector<adt::LongString>& names, size_t first)
{
    if (names.size() <= first)
        return;
    adt::QuickSort(names.begin() + static_cast<std::ptrdiff_t>(first), names.end(),
                   [](const adt::LongString& a, const adt::LongString& b) {
                       return compareText(adt::StringView(a.c_str(), static_cast<size_t>(a.Length())),
                                          adt::StringView(b.c_str(), static_cast<size_t>(b.Length()))) < 0;
                   });
}

void ensureFontNames()
{
    if (dynFontNames.empty() || dynFontNamesBuiltFor != FontFileType::descFonts.count())
        initDynFontNames();
}

void ensureMonoFontNames()
{
    if (dynMonoFontNames.empty() || dynMonoFontNamesBuiltFor != FontFileType::monoDescFonts.count())
        initDynMonoFontNames();
}

} // namespace

void initDynFontNames()
{
    dynFontNames.clear();
    for (const char* standard : FontFileType::standardFontNames)
        dynFontNames.emplace_back(standard);
    if (test::needRunTest)
        dynFontNames.emplace_back(MS_SANS_SERIF);
    appendListed(dynFontNames, FontFileType::descFonts);
    sortFrom(dynFontNames, FontFileType::COUNT_STANDARD_FONT_NAME);
    dynFontNamesBuiltFor = FontFileType::descFonts.count();
}

void initDynMonoFontNames()
{
    dynMonoFontNames.clear();
    dynMonoFontNames.emplace_back(FontFileType::standardFontNames[1]);
    appendListed(dynMonoFontNames, FontFileType::monoDescFonts);
    sortFrom(dynMonoFontNames, 1);
    dynMonoFontNamesBuiltFor = FontFileType::monoDescFonts.count();
}

unsigned long globalFontListCount()
{
    ensureFontNames();
    return dynFontNames.size();
}

adt::LongString globalFontListAt(unsigned long index)
{
    ensureFontNames();
    ADT_ASSERT_TEXT(index < dynFontNames.size(), "validIndex(index)");
    return index < dynFontNames.size() ? dynFontNames[index] : adt::LongString();
}

unsigned long globalMonoFontListCount()
{
    ensureMonoFontNames();
    return dynMonoFontNames.size();
}

adt::LongString globalMonoFontListAt(unsigned long index)
{
    ensureMonoFontNames();
    ADT_ASSERT_TEXT(index < dynMonoFontNames.size(), "validIndex(index)");
    return index < dynMonoFontNames.size() ? dynMonoFontNames[index] : adt::LongString();
}

} // namespace core

void resetFontRegistryForTests()
{
    // Fonts point into the file entries, and the toolkit at a font.
    sdl_currentFont = nullptr;
    sdl_currentFont_atCharSize = false;
    fontCache.resetForTests();
    core::dynFontNames.clear();
    core::dynMonoFontNames.clear();
    FontFileType::descFonts.clear();
    FontFileType::monoDescFonts.clear();
    FontFileType::defaultFondDesc = nullptr;
    FontFileType::rasterFiles.clear();
    FontFileType::absentFonts.clear();
    FontFileType::useAbsentFontsLog = false;
    gui::globalFontOptions = gui::builtinFontOptions();
    FL_NORMAL_SIZE = 14;
    fontFileCache.resetForTests();
    fontFileCache.fontFiles.Clear();
    // The faces read their bytes from the loaders' content: close them first.
    if (gui::fontFileList.get())
        gui::fontFileList->Clear();
    if (gui::rFontFileList.get())
        gui::rFontFileList->Clear();
    FontFileType::_fLoaderHash.Clear();
}
