// The colours of a push button in each visual state, its caption colours,
// corner radius, alpha, shadow and flags, and the painting of its box for a
// set of state bits. The button computes the bits and draws the caption.
#pragma once

#include <SDL_rect.h>

#include <cstdint>

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class ButtonStyle : public SvgStyle {
public:
    // State bits of drawButtonBox.
    enum StateBits : unsigned short {
        Disabled = 0x01,
        Hover = 0x02,
        Pushed = 0x04,
        Focused = 0x08,
        Flat = 0x10,
        // Nothing is drawn when the chosen colours give nothing to see.
        HideEmpty = 0x20,
    };
    // Bits of flags.
    enum Flags : uint16_t {
        PushedLook = 0x40,
        SvgIcon = 0x80,
        HandCursorOver = 0x100,
        HandCursorPressed = 0x200,
        NeverGreyIcon = 0x400,
        KeepFontColorWhenDown = 0x800,
    };

    // Built from the theme's button section as it is now.
    ButtonStyle();
    ButtonStyle(const ButtonStyle& other) = default;

    static ButtonStyle& defaultStyleRef();
    static adt::SharedPtr<ButtonStyle> defaultStyle();
    const ButtonStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default style's field.
    void setEdgeColor(unsigned value);
    void setHoverColor(unsigned value);
    void setHoverEdgeColor(unsigned value);
    void setPushColor(unsigned value);
    void setPushEdgeColor(unsigned value);
    void setFocusColor(unsigned value);
    void setFocusEdgeColor(unsigned value);
    void setHoverFontColor(unsigned value);
    void setPushedFontColor(unsigned value);
    void setDisabledFontColor(unsigned value);
    void setFocusFontColor(unsigned value);
    // Colors::clNone stores what the default style's getter answers.
    void setDisabledBackColor(unsigned value);
    void setDisabledEdgeColor(unsigned value);

    // The stored colour; else the inactive form of the main (edge) colour;
    // else the default style's main (edge) colour.
    unsigned disabledBackColor() const;
    unsigned disabledEdgeColor() const;

    // The box two pixels right and down in grey lightened by the shadow.
    void drawShadow(const SDL_Rect& r) const;
    void drawButtonBox(const SDL_Rect& r, unsigned short bits) const;

    unsigned edgeColor;
    unsigned hoverColor;
    unsigned hoverEdgeColor;
    unsigned pushColor;
    unsigned pushEdgeColor;
    unsigned focusColor;
    unsigned focusEdgeColor;
    unsigned _disabledBackColor;
    unsigned _disabledEdgeColor;
    unsigned hoverFontColor;
    unsigned pushedFontColor;
    unsigned disabledFontColor;
    unsigned focusFontColor;
    unsigned char alpha = 255;
    int radius = 0;
    // 0 for none, else a per cent of the grey mixed into white.
    int shadow = 0;
    uint16_t flags = 0;
};

// The toolkit's colour average for weights given on a scale other than 0..1:
// the weight is taken as a fraction of the scale and held within 0..1, so
// that no channel wraps round.
unsigned colorAverageOnScale(unsigned c1, unsigned c2, float weight, float scale);

} // namespace gui
