// The toolkit's one graphics driver and the text measurement of the gui
// namespace. Fonts belong to the paint layer's registry: the driver keeps the
// current Font in sdl_currentFont and reaches its operations through the
// font services the paint layer installs (paint_services.h). Everything
// returned here is in logical units: device pixels divided by fl_pixel_width.
#pragma once

#include <cstdint>

#include "thinclient/gui/fltk/FL/Fl_Device.H"

class Font;

namespace adt {
class LongString;
}

class Fl_SDL_Graphics_Driver : public Fl_Graphics_Driver {
public:
    Fl_SDL_Graphics_Driver() = default;
    ~Fl_SDL_Graphics_Driver() override = default;

    const char* class_name() override { return "Fl_SDL_Graphics_Driver"; }

    // n bytes of UTF-8, the left end of the baseline at (x, y), through the
    // current painter in the current colour.
    void draw(const char* str, int n, int x, int y) override;
    void draw(int angle, const char* str, int n, int x, int y) override;
    void rtl_draw(const char* str, int n, int x, int y) override;
    // Resolves an index through the colour map: the current colour always
    // reads back as RGB.
    void color(Fl_Color c) override;
    void color(uchar r, uchar g, uchar b) override;
    void draw_image(const uchar* buf, int X, int Y, int W, int H, int D = 3, int L = 0) override;
    void draw_image_mono(const uchar* buf, int X, int Y, int W, int H, int D = 1, int L = 0) override;
    void draw_image(Fl_Draw_Image_Cb cb, void* data, int X, int Y, int W, int H, int D = 3) override;
    void draw_image_mono(Fl_Draw_Image_Cb cb, void* data, int X, int Y, int W, int H, int D = 1) override;
    void draw(Fl_RGB_Image* rgb, int XP, int YP, int WP, int HP, int cx, int cy) override;
    void draw(Fl_Pixmap* pxm, int XP, int YP, int WP, int HP, int cx, int cy) override;
    void draw(Fl_Bitmap* bm, int XP, int YP, int WP, int HP, int cx, int cy) override;
    // A size beyond what a font description holds (0 to 255) is clamped.
    void font(Fl_Font face, Fl_Fontsize size) override;
    // Whole logical units: the device width is divided with truncation.
    double width(const char* str, int n) override;
    // The width of the character's UTF-8 encoding.
    double width(unsigned int c) override;
    // Nothing uses text extents here: the outputs are left as they were.
    void text_extents(const char* str, int n, int& dx, int& dy, int& w, int& h) override;
    int height() override;
    int descent() override;

    void copy_offscreen(int x, int y, int w, int h, void* pixmap, int srcx, int srcy);

    using Fl_Graphics_Driver::color;
    using Fl_Graphics_Driver::font;
};

// The font every text operation uses, and whether it was chosen by a
// fractional character size (gui::set_font_charSize) rather than by font().
extern Font* sdl_currentFont;
extern bool sdl_currentFont_atCharSize;
// The scale applied to all text drawn; 1 normally, set by code that draws
// scaled text for one call.
extern double fl_font_scale;
// Extra flags of the current font selection, passed to the diagram texts.
extern int fl_font_extra_flags;
// The scale applied to images drawn; 1 normally, set for one call like the
// font scale.
extern double fl_image_scale;

namespace gui {

void set_font_charSize(int face, double charSize);
void set_font_charSize(int face, double charSize, uint8_t flags);
// false, leaving charSize alone, unless the current font was chosen by
// character size.
bool get_font_charSize(double& charSize);
int textWidthEx(const char* str, unsigned len, double scale);
double textDoubleWidth(const char* str, unsigned len, double scale);
double textWidthInLine(const adt::LongString& text, double& pos, double& extent, bool reset);
double textWidthInLine(const char* str, unsigned len, double& pos, double& extent, bool reset);
// Cuts the text in buf to maxWidth and ends it in the ellipsis; true when it
// had to cut.
bool updateForEllipsis(char* buf, int& len, int capacity, int maxWidth, const char* ellipsis, int ellipsisLen);
bool existUnknownGlyph(const char* str, unsigned len);
// Of the outline font behind the font; 0 for a bitmap font.
double internalLeading();
double internalLeading(Font* font);
double internalHeight();
double internalHeight(Font* font);

} // namespace gui
