#include "thinclient/gui/widgets/radio_button_style.h"

#include <algorithm>
#include <cmath>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_draw_helpers.h"

namespace gui {

namespace {

bool isSet(unsigned c)
{
    return c != Colors::clNone;
}

unsigned orDefault(unsigned value, unsigned defaultValue)
{
    return isSet(value) ? value : defaultValue;
}

void selectFont(int font, int size)
{
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    fl_font(font, size);
}

} // namespace

RadioButtonStyle::RadioButtonStyle()
    : GenericStyle(Colors::clNone, 0), boxColor(0xFFFFFF00u), edgeColor(0x7F7F7F00u),
      markColor(FL_SELECTION_COLOR), hoverEdgeColor(FL_SELECTION_COLOR), pushEdgeColor(FL_SELECTION_COLOR),
      focusRectColor(0), focusEdgeColor(Colors::clNone)
{
}

RadioButtonStyle& RadioButtonStyle::defaultStyleRef()
{
    return DefaultStyle<RadioButtonStyle, true>::defaultStyleRef();
}

adt::SharedPtr<RadioButtonStyle> RadioButtonStyle::defaultStyle()
{
    return DefaultStyle<RadioButtonStyle, true>::defaultStyle();
}

const RadioButtonStyle& RadioButtonStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void RadioButtonStyle::setBoxColor(unsigned value)
{
    boxColor = orDefault(value, RadioButtonStyle::defaultStyleRef().boxColor);
}
void RadioButtonStyle::setEdgeColor(unsigned value)
{
    edgeColor = orDefault(value, RadioButtonStyle::defaultStyleRef().edgeColor);
}
void RadioButtonStyle::setMarkColor(unsigned value)
{
    markColor = orDefault(value, RadioButtonStyle::defaultStyleRef().markColor);
}
void RadioButtonStyle::setHoverEdgeColor(unsigned value)
{
    hoverEdgeColor = orDefault(value, RadioButtonStyle::defaultStyleRef().hoverEdgeColor);
}
void RadioButtonStyle::setPushEdgeColor(unsigned value)
{
    pushEdgeColor = orDefault(value, RadioButtonStyle::defaultStyleRef().pushEdgeColor);
}
void RadioButtonStyle::setFocusEdgeColor(unsigned value)
{
    focusEdgeColor = orDefault(value, RadioButtonStyle::defaultStyleRef().focusEdgeColor);
}

int RadioButtonStyle::calcWidth(const char* label) const
{
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    return int(std::lround(fl_width(label ? label : "") + 2 + 5 + boxSize + 2));
}

int RadioButtonStyle::calcHeight(int h) const
{
    selectFont(font, fontSize);
    return std::max(h, fl_height() + 2);
}

void RadioButtonStyle::measure(int w, int h, const char* label, unsigned char bits, Metrics& m) const
{
    selectFont(font, fontSize);
    int tw = 0;
    int th = 0;
    fl_measure(label ? label : "", tw, th);
    const int s = boxSize;
    const int n = std::min(w, tw + s + 9);
    const int c = (bits & Centred) ? (w - n) / 2 : 0;
    if (bits & BoxOnRight) {
        m.boxX = n + c - s - 1;
        m.textX = n + c - s - tw - 6;
    } else {
        m.boxX = c + 1;
        m.textX = s + c + 6;
    }
    m.textW = tw;
    m.textH = th;
    m.boxY = (h - s) / 2 - 1;
    m.textY = (h - th) / 2 - 1;
}

bool RadioButtonStyle::checkHit(int px, int py, const Metrics& m, int x, int y, int w, int h) const
{
    const int left = std::max(x, std::min(m.textX, m.boxX));
    const int right = std::min(x + w, std::max(m.textX + m.textW, m.boxX + boxSize));
    const int top = std::max(y, std::min(m.textY, m.boxY));
    const int bottom = std::min(y + h, std::max(m.textY + m.textH, m.boxY + boxSize));
    return left <= px && px < right && top <= py && py < bottom;
}

void RadioButtonStyle::draw(const Metrics& m, int x, int y, int w, int h, const char* label,
                            unsigned char bits) const
{
    if (isSet(color)) {
        set_full_color(color, 255);
        paint::draw->fillRect(SDL_Rect{x, y, w, h});
    }
    drawBox(x + m.boxX, y + m.boxY, bits);
    selectFont(font, fontSize);
    fl_color((bits & Active) ? fontColor : fl_inactive(fontColor));
    draw_text(label ? label : "", x + m.textX, y + m.textY, m.textW, m.textH, 21, false, x, y, w, h);
    if ((bits & Focused) && drawFocusRect && label && *label)
        drawFocus(x + m.textX - 1, y + m.textY, m.textW + 2, m.textH, focusRectColor);
}

void RadioButtonStyle::boxColors(unsigned char bits, unsigned& fill, unsigned& edge) const
{
    const unsigned base = isSet(boxColor) ? boxColor : isSet(color) ? color : _upperColor;
    if (bits & Pushed) {
        fill = fl_color_average(base, _lowerColor, 0.75f);
        edge = pushEdgeColor;
    } else if (bits & Hover) {
        fill = fl_color_average(_upperColor, base, 0.4f);
        edge = hoverEdgeColor;
    } else {
        fill = base;
        edge = (bits & Focused) && isSet(focusEdgeColor) ? focusEdgeColor : edgeColor;
    }
}

void RadioButtonStyle::drawBox(int x, int y, unsigned char bits) const
{
    unsigned fill, edge;
    boxColors(bits, fill, edge);
    draw_radio_button_icon(x, y, boxSize, bits & Checked, bits & Active, fill, markColor, edge);
}

CheckboxStyle::CheckboxStyle() : nullColor(markColor), radius(theme::checkBoxRound ? 3 : 0)
{
    setBoxColor(theme::checkBoxColor);
    setMarkColor(theme::checkFlagColor);
    setEdgeColor(theme::checkEdgeColor);
}

CheckboxStyle& CheckboxStyle::defaultStyleRef()
{
    return DefaultStyle<CheckboxStyle, true>::defaultStyleRef();
}

adt::SharedPtr<CheckboxStyle> CheckboxStyle::defaultStyle()
{
    return DefaultStyle<CheckboxStyle, true>::defaultStyle();
}

const CheckboxStyle& CheckboxStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void CheckboxStyle::setNullColor(unsigned value)
{
    nullColor = orDefault(value, defaultStyleRef().nullColor);
}

void CheckboxStyle::drawBox(int x, int y, unsigned char bits) const
{
    unsigned fill, edge;
    boxColors(bits, fill, edge);
    const int state = (bits & Checked) ? CheckBoxChecked : (bits & Undefined) ? CheckBoxUndefined : CheckBoxUnchecked;
    draw_check_box_icon(x, y, boxSize, state, bits & Active, fill, markColor, nullColor, edge, radius);
}

void CheckboxStyle::drawCheckBox(int x, int y, CheckBoxState state, bool active, bool hover, bool pushed) const
{
    unsigned char bits = 0;
    if (active)
        bits |= Active;
    if (hover)
        bits |= Hover;
    if (pushed)
        bits |= Pushed;
    if (state == CheckBoxChecked)
        bits |= Checked;
    else if (state == CheckBoxUndefined)
        bits |= Undefined;
    drawBox(x, y, bits);
}

} // namespace gui
