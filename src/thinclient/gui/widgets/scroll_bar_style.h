// The look and metrics of the scroll bars of every scrollable widget: bar
// width, navigation buttons, slider colours per state, insets, rounding,
// alphas and the lines of one wheel step. The main colour is the track's.
// The scrollable widget lays the bar out and draws it from these fields.
#pragma once

#include <cstdint>

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class ScrollBarStyle : public GenericStyle {
public:
    // Built from the theme values as they are now.
    ScrollBarStyle();
    ScrollBarStyle(const ScrollBarStyle& other) = default;

    static ScrollBarStyle& defaultStyleRef();
    static adt::SharedPtr<ScrollBarStyle> defaultStyle();
    const ScrollBarStyle& getDefaultStyleRef() const override;

    // Colors::clNone copies the default style's field.
    void setNavButtonColor(unsigned value);
    void setNavButtonHoverColor(unsigned value);
    void setSliderColor(unsigned value);
    void setSliderHoverColor(unsigned value);
    void setSliderColorWhenScrollHovered(unsigned value);

    int scrollerWidth() const { return width; }
    // The thickness of a bar in the thin mode.
    int scrollThinSize() const { return width < 8 ? width : 8; }

    int32_t sliderRound;
    // 0 or less: the buttons fit the bar.
    int32_t buttonWidth;
    int32_t width;
    int32_t triangleWidth;
    int32_t lineCountScrolledByMouseWheel;
    int32_t sliderPaddingHorz = 2;
    int32_t sliderPaddingVert = 2;
    int32_t sliderGap = 2;
    int32_t navButtonPaddingVert = 2;
    int32_t navButtonPaddingHorz = 2;
    unsigned navButtonColor;
    unsigned navButtonHoverColor = 0xDADADA00u;
    unsigned sliderColor;
    unsigned sliderHoverColor = 0xA6A6A600u;
    // The slider while the mouse is over the bar but not over the slider.
    unsigned sliderColorWhenScrollHovered = 0xC0C0C000u;
    uint8_t trackAlpha = 255;
    uint8_t navButtonAlpha = 255;
    uint8_t sliderAlpha = 255;
    // 2 or more hides the two navigation buttons.
    uint8_t navButtonsMode = 1;
    // 1 always visible; 2 the thin bar (at most 8 pixels, no buttons).
    uint8_t visibilityMode;
};

} // namespace gui
