#include "thinclient/core/paint_services.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<PaintServices> paintLayer;

} // namespace

unsigned PaintServices::byteDelphi2fltk(unsigned color)
{
    if (color == gui::DELPHI_UNSET_COLOR)
        return gui::UNSET_COLOR;
    if (color > 0xFFFFFFu)
        return 0;
    const unsigned r = color & 0xFFu;
    const unsigned g = (color >> 8) & 0xFFu;
    const unsigned b = (color >> 16) & 0xFFu;
    return (r << 24) | (g << 16) | (b << 8);
}

unsigned PaintServices::byteFltk2delphi(unsigned color)
{
    if (color == gui::UNSET_COLOR)
        return gui::DELPHI_UNSET_COLOR;
    // Below 256 a toolkit colour is an index into its colour map, which only
    // the paint layer knows.
    if (color < 256)
        return 0;
    const unsigned r = color >> 24;
    const unsigned g = (color >> 16) & 0xFFu;
    const unsigned b = (color >> 8) & 0xFFu;
    return r | (g << 8) | (b << 16);
}

const PaintServices* installPaintServices(const PaintServices* services)
{
    return paintLayer.install(services);
}

} // namespace core

namespace gui {

unsigned delphi2fltk_color(unsigned color) { return core::paintLayer.get().delphi2fltk(color); }

unsigned fltk2delphi_color(unsigned color) { return core::paintLayer.get().fltk2delphi(color); }

} // namespace gui
