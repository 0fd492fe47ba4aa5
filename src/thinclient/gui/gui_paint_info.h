// Text measuring of the anti-aliased canvas.
#pragma once

namespace gui {

class PaintInfo {
public:
    // Horizontal oversampling of glyph metrics and glyph rasterisation. At 1
    // glyphs are rasterised without oversampling and no LCD filtering is done.
    static constexpr int subpixels = 1;
};

} // namespace gui
