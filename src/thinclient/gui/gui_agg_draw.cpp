#include "thinclient/gui/gui_agg_draw.h"

#include <cmath>
#include <cstring>

#include <SDL_surface.h>
#include <agg_scanline_storage_aa.h>

#include "adt/adt_buffer.h"
#include "thinclient/gui/fltk/FL/fl_utf8.h"

namespace gui {

double paintGamma = 1.0;
GammaLut globalGamma(1.0);

namespace {

// Walks the text one character at a time up to `length` bytes or a NUL.
class CharWalker {
public:
    CharWalker(const char* text, int length) : _p(text), _end(text + (length > 0 ? length : 0)) {}

    bool next()
    {
        if (_p >= _end || *_p == '\0')
            return false;
        start = _p;
        int len = 1;
        code = fl_utf8decode(_p, _end, &len);
        _p += len;
        return true;
    }
    bool atEnd() const { return _p >= _end || *_p == '\0'; }

    const char* start = nullptr;
    unsigned code = 0;

private:
    const char* _p;
    const char* _end;
};

void clearKerning(AggFont* font)
{
    font->previousGlyph = nullptr;
    font->currentGlyph = nullptr;
}

bool fixedWidth(const AggFont* font)
{
    return font->face && FT_IS_FIXED_WIDTH(font->face);
}

// Room for the slant of italic glyphs past the last advance, in hundredths.
double slantAllowance(const AggFont* font)
{
    if (font->options.skewing > 0)
        return font->options.skewing * font->height / 3 * AggFont::xScale;
    if (font->style & fontStyleItalic)
        return 0.03 * font->height * AggFont::xScale;
    return 0.0;
}

// Where the top-origin flag puts the baseline below the top of the line.
double baselineDrop(const AggFont* font)
{
    if (!font->options.topOrigin)
        return 0.0;
    return static_cast<int>(0.5 + font->ascender) * font->options.glyphVertScale;
}

constexpr double degreesToRadians = 3.1415926 / 180.0;

} // namespace

// ---------------------------------------------------------------------------
// Measuring

void PaintInfo::calcTextDoubleSize(AggFont* font, const char* text, int length, DrawOffset offset,
                                   double& width, double& height, double scale)
{
    clearKerning(font);
    font->select();
    if (length == 0) {
        width = 0.0;
    } else {
        // The pixel textOut shifts the text by.
        double pen = AggFont::xScale;
        double penY = 0.0;
        bool firstBearing = offset == drawOffsetInk && !fixedWidth(font);
        const double horzScale = font->options.glyphHorzScale * scale;
        CharWalker chars(text, length);
        while (chars.next()) {
            const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, scale);
            if (!glyph)
                continue;
            font->addKerning(pen, penY);
            if (firstBearing)
                pen -= glyph->left * horzScale;
            pen += glyph->advance * horzScale;
            firstBearing = false;
            font->addInterval(pen);
        }
        width = (pen + slantAllowance(font)) / AggFont::xScale;
    }
    height = font->options.glyphVertScale * font->lineSpacing * scale;
}

void PaintInfo::calcTextSize(AggFont* font, const char* text, int length, DrawOffset offset, int& width,
                             int& height, double scale)
{
    double w = 0.0, h = 0.0;
    calcTextDoubleSize(font, text, length, offset, w, h, scale);
    width = static_cast<int>(w + 0.5);
    height = static_cast<int>(h + 0.5);
}

double PaintInfo::calcTextWitdh(AggFont* font, const char* text, int length, double& width, double& position,
                                bool reset)
{
    if (reset) {
        width = 0.0;
        clearKerning(font);
    }
    font->select();
    if (length == 0)
        return 0.0;
    const double start = position;
    if (reset)
        position = AggFont::xScale;
    double penY = 0.0;
    CharWalker chars(text, length);
    while (chars.next()) {
        const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, 1.0);
        if (!glyph)
            continue;
        font->addKerning(position, penY);
        position += glyph->advance * font->options.glyphHorzScale;
        font->addInterval(position);
    }
    const double extra = slantAllowance(font);
    width = (position + extra) / AggFont::xScale;
    return (position + extra - start) / AggFont::xScale;
}

