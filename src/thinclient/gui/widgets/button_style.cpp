#include "thinclient/gui/widgets/button_style.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace gui {

namespace {

constexpr unsigned White = 0xFFFFFF00u;
constexpr unsigned EdgeGrey = 0xC7CCD000u;
// The outline of a box that has no fill colour.
constexpr unsigned EmptyBoxEdge = 50;

bool isSet(unsigned c)
{
    return c != Colors::clNone;
}

unsigned themeOr(unsigned themeValue, unsigned builtIn)
{
    return isSet(themeValue) ? themeValue : builtIn;
}

unsigned orDefault(unsigned value, unsigned defaultValue)
{
    return isSet(value) ? value : defaultValue;
}

} // namespace

unsigned colorAverageOnScale(unsigned c1, unsigned c2, float weight, float scale)
{
    return fl_color_average(c1, c2, std::clamp(weight / scale, 0.0f, 1.0f));
}

ButtonStyle::ButtonStyle()
    : SvgStyle(themeOr(theme::buttonColor, White), 0), edgeColor(EdgeGrey),
      hoverColor(themeOr(theme::buttonHoverColor, 0xE1E8FF00u)),
      hoverEdgeColor(themeOr(theme::buttonHoverEdgeColor, 0x42A5F500u)),
      pushColor(themeOr(theme::buttonPushColor, 0xC1DCFC00u)),
      pushEdgeColor(themeOr(theme::buttonPushEdgeColor, 0x3484C400u)),
      focusColor(themeOr(theme::buttonFocusColor, White)),
      focusEdgeColor(themeOr(theme::buttonFocusEdgeColor, pushEdgeColor)),
      // The theme's own main colour: unset unless the theme gives one, so
      // that a disabled button shows the inactive form of its main colour.
      _disabledBackColor(theme::buttonColor), _disabledEdgeColor(EdgeGrey), hoverFontColor(Colors::clNone),
      pushedFontColor(Colors::clNone), disabledFontColor(0x80808000u), focusFontColor(Colors::clNone)
{
}

ButtonStyle& ButtonStyle::defaultStyleRef()
{
    return DefaultStyle<ButtonStyle, true>::defaultStyleRef();
}

adt::SharedPtr<ButtonStyle> ButtonStyle::defaultStyle()
{
    return DefaultStyle<ButtonStyle, true>::defaultStyle();
}

const ButtonStyle& ButtonStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void ButtonStyle::setEdgeColor(unsigned value)
{
    edgeColor = orDefault(value, defaultStyleRef().edgeColor);
}
void ButtonStyle::setHoverColor(unsigned value)
{
    hoverColor = orDefault(value, defaultStyleRef().hoverColor);
}
void ButtonStyle::setHoverEdgeColor(unsigned value)
{
    hoverEdgeColor = orDefault(value, defaultStyleRef().hoverEdgeColor);
}
void ButtonStyle::setPushColor(unsigned value)
{
    pushColor = orDefault(value, defaultStyleRef().pushColor);
}
void ButtonStyle::setPushEdgeColor(unsigned value)
{
    pushEdgeColor = orDefault(value, defaultStyleRef().pushEdgeColor);
}
void ButtonStyle::setFocusColor(unsigned value)
{
    focusColor = orDefault(value, defaultStyleRef().focusColor);
}
void ButtonStyle::setFocusEdgeColor(unsigned value)
{
    focusEdgeColor = orDefault(value, defaultStyleRef().focusEdgeColor);
}
void ButtonStyle::setHoverFontColor(unsigned value)
{
    hoverFontColor = orDefault(value, defaultStyleRef().hoverFontColor);
}
void ButtonStyle::setPushedFontColor(unsigned value)
{
    pushedFontColor = orDefault(value, defaultStyleRef().pushedFontColor);
}
void ButtonStyle::setDisabledFontColor(unsigned value)
{
    disabledFontColor = orDefault(value, defaultStyleRef().disabledFontColor);
}
void ButtonStyle::setFocusFontColor(unsigned value)
{
    focusFontColor = orDefault(value, defaultStyleRef().focusFontColor);
}
void ButtonStyle::setDisabledBackColor(unsigned value)
{
    _disabledBackColor = isSet(value) ? value : defaultStyleRef().disabledBackColor();
}
void ButtonStyle::setDisabledEdgeColor(unsigned value)
{
    _disabledEdgeColor = isSet(value) ? value : defaultStyleRef().disabledEdgeColor();
}

unsigned ButtonStyle::disabledBackColor() const
{
    if (isSet(_disabledBackColor))
        return _disabledBackColor;
    if (isSet(color))
        return fl_inactive(color);
    return defaultStyleRef().color;
}

unsigned ButtonStyle::disabledEdgeColor() const
{
    if (isSet(_disabledEdgeColor))
        return _disabledEdgeColor;
    if (isSet(edgeColor))
        return fl_inactive(edgeColor);
    return defaultStyleRef().edgeColor;
}

void ButtonStyle::drawShadow(const SDL_Rect& r) const
{
    const unsigned c = colorAverageOnScale(0x80808000u, White, shadow * 255 / 100.0f, 255.0f);
    drawBox(SDL_Rect{r.x + 2, r.y + 2, r.w, r.h}, BorderRadius{false, radius, radius}, c, c, DrawCorners::All,
            DrawEdges::All, 255, false);
}

void ButtonStyle::drawButtonBox(const SDL_Rect& r, unsigned short bits) const
{
    const bool disabled = bits & Disabled;
    const bool flat = bits & Flat;
    const bool hideEmpty = bits & HideEmpty;
    const unsigned emptyEdge = disabled ? fl_inactive(EmptyBoxEdge) : EmptyBoxEdge;
    unsigned fill;
    unsigned edge;
    bool flatRule = false;
    if (bits & Pushed) {
        fill = (flags & PushedLook) ? colorAverageOnScale(FL_BACKGROUND_COLOR, FL_DARK3, 50, 100) : pushColor;
        edge = pushEdgeColor;
    } else if (bits & Hover) {
        fill = hoverColor;
        edge = hoverEdgeColor;
    } else if (bits & Focused) {
        fill = focusColor;
        edge = focusEdgeColor;
        flatRule = flat;
    } else if (disabled) {
        fill = disabledBackColor();
        edge = flat ? Colors::clNone : disabledEdgeColor();
    } else {
        fill = color;
        edge = edgeColor;
        flatRule = flat;
    }
    if (flatRule) {
        if (isSet(fill)) {
            edge = Colors::clNone;
        } else {
            if (hideEmpty)
                return;
            edge = emptyEdge;
        }
    }
    if (!isSet(fill)) {
        if (!isSet(edge) && hideEmpty)
            return;
        edge = emptyEdge;
    }
    if (shadow != 0)
        drawShadow(r);
    drawBox(r, BorderRadius{false, radius, radius}, fill, edge, DrawCorners::All, DrawEdges::All, alpha, false);
}

} // namespace gui
