// Drawing cached glyphs into an AGG render target: blended into pixels by a
// scanline renderer, or recorded as coverage in a ScanlineStorage.
//
// A target is anything with AGG's renderer interface (prepare(), and
// render(scanline) for every scanline of a pass).
#pragma once

#include <cmath>

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_path_storage_integer.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_storage_aa.h>
#include <agg_scanline_u.h>

#include "thinclient/gui/gui_agg_freetype.h"

namespace gui {

// Records coverage instead of painting. Preparing a pass keeps what is
// there, so glyph after glyph accumulates in one storage; the owner clears
// (storage.prepare()) or serialises (storage.serialize()) it.
class ScanlineStorage {
public:
    void prepare() {}
    template <class Scanline>
    void render(const Scanline& scanline)
    {
        storage.render(scanline);
    }

    agg::scanline_storage_aa8 storage;
};

using GlyphRasterizer = agg::rasterizer_scanline_aa<>;

// Entry i of the rasterizer's coverage table becomes
// (int)(pow(i / 255, gamma) * 255 + 0.5); at 1.0 coverage is unchanged.
void setCoverageGamma(GlyphRasterizer& rasterizer, double gamma);

// The slant of the `skewing` option: x' = x + tan(-skewing * subpixels / 3) * y.
agg::trans_affine glyphShear(double skewing);

// Whole pixels, halves away from zero.
inline int roundHalfAway(double v)
{
    return v < 0 ? static_cast<int>(v - 0.5) : static_cast<int>(v + 0.5);
}

// The pipeline that turns one outline glyph into coverage in its rasterizer.
// Building it allocates: it is built once per target kind and reused.
class GlyphCacheOutlinePainter {
public:
    using PathReader = agg::serialized_integer_path_adaptor<int32_t, 6>;

    GlyphCacheOutlinePainter();
    GlyphCacheOutlinePainter(const GlyphCacheOutlinePainter&) = delete;
    GlyphCacheOutlinePainter& operator=(const GlyphCacheOutlinePainter&) = delete;

    // Puts the glyph with its origin at (x, y), turned by `angle` degrees,
    // into the rasterizer (emptied first).
    void addGlyph(const AggFont* font, double x, double y, const GlyphCache* glyph, double angle);
    // Puts the bar from (0, top) to (advance, top + underline thickness)
    // under the transform of the last glyph into the rasterizer (emptied first).
    void addBar(const AggFont* font, const GlyphCache* glyph, double top);

    GlyphRasterizer rasterizer;
    // For targets drawn without a scanline of the caller's.
    agg::scanline32_u8 scanline;

private:
    using Curves = agg::conv_curve<PathReader>;
    using Transformed = agg::conv_transform<Curves>;
    using Magnified = agg::conv_transform<Transformed>;
    using Contour = agg::conv_contour<Magnified>;
    using Reduced = agg::conv_transform<Contour>;
    using BarCurves = agg::conv_curve<agg::path_storage>;
    using BarTransformed = agg::conv_transform<BarCurves>;

    PathReader _reader;
    agg::trans_affine _transform;
    agg::trans_affine _magnify;
    agg::trans_affine _reduce;
    Curves _curves;
    Transformed _transformed;
    Magnified _magnified;
    Contour _contour;
    Reduced _reduced;
    agg::path_storage _bar;
    BarCurves _barCurves;
    BarTransformed _barTransformed;
    // The gamma the rasterizer's table was last built for.
    double _gamma;
};

// One painter per target kind, shared by every call for that kind.
template <class Target>
GlyphCacheOutlinePainter& outlinePainterFor()
{
    static GlyphCacheOutlinePainter painter;
    return painter;
}

// Replays a solid glyph's stored coverage at (x, y) rounded to whole pixels.
template <class Target, class Scanline>
void renderSolidGlyph(double x, double y, const GlyphCache* glyph, Target& target, Scanline& scanline)
{
    if (glyph->data.count() == 0)
        return;
    agg::serialized_scanlines_adaptor_aa8 reader(glyph->data.data(), static_cast<unsigned>(glyph->data.count()),
                                                 roundHalfAway(x), roundHalfAway(y));
    agg::render_scanlines(reader, scanline, target);
}

// Draws a glyph with its origin (pen position on the baseline) at (x, y)
// into the target, through the given scanline (a plain or alpha-masked one).
// Outline glyphs are turned by `angle` degrees and get the font's underline
// and strike-out bars; solid glyphs are replayed at whole pixels as stored.
template <class Target, class Scanline>
void renderGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, double angle, Target& target,
                 Scanline& scanline)
{
    if (!font->options.outline) {
        renderSolidGlyph(x, y, glyph, target, scanline);
        return;
    }
    GlyphCacheOutlinePainter& painter = outlinePainterFor<Target>();
    painter.addGlyph(font, x, y, glyph, angle);
    agg::render_scanlines(painter.rasterizer, scanline, target);
    if (font->style & fontStyleUnderline) {
        painter.addBar(font, glyph, static_cast<int>(0.5 - font->underlinePosition));
        agg::render_scanlines(painter.rasterizer, scanline, target);
    }
    if (font->style & fontStyleStrikeOut) {
        painter.addBar(font, glyph, -static_cast<int>(2 * font->ascender / 5));
        agg::render_scanlines(painter.rasterizer, scanline, target);
    }
}

// The same through a plain scanline with 8-bit covers.
template <class Target>
void renderGlyph(AggFont* font, double x, double y, const GlyphCache* glyph, double angle, Target& target)
{
    if (!font->options.outline) {
        agg::serialized_scanlines_adaptor_aa8::embedded_scanline scanline;
        renderSolidGlyph(x, y, glyph, target, scanline);
        return;
    }
    renderGlyph(font, x, y, glyph, angle, target, outlinePainterFor<Target>().scanline);
}

} // namespace gui