bool PaintInfo::updateForEllipsis(AggFont* font, char* text, int& length, int capacity, double maxWidth,
                                  const char* ellipsis, int ellipsisLength)
{
    if (length == 0 || !font)
        return false;
    const double limit = maxWidth * AggFont::xScale;
    double pen = AggFont::xScale;
    double penY = 0.0;
    char* lastFit = nullptr;
    if (text[0] == '\0' || length <= 0)
        return false;
    CharWalker chars(text, length);
    while (chars.next()) {
        const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, 1.0);
        if (!glyph)
            continue;
        font->addKerning(pen, penY);
        if (pen == 0.0)
            pen -= glyph->left;
        pen += glyph->advance;
        if (pen > limit) {
            // Keeping nothing but the ellipsis would say nothing.
            if (!lastFit || lastFit == text)
                return false;
            const int newLength = static_cast<int>(lastFit - text) + ellipsisLength;
            if (capacity < newLength)
                return false;
            length = newLength;
            std::strncpy(lastFit, ellipsis, static_cast<size_t>(ellipsisLength));
            return true;
        }
        font->addInterval(pen);
        lastFit = text + (chars.start - text);  // chars.start without its const
    }
    return false;
}

bool PaintInfo::existUnknownGlyph(AggFont* font, const char* text, unsigned length)
{
    if (length == 0 || !font)
        return false;
    clearKerning(font);
    font->select();
    CharWalker chars(text, static_cast<int>(length));
    while (chars.next()) {
        const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, 1.0);
        if (glyph && glyph->glyphIndex == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Canvas

PaintBuffer::PaintBuffer(void* pixels, int width, int height, int stride)
    : width(width), height(height),
      renderingBuffer(static_cast<agg::int8u*>(pixels), static_cast<unsigned>(width),
                      static_cast<unsigned>(height), stride)
{
}

PaintBuffer::~PaintBuffer() = default;

Painter::Painter(void* pixels, int width, int height, int stride)
    : PaintBuffer(pixels, width, height, stride),
      pixelFormat(renderingBuffer),
      renderer(pixelFormat),
      solidRenderer(renderer),
      alphaMask(alphaMaskBuffer),
      maskedScanline(alphaMask)
{
    setCoverageGamma(rasterizer, paintGamma);
}

Painter::~Painter() = default;

void Painter::clear(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    if (width <= 0 || height <= 0)
        return;
    const agg::rgba8 colour(red, green, blue, alpha);
    for (int y = 0; y < height; ++y)
        pixelFormat.copy_hline(0, y, static_cast<unsigned>(width), colour);
}

void Painter::paintGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, const agg::rgba8& colour,
                         double angle)
{
    solidRenderer.color(colour);
    renderGlyph(font, x, y, glyph, angle, solidRenderer);
}

void Painter::rasterizeGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, double angle,
                             ScanlineStorage& storage)
{
    renderGlyph(font, x, y, glyph, angle, storage);
}

void Painter::textOut(AggFont* font, const char* text, int length, double x, double y, DrawOffset offset,
                      double scale, unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha,
                      unsigned flags)
{
    if (length == 0)
        return;
    clearKerning(font);
    font->select();
    const double x0 = x + 1;
    double pen = 0.0;
    double penY = y + baselineDrop(font) * scale;
    const agg::rgba8 colour(red, green, blue, alpha);
    bool firstBearing = offset == drawOffsetInk && !fixedWidth(font);
    bool first = true;
    const double horzScale = font->options.glyphHorzScale * scale;
    CharWalker chars(text, length);
    while (chars.next()) {
        const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, scale);
        if (!glyph) {
            first = false;
            continue;
        }
        font->addKerning(pen, penY);
        if (firstBearing)
            pen -= glyph->left * horzScale;
        const uint32_t lines = fontStyleUnderline | fontStyleStrikeOut;
        if ((flags & 1) && !first && chars.code == 32 && chars.atEnd() && (font->style & lines)) {
            // A line under a trailing space would run past the visible text.
            const uint32_t style = font->style;
            font->style &= ~lines;
            paintGlyph(font, pen / AggFont::xScale + x0, penY, glyph, colour, 0.0);
            font->style = style;
        } else {
            paintGlyph(font, pen / AggFont::xScale + x0, penY, glyph, colour, 0.0);
        }
        pen += glyph->advance * horzScale;
        font->addInterval(pen);
        firstBearing = false;
        first = false;
    }
    gammaPass();
}

