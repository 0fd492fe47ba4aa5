// The look of button strips (navigator bars, the record navigator, the
// buttons at the right end of edit controls): the strip's background and
// corner radius, each button's fill and edge per state, the divider line,
// paddings and spacing. The strip widget lays out and draws the captions and
// icons; this style paints only the strip's background and one button's box.
#pragma once

#include <SDL_rect.h>

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class NavigatorStyle : public SvgStyle {
public:
    // State bits of drawNavigatorButtonBox.
    enum NavigatorButtonState : unsigned short {
        Disabled = 0x0001,
        Hovered = 0x0002,
        Pushed = 0x0004,
        Checked = 0x0008,
        // The left (upper) side is the strip's outer end: borderRadius there.
        OuterStart = 0x0010,
        // The right (lower) side is the strip's outer end.
        OuterEnd = 0x0020,
        Vertical = 0x0040,
    };

    // The nine button colours in field order.
    struct NavigatorStyleColors {
        unsigned buttonColor;
        unsigned buttonEdgeColor;
        unsigned hoverButtonColor;
        unsigned hoverButtonEdgeColor;
        unsigned pushedButtonColor;
        unsigned pushedButtonEdgeColor;
        unsigned checkedButtonColor;
        unsigned checkedButtonEdgeColor;
        unsigned dividerLineColor;
    };

    // Built from the theme's navigator values as they are now.
    NavigatorStyle();
    // The colours from the record; paddings still from the theme.
    explicit NavigatorStyle(const NavigatorStyleColors& colors);
    NavigatorStyle(const NavigatorStyle& other) = default;

    static NavigatorStyle& defaultStyleRef();
    static adt::SharedPtr<NavigatorStyle> defaultStyle();
    const GenericStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default navigator style's field.
    void setButtonColor(unsigned value);
    void setButtonEdgeColor(unsigned value);
    void setHoverButtonColor(unsigned value);
    void setHoverButtonEdgeColor(unsigned value);
    void setPushedButtonColor(unsigned value);
    void setPushedButtonEdgeColor(unsigned value);
    void setCheckedButtonColor(unsigned value);
    void setCheckedButtonEdgeColor(unsigned value);
    void setDividerLineColor(unsigned value);

    // The strip's background; bit 0x01 of orientation makes it vertical.
    void drawNavigatorBox(const SDL_Rect& r, unsigned char orientation) const;
    virtual void drawNavigatorButtonBox(const SDL_Rect& r, unsigned short state) const;

    int paddingLeft;
    int paddingRight;
    int paddingTop;
    int paddingBottom;
    unsigned buttonColor;
    unsigned buttonEdgeColor;
    unsigned hoverButtonColor;
    unsigned hoverButtonEdgeColor;
    unsigned pushedButtonColor;
    unsigned pushedButtonEdgeColor;
    unsigned checkedButtonColor;
    unsigned checkedButtonEdgeColor;
    unsigned dividerLineColor;
    int borderRadius = 0;
    int buttonRadius = 0;
    // Gap between neighbouring buttons, doubled after a divider.
    int buttonSpacing = 0;
    // Checked captions in bold; the strip measures all captions in bold so
    // that widths do not jump.
    bool boldChecked = false;
};

} // namespace gui
