// FreeType outlines as AGG integer paths.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <agg_path_storage_integer.h>
#include <agg_trans_affine.h>

namespace gui {

// 32-bit coordinates in 1/64 pixel.
using GlyphPath = agg::path_storage_integer<int32_t, 6>;

// Appends the contours of `outline` to `path`: each point is taken in
// pixels, its y negated when `flipY` is set, transformed by `matrix` and
// stored rounded to 1/64 pixel. Runs of conic points become quadratic curves
// through their implied midpoints; pairs of cubic points become cubic
// curves. Returns false on a malformed contour (one that starts on a cubic
// point, a conic point followed by a cubic one, a cubic point without its
// partner); the path then holds whatever came before.
bool decomposeFtOutline(const FT_Outline& outline, bool flipY, const agg::trans_affine& matrix, GlyphPath& path);

} // namespace gui