void Painter::textOut(AggFont* font, const char* text, int length, double x, double y, DrawOffset offset,
                      double /*unused*/, double angle, unsigned char red, unsigned char green, unsigned char blue,
                      unsigned char alpha)
{
    solidRenderer.color(agg::rgba8(red, green, blue, alpha));
    if (length == 0) {
        gammaPass();
        return;
    }
    clearKerning(font);
    font->select();
    const double x0 = x + 1;
    double pen = 0.0;
    double penY = y + baselineDrop(font);
    const double theta = angle * degreesToRadians;
    const double cosT = std::cos(theta), sinT = std::sin(theta);
    bool firstBearing = offset == drawOffsetInk && !fixedWidth(font);
    const double horzScale = font->options.glyphHorzScale;
    CharWalker chars(text, length);
    while (chars.next()) {
        const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, 1.0);
        if (!glyph)
            continue;
        font->addKerning(pen, penY);
        if (firstBearing) {
            pen -= glyph->left * horzScale;
            firstBearing = false;
        }
        const double dx = pen / AggFont::xScale;
        const double dy = penY - y;
        renderGlyph(font, x0 + dx * cosT - dy * sinT, y + dx * sinT + dy * cosT, glyph, angle, solidRenderer);
        pen += glyph->advance * horzScale;
        font->addInterval(pen);
    }
    gammaPass();
}

void Painter::rasterizeText(AggFont* font, const char* text, int length, double angle, ScanlineStorage& storage)
{
    if (length == 0)
        return;
    clearKerning(font);
    font->select();
    double pen = 0.0;
    double penY = baselineDrop(font);
    const double theta = angle * degreesToRadians;
    const double cosT = std::cos(theta), sinT = std::sin(theta);
    bool firstBearing = !fixedWidth(font);
    const double horzScale = font->options.glyphHorzScale;
    CharWalker chars(text, length);
    while (chars.next()) {
        const GlyphCache* glyph = font->glyph(static_cast<wchar_t>(chars.code), glyphTypeDefault, 1.0);
        if (!glyph)
            continue;
        font->addKerning(pen, penY);
        if (firstBearing)
            pen -= glyph->left * horzScale;
        const double dx = pen / AggFont::xScale;
        rasterizeGlyph(font, 1 + dx * cosT - penY * sinT, dx * sinT + penY * cosT, glyph, angle, storage);
        pen += glyph->advance * horzScale;
        font->addInterval(pen);
        firstBearing = false;
    }
}

void Painter::flushScanlines(unsigned char* data, unsigned size, double x, double y, unsigned char red,
                             unsigned char green, unsigned char blue, unsigned char alpha)
{
    const int dx = roundHalfAway(x);
    const int dy = roundHalfAway(y);
    solidRenderer.color(agg::rgba8(red, green, blue, alpha));
    // The header alone (bounds) holds no scanline.
    if (data && size > 16) {
        agg::serialized_scanlines_adaptor_aa8 reader(data, size, dx, dy);
        if (useAlphaMask)
            agg::render_scanlines(reader, maskedScanline, solidRenderer);
        else
            agg::render_scanlines(reader, scanline, solidRenderer);
    }
    gammaPass();
}

void Painter::gammaPass()
{
    for (int y = 0; y < height; ++y) {
        agg::int8u* p = renderingBuffer.row_ptr(y);
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = globalGamma.inv(p[0]);
            p[1] = globalGamma.inv(p[1]);
            p[2] = globalGamma.inv(p[2]);
        }
    }
}

bool serializeTextCoverage(AggFont* font, const char* text, int length, double angle, adt::MemoryBuffer& covers)
{
    // Rasterising touches no pixel: one canvas without a buffer serves all.
    static Painter rasterizer(nullptr, 0, 0, 0);
    ScanlineStorage storage;
    rasterizer.rasterizeText(font, text, length, angle, storage);
    const agg::scanline_storage_aa8& s = storage.storage;
    if (s.max_x() < s.min_x() || s.max_y() < s.min_y())
        return false;
    covers.SetSize(s.byte_size());
    s.serialize(covers.Data());
    return true;
}

void paintTextCoverage(SDL_Surface* target, const uint8_t* covers, unsigned size, int dx, int dy,
                       unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    if (!target || !covers || SDL_LockSurface(target) != 0)
        return;
    Painter painter(target->pixels, target->w, target->h, target->pitch);
    painter.flushScanlines(const_cast<uint8_t*>(covers), size, dx, dy, red, green, blue, alpha);
    SDL_UnlockSurface(target);
}

} // namespace gui
