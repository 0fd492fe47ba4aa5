#include "thinclient/gui/widgets/edit_style.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace gui {

namespace {

constexpr unsigned White = 0xFFFFFF00u;
constexpr unsigned ButtonGrey = 0xEDEDED00u;
constexpr unsigned InvalidPink = 0xFFC0CB00u;
// The largest corner the paint layer keeps as a cached image.
constexpr int LargestCachedCorner = 128;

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

adt::SharedPtr<EditNavigatorStyle>& defaultEditNavigatorHolder()
{
    static adt::SharedPtr<EditNavigatorStyle> style;
    return style;
}

} // namespace

EditStyle::EditStyle()
    : GenericStyle(themeOr(theme::editColor, White), 0), marginLeft(notNegative(theme::editMarginLeft)),
      marginRight(notNegative(theme::editMarginRight)), marginTop(notNegative(theme::editMarginTop)),
      marginBottom(notNegative(theme::editMarginBottom)), _disabledColor(theme::editDisabledColor),
      _readOnlyColor(theme::editReadOnlyColor), edgeColor(themeOr(theme::editEdgeColor, 0xCBCBCB00u)),
      hoverEdgeColor(themeOr(theme::editHoverEdgeColor, 0x3399FF00u)),
      focusEdgeColor(themeOr(theme::editFocusEdgeColor, 0x3484C400u)), backTextColor(45),
      disabledEdgeColor(Colors::clNone), markColor(0)
{
}

EditStyle::EditStyle(const EditStyle& other) = default;
EditStyle::~EditStyle() = default;

EditStyle& EditStyle::defaultStyleRef()
{
    return DefaultStyle<EditStyle, true>::defaultStyleRef();
}

adt::SharedPtr<EditStyle> EditStyle::defaultStyle()
{
    return DefaultStyle<EditStyle, true>::defaultStyle();
}

const GenericStyle& EditStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

unsigned EditStyle::disabledColor() const
{
    return isSet(_disabledColor) ? _disabledColor : color;
}

unsigned EditStyle::readOnlyColor() const
{
    return isSet(_readOnlyColor) ? _readOnlyColor : color;
}

void EditStyle::setDisabledColor(unsigned value)
{
    _disabledColor = isSet(value) ? value : defaultStyleRef().disabledColor();
}
void EditStyle::setReadOnlyColor(unsigned value)
{
    _readOnlyColor = isSet(value) ? value : defaultStyleRef().readOnlyColor();
}

#define VURO_EDIT_SETTER(name, field)                                                                              \
    void EditStyle::name(unsigned value) { field = isSet(value) ? value : defaultStyleRef().field; }
VURO_EDIT_SETTER(setEdgeColor, edgeColor)
VURO_EDIT_SETTER(setHoverEdgeColor, hoverEdgeColor)
VURO_EDIT_SETTER(setFocusEdgeColor, focusEdgeColor)
VURO_EDIT_SETTER(setBackTextColor, backTextColor)
VURO_EDIT_SETTER(setDisabledEdgeColor, disabledEdgeColor)
VURO_EDIT_SETTER(setMarkColor, markColor)
#undef VURO_EDIT_SETTER

void EditStyle::drawBox(const SDL_Rect& r, uint16_t state) const
{
    unsigned fill;
    if (state & Disabled)
        fill = disabledColor();
    else if (state & ReadOnly)
        fill = readOnlyColor();
    else if (state & Invalid)
        fill = InvalidPink;
    else
        fill = color;

    unsigned edge;
    if (state & NoEdge)
        edge = Colors::clNone;
    else if (state & Focused)
        edge = focusEdgeColor;
    else if (state & Hovered)
        edge = hoverEdgeColor;
    else if (state & Disabled)
        edge = isSet(disabledEdgeColor) ? disabledEdgeColor : edgeColor;
    else
        edge = edgeColor;

    BorderRadius radius;
    if (!(state & SquareCorners))
        radius = BorderRadius{false, borderRadius, borderRadius};
    gui::drawBox(r, radius, fill, edge, (state & LeftCornersOnly) ? DrawCorners::Left : DrawCorners::All,
                 DrawEdges::All, 255, false);
}

adt::SharedPtr<EditNavigatorStyle> EditStyle::navigatorStyle() const
{
    if (_navigatorStyle)
        return _navigatorStyle;
    if (this == &defaultStyleRef())
        return EditNavigatorStyle::defaultStyle();
    adt::SharedPtr<EditNavigatorStyle> fitted(new EditNavigatorStyle(EditNavigatorStyle::defaultStyleRef()));
    fitted->setButtonEdgeColor(edgeColor);
    fitted->setHoverButtonEdgeColor(hoverEdgeColor);
    fitted->setPushedButtonEdgeColor(focusEdgeColor);
    fitted->setDisabledEdgeColor(disabledEdgeColor);
    if (borderRadius >= 0) {
        fitted->borderRadius = borderRadius;
        fitted->buttonRadius = borderRadius;
    } else {
        const NavigatorStyle& nav = NavigatorStyle::defaultStyleRef();
        fitted->borderRadius = nav.borderRadius;
        fitted->buttonRadius = nav.buttonRadius;
    }
    _navigatorStyle = fitted;
    return fitted;
}

