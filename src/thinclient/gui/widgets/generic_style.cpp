#include "thinclient/gui/widgets/generic_style.h"

#include <vector>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"

namespace gui {

unsigned GenericStyle::_lowerColor = 0x00000000u;
unsigned GenericStyle::_upperColor = 0xFFFFFF00u;

GenericStyle::GenericStyle(unsigned color, unsigned fontColor)
    : color(color), fontSize(FL_NORMAL_SIZE), fontColor(fontColor)
{
}

GenericStyle::GenericStyle(const GenericStyle& other)
    : adt::RcObject(other), color(other.color), font(other.font), fontSize(other.fontSize),
      fontColor(other.fontColor), isCopy(true)
{
}

GenericStyle::~GenericStyle() = default;

void GenericStyle::setColor(unsigned value)
{
    color = value == Colors::clNone ? getDefaultStyleRef().color : value;
}

void GenericStyle::setFontColor(unsigned value)
{
    fontColor = value == Colors::clNone ? getDefaultStyleRef().fontColor : value;
}

void GenericStyle::setFontSize(int value)
{
    fontSize = value < 0 ? FL_NORMAL_SIZE : value;
}

void GenericStyle::drawFocus(int x, int y, int w, int h, unsigned color)
{
    if (color == Colors::clNone)
        return;
    std::vector<int> dots;
    // The counter runs on around the corners, so the dots alternate along
    // the whole perimeter.
    int counter = 1;
    auto step = [&](int px, int py) {
        if (counter & 1)
            dots.insert(dots.end(), {px, py});
        ++counter;
    };
    if (w > 0)
        for (int k = 0; k < w; ++k)
            step(x + k, y);
    if (h > 0)
        for (int k = 0; k < h; ++k)
            step(x + w, y + k);
    if (w > 0 && h > 0)
        for (int k = 0; k < w; ++k)
            step(x + w - k, y + h);
    if (h > 0)
        for (int k = 0; k < h; ++k)
            step(x, y + h - k);
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    fl_color(color);
    paint::draw->primitive(paint::Points, dots.empty() ? nullptr : dots.data(), int(dots.size() / 2), 0, 0);
}

SvgStyle::SvgStyle(unsigned color, unsigned fontColor)
    : GenericStyle(color, fontColor), svgColors{Colors::clNone, Colors::clNone, Colors::clNone, Colors::clNone}
{
}

} // namespace gui
