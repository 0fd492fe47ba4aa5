// The anti-aliased software canvas: AGG's rasterizer and scanline renderers
// over a 32-bit pixel buffer that belongs to someone else, with the
// program's own pixel format, and text output over the glyph cache.
#pragma once

#include <cstdint>

#include <agg_alpha_mask_u8.h>
#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_gamma_lut.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_mclip.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include "thinclient/gui/gui_agg_freetype.h"
#include "thinclient/gui/gui_glyph_cache.h"
#include "thinclient/gui/gui_glyph_render.h"
#include "thinclient/gui/gui_paint_info.h"

struct SDL_Surface;

namespace adt {
class MemoryBuffer;
}

namespace gui {

// Exponent of the canvas rasterizer's coverage table.
extern double paintGamma;

using GammaLut = agg::gamma_lut<agg::int8u, agg::int8u, 8, 8>;
// Its inverse table is applied to the colour bytes of the whole buffer after
// text output. Built once with 1.0, where both tables are the identity.
extern GammaLut globalGamma;

// Pixels as SDL's ARGB8888 words: bytes blue, green, red, alpha in memory,
// with plain (not premultiplied) colour. Blending keeps to fixed 8-bit
// arithmetic of its own, so that pixels do not depend on the AGG release.
class PixelFormatRGB {
public:
    using rbuf_type = agg::rendering_buffer;
    using row_data = rbuf_type::row_data;
    using color_type = agg::rgba8;
    using order_type = agg::order_bgra;
    using value_type = color_type::value_type;
    using calc_type = color_type::calc_type;
    enum { pix_width = 4, num_components = 4 };

    explicit PixelFormatRGB(rbuf_type& buffer) : _buffer(&buffer) {}
    void attach(rbuf_type& buffer) { _buffer = &buffer; }

    unsigned width() const { return _buffer->width(); }
    unsigned height() const { return _buffer->height(); }
    int stride() const { return _buffer->stride(); }
    agg::int8u* row_ptr(int y) { return _buffer->row_ptr(y); }
    const agg::int8u* row_ptr(int y) const { return _buffer->row_ptr(y); }
    row_data row(int y) const { return _buffer->row(y); }
    agg::int8u* pix_ptr(int x, int y) { return _buffer->row_ptr(y) + x * pix_width; }
    const agg::int8u* pix_ptr(int x, int y) const { return _buffer->row_ptr(y) + x * pix_width; }

    // The blending rule for one pixel: colour c at coverage 0..255.
    static void blendPix(agg::int8u* p, const color_type& c, unsigned cover)
    {
        const unsigned a = c.a;
        if (a == 0)
            return;
        const unsigned alpha = (a * (cover + 1)) >> 8;
        if (alpha == 255) {
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = 255;
            return;
        }
        const unsigned dstAlpha = p[3];
        if (dstAlpha == 0) {
            // A transparent pixel has no colour worth mixing with.
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = static_cast<agg::int8u>(alpha);
            return;
        }
        const int k = static_cast<int>(alpha);
        // (d * 256 + k * (s - d)) is never negative, so the shift floors.
        p[0] = static_cast<agg::int8u>(((p[0] << 8) + k * (c.b - p[0])) >> 8);
        p[1] = static_cast<agg::int8u>(((p[1] << 8) + k * (c.g - p[1])) >> 8);
        p[2] = static_cast<agg::int8u>(((p[2] << 8) + k * (c.r - p[2])) >> 8);
        p[3] = static_cast<agg::int8u>(alpha + dstAlpha - ((alpha * dstAlpha + 255) >> 8));
    }

    static void copyPix(agg::int8u* p, const color_type& c)
    {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
    }

    color_type pixel(int x, int y) const
    {
        const agg::int8u* p = pix_ptr(x, y);
        return color_type(p[2], p[1], p[0], p[3]);
    }

    void copy_pixel(int x, int y, const color_type& c) { copyPix(pix_ptr(x, y), c); }
    void blend_pixel(int x, int y, const color_type& c, agg::int8u cover) { blendPix(pix_ptr(x, y), c, cover); }

