#include "thinclient/gui/widgets/navigator_style.h"

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace gui {

namespace {

bool isSet(unsigned c)
{
    return c != Colors::clNone;
}

unsigned themeOr(unsigned themeValue, unsigned builtIn)
{
    return isSet(themeValue) ? themeValue : builtIn;
}

int notNegative(int v)
{
    return v < 0 ? 0 : v;
}

NavigatorStyle::NavigatorStyleColors themeColors()
{
    return {
        theme::navColor,
        Colors::clNone,
        themeOr(theme::navHoverColor, 0xF0F3FF00u),
        themeOr(theme::navHoverEdgeColor, 0x7F9DB900u),
        themeOr(theme::navPushColor, 0xC1DCFC00u),
        themeOr(theme::navPushEdgeColor, 0x7F9DB900u),
        themeOr(theme::navCheckColor, 0xDBE2EA00u),
        themeOr(theme::navCheckEdgeColor, 0x7DA2CE00u),
        themeOr(theme::navSeparatorColor, 0xA0A0A400u),
    };
}

} // namespace

NavigatorStyle::NavigatorStyle() : NavigatorStyle(themeColors()) {}

NavigatorStyle::NavigatorStyle(const NavigatorStyleColors& colors)
    : SvgStyle(0xFFFFFF00u, 0), paddingLeft(notNegative(theme::navPaddingLeft)),
      paddingRight(notNegative(theme::navPaddingRight)), paddingTop(notNegative(theme::navPaddingTop)),
      paddingBottom(notNegative(theme::navPaddingBottom)), buttonColor(colors.buttonColor),
      buttonEdgeColor(colors.buttonEdgeColor), hoverButtonColor(colors.hoverButtonColor),
      hoverButtonEdgeColor(colors.hoverButtonEdgeColor), pushedButtonColor(colors.pushedButtonColor),
      pushedButtonEdgeColor(colors.pushedButtonEdgeColor), checkedButtonColor(colors.checkedButtonColor),
      checkedButtonEdgeColor(colors.checkedButtonEdgeColor), dividerLineColor(colors.dividerLineColor)
{
}

NavigatorStyle& NavigatorStyle::defaultStyleRef()
{
    return DefaultStyle<NavigatorStyle, true>::defaultStyleRef();
}

adt::SharedPtr<NavigatorStyle> NavigatorStyle::defaultStyle()
{
    return DefaultStyle<NavigatorStyle, true>::defaultStyle();
}

const GenericStyle& NavigatorStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

#define VURO_NAV_SETTER(name, field)                                                                               \
    void NavigatorStyle::name(unsigned value) { field = isSet(value) ? value : defaultStyleRef().field; }
VURO_NAV_SETTER(setButtonColor, buttonColor)
VURO_NAV_SETTER(setButtonEdgeColor, buttonEdgeColor)
VURO_NAV_SETTER(setHoverButtonColor, hoverButtonColor)
VURO_NAV_SETTER(setHoverButtonEdgeColor, hoverButtonEdgeColor)
VURO_NAV_SETTER(setPushedButtonColor, pushedButtonColor)
VURO_NAV_SETTER(setPushedButtonEdgeColor, pushedButtonEdgeColor)
VURO_NAV_SETTER(setCheckedButtonColor, checkedButtonColor)
VURO_NAV_SETTER(setCheckedButtonEdgeColor, checkedButtonEdgeColor)
VURO_NAV_SETTER(setDividerLineColor, dividerLineColor)
#undef VURO_NAV_SETTER

void NavigatorStyle::drawNavigatorBox(const SDL_Rect& r, unsigned char orientation) const
{
    if (!isSet(color))
        return;
    BorderRadius radius{(orientation & 0x01) != 0, borderRadius, borderRadius};
    drawBox(r, radius, color, Colors::clNone, DrawCorners::All, DrawEdges::All, 255, false);
}

void NavigatorStyle::drawNavigatorButtonBox(const SDL_Rect& r, unsigned short state) const
{
    unsigned fill;
    unsigned edge;
    if (state & Disabled) {
        fill = isSet(buttonColor) ? fl_inactive(buttonColor) : Colors::clNone;
        edge = isSet(buttonEdgeColor) ? fl_inactive(buttonEdgeColor) : Colors::clNone;
    } else if (state & Pushed) {
        fill = pushedButtonColor;
        edge = pushedButtonEdgeColor;
    } else if (state & Hovered) {
        fill = hoverButtonColor;
        edge = hoverButtonEdgeColor;
    } else if (state & Checked) {
        fill = checkedButtonColor;
        edge = checkedButtonEdgeColor;
    } else {
        fill = buttonColor;
        edge = buttonEdgeColor;
    }
    if (!isSet(fill) && !isSet(edge))
        return;
    BorderRadius radius{(state & Vertical) != 0, (state & OuterStart) ? borderRadius : buttonRadius,
                        (state & OuterEnd) ? borderRadius : buttonRadius};
    drawBox(r, radius, fill, edge, DrawCorners::All, DrawEdges::All, 255, false);
}

} // namespace gui
