// Text measuring of the anti-aliased canvas. Horizontal pens are in
// hundredths of a pixel (AggFont::xScale); results are in pixels.
#pragma once

namespace gui {

class AggFont;
enum DrawOffset : int;

// The functions are defined with the canvas (gui_agg_draw.cpp): they walk
// the text exactly as its drawing operations do.
class PaintInfo {
public:
    // Horizontal oversampling of glyph metrics and glyph rasterisation. At 1
    // glyphs are rasterised without oversampling and no LCD filtering is done.
    static constexpr int subpixels = 1;

    // The extent of what textOut draws for the text, the leading pixel and
    // the slant of italic faces included.
    static void calcTextDoubleSize(AggFont* font, const char* text, int length, DrawOffset offset,
                                   double& width, double& height, double scale);
    // The same rounded to whole pixels.
    static void calcTextSize(AggFont* font, const char* text, int length, DrawOffset offset, int& width,
                             int& height, double scale);
    // Measures one piece of a line. `position` is the running pen in
    // hundredths that the caller keeps between pieces; `reset` starts a new
    // line. Returns the width this piece adds; `width` becomes the line's.
    static double calcTextWitdh(AggFont* font, const char* text, int length, double& width, double& position,
                                bool reset);
    // Cuts the text in place so that it and the ellipsis fit maxWidth
    // pixels; the ellipsis replaces the last character that still fitted.
    // False (text unchanged) when it fits, when not even one character
    // could stay, or when the result would not fit `capacity` bytes.
    static bool updateForEllipsis(AggFont* font, char* text, int& length, int capacity, double maxWidth,
                                  const char* ellipsis, int ellipsisLength);
    // Whether a character of the text falls on the face's missing glyph.
    static bool existUnknownGlyph(AggFont* font, const char* text, unsigned length);
};

} // namespace gui