    void copy_hline(int x, int y, unsigned len, const color_type& c)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            copyPix(p, c);
    }
    void copy_vline(int x, int y, unsigned len, const color_type& c)
    {
        for (unsigned i = 0; i < len; ++i)
            copyPix(pix_ptr(x, y + static_cast<int>(i)), c);
    }
    void blend_hline(int x, int y, unsigned len, const color_type& c, agg::int8u cover)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            blendPix(p, c, cover);
    }
    void blend_vline(int x, int y, unsigned len, const color_type& c, agg::int8u cover)
    {
        for (unsigned i = 0; i < len; ++i)
            blendPix(pix_ptr(x, y + static_cast<int>(i)), c, cover);
    }
    void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            blendPix(p, c, covers[i]);
    }
    void blend_solid_vspan(int x, int y, unsigned len, const color_type& c, const agg::int8u* covers)
    {
        for (unsigned i = 0; i < len; ++i)
            blendPix(pix_ptr(x, y + static_cast<int>(i)), c, covers[i]);
    }
    void copy_color_hspan(int x, int y, unsigned len, const color_type* colors)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            copyPix(p, colors[i]);
    }
    void copy_color_vspan(int x, int y, unsigned len, const color_type* colors)
    {
        for (unsigned i = 0; i < len; ++i)
            copyPix(pix_ptr(x, y + static_cast<int>(i)), colors[i]);
    }
    // Each pixel blends its own colour with that colour's alpha.
    void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                           agg::int8u cover)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            blendPix(p, colors[i], covers ? covers[i] : cover);
    }
    void blend_color_vspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                           agg::int8u cover)
    {
        for (unsigned i = 0; i < len; ++i)
            blendPix(pix_ptr(x, y + static_cast<int>(i)), colors[i], covers ? covers[i] : cover);
    }

private:
    rbuf_type* _buffer;
};

// A caller-owned 32-bit pixel buffer seen through an AGG row accessor.
class PaintBuffer {
public:
    // A negative stride makes the buffer bottom-up: row 0 is the last one
    // in memory. The pixels are never allocated, copied or freed here.
    PaintBuffer(void* pixels, int width, int height, int stride);
    virtual ~PaintBuffer();
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    int width;
    int height;
    agg::rendering_buffer renderingBuffer;
};

class Painter : public PaintBuffer, public PaintInfo {
public:
    using Renderer = agg::renderer_mclip<PixelFormatRGB>;
    using SolidRenderer = agg::renderer_scanline_aa_solid<Renderer>;
    using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip<agg::ras_conv_int>>;
    using AlphaMask = agg::alpha_mask_u8<1, 0>;
    using MaskedScanline = agg::scanline_u8_am<AlphaMask>;

    // The toolkit's text cache builds one over (null, 0, 0, 0) only to
    // rasterise text into scanline storages.
    Painter(void* pixels, int width, int height, int stride);
    ~Painter() override;

    // Every pixel of every row, whatever the clip boxes.
    void clear(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);

    // The text with its top-left near (x, y), one pixel to the right of x,
    // glyphs at `scale`. With flags bit 0 a trailing space of an underlined
    // or struck-out font is drawn without its line.
    void textOut(AggFont* font, const char* text, int length, double x, double y, DrawOffset offset, double scale,
                 unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha, unsigned flags);
    // The text turned by `angle` degrees about (x + 1, y), at scale 1.
    void textOut(AggFont* font, const char* text, int length, double x, double y, DrawOffset offset,
                 double unused, double angle, unsigned char red, unsigned char green, unsigned char blue,
                 unsigned char alpha);
    // The text's coverage into the storage with its top-left at (1, 0);
    // no pixel is touched.
    void rasterizeText(AggFont* font, const char* text, int length, double angle, ScanlineStorage& storage);
    // Blends serialised 8-bit scanlines in one colour, moved by (x, y)
    // rounded to whole pixels.
    void flushScanlines(unsigned char* data, unsigned size, double x, double y, unsigned char red,
                        unsigned char green, unsigned char blue, unsigned char alpha);

    // One glyph blended into the pixels in `colour`.
    void paintGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, const agg::rgba8& colour,
                    double angle);
    // One glyph's coverage appended to the storage.
    void rasterizeGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, double angle,
                        ScanlineStorage& storage);
    // One glyph into a target, through the masked scanline while the mask
    // switch is on.
    template <class Target>
    void renderGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, double angle, Target& target)
    {
        if (useAlphaMask)
            gui::renderGlyph(font, x, y, glyph, angle, target, maskedScanline);
        else
            gui::renderGlyph(font, x, y, glyph, angle, target, scanline);
    }

    PixelFormatRGB pixelFormat;
    Renderer renderer;
    SolidRenderer solidRenderer;
    agg::scanline32_u8 scanline;
    Rasterizer rasterizer;
    agg::rendering_buffer alphaMaskBuffer;
    AlphaMask alphaMask;
    MaskedScanline maskedScanline;
    bool useAlphaMask = false;

private:
    // The inverse global gamma over the colour bytes of every pixel.
    void gammaPass();
};

// For the toolkit's cache of turned diagram texts: the text's coverage,
// rasterised with its top-left at (1, 0) and turned by `angle` degrees,
// serialised into `covers` in the layout of AGG's 8-bit scanline storage.
// False, covers untouched, when the text covers no pixel.
bool serializeTextCoverage(AggFont* font, const char* text, int length, double angle, adt::MemoryBuffer& covers);
// Blends serialised coverage in one colour into a 32-bit ARGB surface, moved
// by (dx, dy).
void paintTextCoverage(SDL_Surface* target, const uint8_t* covers, unsigned size, int dx, int dy,
                       unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);

} // namespace gui
