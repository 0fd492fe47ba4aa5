#include "thinclient/gui/gui_glyph_render.h"

#include <limits>

#include "thinclient/gui/gui_paint_info.h"

namespace gui {

namespace {

class PowerGamma {
public:
    explicit PowerGamma(double gamma) : _gamma(gamma) {}
    double operator()(double x) const { return std::pow(x, _gamma); }

private:
    double _gamma;
};

// Strokes get bolder horizontally only: the contour runs where heights are
// a hundred times larger, so they move by a hundredth of the widths.
constexpr double contourMagnification = 100.0;
constexpr double outlineApproximationScale = 4.0;
constexpr double degreesToRadians = 3.1415926 / 180.0;

} // namespace

void setCoverageGamma(GlyphRasterizer& rasterizer, double gamma)
{
    // AGG fills entry i with (unsigned)(f(i / 255) * 255 + 0.5).
    rasterizer.gamma(PowerGamma(gamma));
}

agg::trans_affine glyphShear(double skewing)
{
    return agg::trans_affine(1.0, 0.0, std::tan(-skewing * PaintInfo::subpixels / 3.0), 1.0, 0.0, 0.0);
}

GlyphCacheOutlinePainter::GlyphCacheOutlinePainter()
    : _magnify(agg::trans_affine_scaling(1.0, contourMagnification)),
      _reduce(agg::trans_affine_scaling(1.0, 1.0 / contourMagnification)),
      _curves(_reader),
      _transformed(_curves, _transform),
      _magnified(_transformed, _magnify),
      _contour(_magnified),
      _reduced(_contour, _reduce),
      _barCurves(_bar),
      _barTransformed(_barCurves, _transform),
      _gamma(std::numeric_limits<double>::quiet_NaN())
{
    _curves.approximation_scale(outlineApproximationScale);
    _contour.auto_detect_orientation(false);
}

void GlyphCacheOutlinePainter::addGlyph(const AggFont* font, double x, double y, const GlyphCache* glyph,
                                        double angle)
{
    const FontOptions& options = font->options;
    // Building the table costs 256 powers: only when the gamma changes.
    if (!(options.gamma == _gamma)) {
        setCoverageGamma(rasterizer, options.gamma);
        _gamma = options.gamma;
    }
    rasterizer.reset();
    _reader.init(glyph->data.data(), static_cast<unsigned>(glyph->data.count()), 0.0, 0.0);

    _transform = agg::trans_affine_scaling(options.glyphHorzScale / AggFont::xScale, options.glyphVertScale);
    if (angle != 0.0)
        _transform *= agg::trans_affine_rotation(angle * degreesToRadians);
    if (options.skewing != 0.0)
        _transform *= glyphShear(options.skewing);
    _transform *= agg::trans_affine_translation(x, y);

    if (std::fabs(options.weight) < 0.05) {
        rasterizer.add_path(_transformed);
        return;
    }
    double width = options.weight * font->height / 15.0;
    // PostScript outlines run the other way round.
    if (glyph->orientation == 2)
        width = -width;
    _contour.width(width);
    rasterizer.add_path(_reduced);
}

void GlyphCacheOutlinePainter::addBar(const AggFont* font, const GlyphCache* glyph, double top)
{
    rasterizer.reset();
    _bar.remove_all();
    const double bottom = top + font->underlineThickness;
    _bar.move_to(0.0, top);
    _bar.line_to(glyph->advance, top);
    _bar.line_to(glyph->advance, bottom);
    _bar.line_to(0.0, bottom);
    _bar.close_polygon();
    rasterizer.add_path(_barTransformed);
}

} // namespace gui
