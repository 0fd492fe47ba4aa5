#include "thinclient/gui/gui_glyph_cache.h"

#include <cmath>

#include <ft2build.h>
#include FT_OUTLINE_H

#include "thinclient/gui/gui_agg_freetype.h"
#include "thinclient/gui/gui_ft_outline.h"
#include "thinclient/gui/gui_glyph_render.h"

namespace gui {

GlyphCache::~GlyphCache() = default;

namespace {

// Solid glyphs are emboldened in a uniformly magnified space, so their
// contour moves by a hundredth of the weight's width in every direction.
constexpr double solidContourMagnification = 100.0;

bool isUnitScale(double scale)
{
    return std::fabs(scale - 1.0) < 1e-12;
}

// The pipeline that rasterises one glyph into stored coverage; built on the
// stack for every fill, which happens once per character and scale.
class GlyphCacheSolidPainter {
public:
    GlyphCacheSolidPainter()
        : _magnify(agg::trans_affine_scaling(solidContourMagnification)),
          _reduce(agg::trans_affine_scaling(1.0 / solidContourMagnification)),
          _curves(path),
          _transformed(_curves, _transform),
          _magnified(_transformed, _magnify),
          _contour(_magnified),
          _reduced(_contour, _reduce)
    {
    }

    // Rasterises `path` under the font's options and serialises the coverage into `data`.
    void fill(const AggFont* font, adt::Array<uint8_t>& data)
    {
        const FontOptions& options = font->options;
        setCoverageGamma(_rasterizer, options.gamma);
        _curves.approximation_scale(options.approximationScale);
        _transform = agg::trans_affine_scaling(options.glyphHorzScale / AggFont::xScale, options.glyphVertScale);
        if (options.skewing != 0.0)
            _transform *= glyphShear(options.skewing);

        if (std::fabs(options.weight) < 0.05) {
            _rasterizer.add_path(_transformed);
        } else {
            _contour.width(options.weight * font->height / 15.0);
            _rasterizer.add_path(_reduced);
        }
        // An empty rasterizer does not start a pass: clear the storage here.
        _storage.prepare();
        agg::render_scanlines(_rasterizer, _scanline, _storage);
        data.setCount(_storage.byte_size());
        _storage.serialize(data.data());
    }

    GlyphPath path;

private:
    using Curves = agg::conv_curve<GlyphPath>;
    using Transformed = agg::conv_transform<Curves>;
    using Magnified = agg::conv_transform<Transformed>;
    using Contour = agg::conv_contour<Magnified>;
    using Reduced = agg::conv_transform<Contour>;

    agg::trans_affine _transform;
    agg::trans_affine _magnify;
    agg::trans_affine _reduce;
    Curves _curves;
    Transformed _transformed;
    Magnified _magnified;
    Contour _contour;
    Reduced _reduced;
    GlyphRasterizer _rasterizer;
    agg::scanline32_u8 _scanline;
    agg::scanline_storage_aa8 _storage;
};

} // namespace

GlyphCache* AggFont::glyph(wchar_t code, GlyphType type, double scale)
{
    const auto key = static_cast<uint32_t>(code);
    GlyphCache* result = nullptr;
    if (isUnitScale(scale)) {
        result = glyphs->FindKey(key);
        if (!result) {
            result = new GlyphCache(key, FT_Get_Char_Index(face, key));
            glyphs->Insert(result);
            fillGlyph(result, type, 1.0);
        }
    } else if (adt::SharedPtr<ScalableGlyphEntry>* entry = scaledGlyphs.FindKey(scale)) {
        result = (*entry)->glyphs.FindKey(key);
        if (!result) {
            result = new GlyphCache(key, FT_Get_Char_Index(face, key));
            (*entry)->glyphs.Insert(result);
            fillGlyph(result, type, scale);
        }
    } else {
        adt::SharedPtr<ScalableGlyphEntry> created = adt::makeShared<ScalableGlyphEntry>(scale);
        result = new GlyphCache(key, FT_Get_Char_Index(face, key));
        created->glyphs.Insert(result);
        fillGlyph(result, type, scale);
        scaledGlyphs.Insert(std::move(created));
    }
    previousGlyph = currentGlyph;
    currentGlyph = result;
    return result;
}

void AggFont::fillGlyph(GlyphCache* glyph, GlyphType type, double scale)
{
    if (FT_Load_Glyph(face, glyph->glyphIndex, loadFlags) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;

    GlyphCacheSolidPainter painter;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const agg::trans_affine matrix(fontMatrix.sx * scale, fontMatrix.shy * scale, fontMatrix.shx * scale,
                                       fontMatrix.sy * scale, fontMatrix.tx * scale, fontMatrix.ty * scale);
        if (!decomposeFtOutline(slot->outline, options.topOrigin, matrix, painter.path))
            return;
    }

    if (options.outline) {
        FT_Orientation orientation = FT_Outline_Get_Orientation(&slot->outline);
        glyph->orientation = getOutlineOrientation(orientation);
        glyph->data.setCount(painter.path.byte_size());
        if (glyph->data.count() > 0)
            painter.path.serialize(glyph->data.data());
    } else {
        painter.fill(this, glyph->data);
    }

    glyph->left = static_cast<double>(slot->metrics.horiBearingX >> 6);
    glyph->right = static_cast<double>((slot->metrics.horiBearingX + slot->metrics.width + 63) >> 6);
    glyph->advance = static_cast<double>(slot->linearHoriAdvance) / 65536.0;
    if ((style & fontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD))
        glyph->advance *= boldWidthFactor;
}

} // namespace gui
