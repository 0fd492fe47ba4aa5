#include <array>
#include <cmath>
#include <cstdint>

#include "adt/adt_exception.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

constexpr unsigned rgb(unsigned r, unsigned g, unsigned b) { return (r << 24) | (g << 16) | (b << 8); }

constexpr std::array<unsigned, 256> initialColorMap()
{
    std::array<unsigned, 256> map{};
    constexpr unsigned fixed[32] = {
        0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
        0x555555, 0xC67171, 0x71C671, 0x8E8E38, 0x7171C6, 0x8E388E, 0x388E8E, 0x000080,
        0xA8A898, 0xE8E8D8, 0x686858, 0x98A8A8, 0xD8E8E8, 0x586868, 0x9C9CA8, 0xDCDCE8,
        0x5C5C68, 0x9CA89C, 0xDCE8DC, 0x5C685C, 0x909090, 0xC0C0C0, 0x505050, 0xA0A0A0,
    };
    for (unsigned i = 0; i < 32; ++i)
        map[i] = fixed[i] << 8;
    constexpr unsigned grays[24] = {
        0x00, 0x0D, 0x1A, 0x26, 0x31, 0x3D, 0x48, 0x55, 0x5F, 0x6A, 0x75, 0x80,
        0x8A, 0x95, 0xA0, 0xAA, 0xB5, 0xC0, 0xCB, 0xD5, 0xE0, 0xEA, 0xF5, 0xFF,
    };
    for (unsigned i = 0; i < 24; ++i)
        map[FL_GRAY_RAMP + i] = rgb(grays[i], grays[i], grays[i]);
    for (unsigned b = 0; b < FL_NUM_BLUE; ++b) {
        for (unsigned r = 0; r < FL_NUM_RED; ++r) {
            for (unsigned g = 0; g < FL_NUM_GREEN; ++g)
                map[FL_COLOR_CUBE + g + FL_NUM_GREEN * (r + FL_NUM_RED * b)] =
                    rgb(r * 255 / 4, g * 255 / 7, b * 255 / 4);
        }
    }
    return map;
}

std::array<unsigned, 256> fl_cmap = initialColorMap();

unsigned resolve(Fl_Color c) { return (c & 0xFFFFFF00u) ? c : fl_cmap[c]; }

// Truncated toward zero and cut to its low 8 bits, also for the values a
// weight outside 0..1 produces. From 2^31 up a float is a multiple of 256,
// so its low byte is 0.
unsigned lowByteOf(float value)
{
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return unsigned(int32_t(value)) & 0xFFu;
}

int luminance(unsigned rgbValue)
{
    const int r = int(rgbValue >> 24);
    const int g = int((rgbValue >> 16) & 0xFF);
    const int b = int((rgbValue >> 8) & 0xFF);
    return (r * 30 + g * 59 + b * 11) / 100;
}

} // namespace

void Fl::set_color(Fl_Color i, unsigned c)
{
    ADT_ASSERT_TEXT(i < 256, "i<256");
    if (i >= 256)
        return;
    if (fl_cmap[i] != c)
        fl_cmap[i] = c;
}

void Fl::set_color(Fl_Color i, unsigned char r, unsigned char g, unsigned char b)
{
    fl_cmap[i & 0xFFu] = rgb(r, g, b);
}

unsigned Fl::get_color(Fl_Color i) { return i > 255 ? i : fl_cmap[i]; }

void Fl::get_color(Fl_Color i, unsigned char& r, unsigned char& g, unsigned char& b)
{
    const unsigned c = get_color(i);
    r = static_cast<unsigned char>(c >> 24);
    g = static_cast<unsigned char>(c >> 16);
    b = static_cast<unsigned char>(c >> 8);
}

Fl_Color fl_color_average(Fl_Color c1, Fl_Color c2, float weight)
{
    const unsigned rgb1 = resolve(c1);
    const unsigned rgb2 = resolve(c2);
    const float rest = 1.0f - weight;
    unsigned channels[3];
    for (int k = 0; k < 3; ++k) {
        const int shift = 24 - 8 * k;
        const float a = float((rgb1 >> shift) & 0xFF) * weight;
        const float b = float((rgb2 >> shift) & 0xFF) * rest;
        channels[k] = lowByteOf(a + b);
    }
    if (channels[0] == 0 && channels[1] == 0 && channels[2] == 0)
        return FL_BLACK;
    return rgb(channels[0], channels[1], channels[2]);
}

Fl_Color fl_inactive(Fl_Color c) { return fl_color_average(c, FL_BACKGROUND_COLOR, 0.33f); }

Fl_Color fl_contrast(Fl_Color fg, Fl_Color bg)
{
    const int lfg = luminance(resolve(fg));
    const int lbg = luminance(resolve(bg));
    if (lfg - lbg >= 100 || lbg - lfg >= 100)
        return fg;
    return lbg > 127 ? FL_BLACK : FL_WHITE;
}
