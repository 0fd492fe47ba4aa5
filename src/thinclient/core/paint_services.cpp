#include "thinclient/core/paint_services.h"

#include <atomic>

namespace gui {

namespace {

unsigned builtinDelphi2fltk(unsigned color)
{
    if (color == DELPHI_UNSET_COLOR)
        return UNSET_COLOR;
    if (color > 0xFFFFFFu)
        return 0;
    const unsigned r = color & 0xFFu;
    const unsigned g = (color >> 8) & 0xFFu;
    const unsigned b = (color >> 16) & 0xFFu;
    return (r << 24) | (g << 16) | (b << 8);
}

unsigned builtinFltk2delphi(unsigned color)
{
    if (color == UNSET_COLOR)
        return DELPHI_UNSET_COLOR;
    // Below 256 a toolkit colour is an index into its colour map, which only
    // the paint layer knows.
    if (color < 256)
        return 0;
    const unsigned r = color >> 24;
    const unsigned g = (color >> 16) & 0xFFu;
    const unsigned b = (color >> 8) & 0xFFu;
    return r | (g << 8) | (b << 16);
}

const ColorConversions builtin{builtinDelphi2fltk, builtinFltk2delphi};
std::atomic<const ColorConversions*> installed{&builtin};

} // namespace

const ColorConversions& builtinColorConversions() { return builtin; }

const ColorConversions* setColorConversions(const ColorConversions* conversions)
{
    return installed.exchange(conversions ? conversions : &builtin);
}

unsigned delphi2fltk_color(unsigned color) { return installed.load()->delphi2fltk(color); }

unsigned fltk2delphi_color(unsigned color) { return installed.load()->fltk2delphi(color); }

} // namespace gui
