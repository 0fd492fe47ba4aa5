#include "thinclient/gui/widgets/scroll_bar_style.h"

#include "thinclient/gui/gui_colors.h"

namespace gui {

namespace {

constexpr unsigned TrackGrey = 0xF0F0F000u;

unsigned themeOr(unsigned themeValue, unsigned builtIn)
{
    return themeValue != Colors::clNone ? themeValue : builtIn;
}

} // namespace

// The track takes the splitter colour, so that bars match the splitters
// beside them.
ScrollBarStyle::ScrollBarStyle()
    : GenericStyle(themeOr(theme::splitterColor, TrackGrey), 0), sliderRound(theme::scrollSliderRound),
      buttonWidth(theme::scrollButtonWidth), width(theme::scrollWidth != 0 ? theme::scrollWidth : 18),
      triangleWidth(theme::scrollTriangleWidth),
      lineCountScrolledByMouseWheel(theme::scrollLineCountScrolledByMouseWheel),
      navButtonColor(themeOr(theme::scrollButtonColor, TrackGrey)),
      sliderColor(themeOr(theme::scrollSliderColor, 0xCDCDCD00u)),
      visibilityMode(theme::scrollAlwaysVisible != 0 ? 1 : 0)
{
}

ScrollBarStyle& ScrollBarStyle::defaultStyleRef()
{
    return DefaultStyle<ScrollBarStyle, true>::defaultStyleRef();
}

adt::SharedPtr<ScrollBarStyle> ScrollBarStyle::defaultStyle()
{
    return DefaultStyle<ScrollBarStyle, true>::defaultStyle();
}

const ScrollBarStyle& ScrollBarStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void ScrollBarStyle::setNavButtonColor(unsigned value)
{
    navButtonColor = value != Colors::clNone ? value : defaultStyleRef().navButtonColor;
}
void ScrollBarStyle::setNavButtonHoverColor(unsigned value)
{
    navButtonHoverColor = value != Colors::clNone ? value : defaultStyleRef().navButtonHoverColor;
}
void ScrollBarStyle::setSliderColor(unsigned value)
{
    sliderColor = value != Colors::clNone ? value : defaultStyleRef().sliderColor;
}
void ScrollBarStyle::setSliderHoverColor(unsigned value)
{
    sliderHoverColor = value != Colors::clNone ? value : defaultStyleRef().sliderHoverColor;
}
void ScrollBarStyle::setSliderColorWhenScrollHovered(unsigned value)
{
    sliderColorWhenScrollHovered = value != Colors::clNone ? value : defaultStyleRef().sliderColorWhenScrollHovered;
}

} // namespace gui