EditNavigatorStyle::EditNavigatorStyle() : disabledColor(Colors::clNone), disabledEdgeColor(Colors::clNone)
{
    const EditStyle& edit = EditStyle::defaultStyleRef();
    color = ButtonGrey;
    buttonColor = ButtonGrey;
    buttonEdgeColor = edit.edgeColor;
    hoverButtonEdgeColor = edit.hoverEdgeColor;
    pushedButtonEdgeColor = edit.focusEdgeColor;
    if (edit.borderRadius >= 0) {
        borderRadius = edit.borderRadius;
        buttonRadius = edit.borderRadius;
    } else {
        const NavigatorStyle& nav = NavigatorStyle::defaultStyleRef();
        borderRadius = nav.borderRadius;
        buttonRadius = nav.buttonRadius;
    }
}

EditNavigatorStyle& EditNavigatorStyle::defaultStyleRef()
{
    return *defaultStyle();
}

adt::SharedPtr<EditNavigatorStyle> EditNavigatorStyle::defaultStyle()
{
    adt::SharedPtr<EditNavigatorStyle>& held = defaultEditNavigatorHolder();
    if (!held)
        held = adt::SharedPtr<EditNavigatorStyle>(new EditNavigatorStyle());
    return held;
}

const GenericStyle& EditNavigatorStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void EditNavigatorStyle::setDisabledColor(unsigned value)
{
    disabledColor = isSet(value) ? value : defaultStyleRef().disabledColor;
}

void EditNavigatorStyle::setDisabledEdgeColor(unsigned value)
{
    disabledEdgeColor = isSet(value) ? value : defaultStyleRef().disabledEdgeColor;
}

void EditNavigatorStyle::drawNavigatorButtonBox(const SDL_Rect& r, unsigned short state) const
{
    unsigned fill;
    unsigned edge;
    if (state & Disabled) {
        fill = isSet(disabledColor) ? disabledColor
                                    : (isSet(buttonColor) ? fl_inactive(buttonColor) : Colors::clNone);
        edge = isSet(disabledEdgeColor) ? disabledEdgeColor
                                        : (isSet(buttonEdgeColor) ? fl_inactive(buttonEdgeColor) : Colors::clNone);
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
    if (state & EditFocused)
        edge = pushedButtonEdgeColor;
    else if (state & EditHovered)
        edge = hoverButtonEdgeColor;
    if (!isSet(fill) && !isSet(edge))
        return;
    const int radius = ((state & InnerButton) && !(state & LastButton)) ? 0 : borderRadius;
    if (state & (SpinUp | SpinDown)) {
        drawEditNavigatorButton(r, radius, fill, edge, (state & SpinUp) != 0);
        return;
    }
    BorderRadius corners{(state & Vertical) != 0, 0, radius};
    drawBox(r, corners, fill, edge, DrawCorners::All,
            (editNavigatorFlags & noLeftEdge) ? DrawEdges::NoLeft : DrawEdges::All, 255, false);
}

void drawEditNavigatorButton(const SDL_Rect& rect, int radius, unsigned fill, unsigned edge, bool upper)
{
    if (!isSet(fill) && !isSet(edge))
        return;
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    const int x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    const int r = std::min(radius, h);
    const int right = x + w;
    const int bottom = y + h;
    if (r == 0) {
        if (isSet(fill)) {
            fl_color(fill);
            paint::draw->fillRect(rect);
        }
        if (isSet(edge)) {
            fl_color(edge);
            const SDL_Point up[] = {{x, bottom}, {x, y}, {x, y}, {right, y}, {right, y}, {right, bottom}};
            const SDL_Point down[] = {{x, y}, {x, bottom}, {x, bottom}, {right, bottom}, {right, bottom}, {right, y}};
            paint::draw->lines(upper ? up : down, 6);
        }
        return;
    }
    const bool cached = r <= LargestCachedCorner;
    if (isSet(fill)) {
        fl_color(fill);
        paint::draw->fillRect(SDL_Rect{x, y, w - r, h});
        paint::draw->fillRect(upper ? SDL_Rect{right - r, y + r, r, h - r} : SDL_Rect{right - r, y, r, h - r});
    }
    const int cornerX = right - 2 * r;
    const int cornerY = upper ? y : bottom - 2 * r;
    if (cached) {
        draw_round_box_corners(cornerX, cornerY, 2 * r, upper ? TopRight : BottomRight, fill, edge, 255);
    } else if (isSet(fill)) {
        fl_color(fill);
        paint::draw->arc(cornerX, cornerY, 2 * r, 2 * r, upper ? 0 : 270, 90, true);
    }
    if (isSet(edge)) {
        fl_color(edge);
        const SDL_Point up[] = {{x, bottom}, {x, y}, {x, y}, {right - r, y}, {right, y + r}, {right, bottom}};
        const SDL_Point down[] = {{x, y}, {x, bottom}, {x, bottom}, {right - r, bottom}, {right, y}, {right, bottom - r}};
        paint::draw->lines(upper ? up : down, 6);
        if (!cached)
            paint::draw->arc(cornerX, cornerY, 2 * r, 2 * r, upper ? 0 : 270, 90, false);
    }
}

void resetEditNavigatorStyleForTests()
{
    defaultEditNavigatorHolder() = nullptr;
}

} // namespace gui
