// Layout and drawing of radio buttons (a circle with a dot and a label) and,
// in the derived class, check boxes (a square with a check mark or the mark
// of the undefined state) with the same layout and label drawing.
#pragma once

#include "thinclient/gui/widgets/generic_style.h"

// The value of a tri-state check box.
enum CheckBoxState : int {
    CheckBoxUnchecked = 0,
    CheckBoxChecked = 1,
    CheckBoxUndefined = 2,
};

namespace gui {

class RadioButtonStyle : public GenericStyle {
public:
    // Check state bits of measure, draw and drawBox.
    enum Bits : unsigned char {
        Active = 0x01,
        Hover = 0x02,
        Pushed = 0x04,
        Focused = 0x08,
        Checked = 0x10,
        BoxOnRight = 0x20,
        Centred = 0x40,
        Undefined = 0x80,
    };

    // Offsets from the widget's position; filled by measure, read by draw.
    struct Metrics {
        int boxX = 0;
        int boxY = 0;
        int textX = 0;
        int textY = 0;
        int textW = 0;
        int textH = 0;
    };

    RadioButtonStyle();
    RadioButtonStyle(const RadioButtonStyle& other) = default;

    static RadioButtonStyle& defaultStyleRef();
    static adt::SharedPtr<RadioButtonStyle> defaultStyle();
    const RadioButtonStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default radio button style's field, also on
    // a check box style.
    void setBoxColor(unsigned value);
    void setEdgeColor(unsigned value);
    void setMarkColor(unsigned value);
    void setHoverEdgeColor(unsigned value);
    void setPushEdgeColor(unsigned value);
    void setFocusEdgeColor(unsigned value);

    // The label's width in the current font plus the box and its gaps.
    int calcWidth(const char* label) const;
    // h, or the style font's height plus 2 when that is larger.
    int calcHeight(int h) const;
    void measure(int w, int h, const char* label, unsigned char bits, Metrics& m) const;
    // Whether (px, py) lies on the box or the label, within the widget.
    bool checkHit(int px, int py, const Metrics& m, int x, int y, int w, int h) const;
    void draw(const Metrics& m, int x, int y, int w, int h, const char* label, unsigned char bits) const;
    virtual void drawBox(int x, int y, unsigned char bits) const;

    unsigned boxColor;
    unsigned edgeColor;
    unsigned markColor;
    unsigned hoverEdgeColor;
    unsigned pushEdgeColor;
    unsigned focusRectColor;
    unsigned focusEdgeColor;
    bool drawFocusRect = true;
    int boxSize = 13;

protected:
    // The fill and edge of the box for the state bits.
    void boxColors(unsigned char bits, unsigned& fill, unsigned& edge) const;
};

class CheckboxStyle : public RadioButtonStyle {
public:
    // The radio defaults overlaid with the theme's checkbox section.
    CheckboxStyle();
    CheckboxStyle(const CheckboxStyle& other) = default;

    static CheckboxStyle& defaultStyleRef();
    static adt::SharedPtr<CheckboxStyle> defaultStyle();
    const CheckboxStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default check box style's null colour.
    void setNullColor(unsigned value);

    void drawBox(int x, int y, unsigned char bits) const override;
    // Never with the focus edge colour.
    void drawCheckBox(int x, int y, CheckBoxState state, bool active, bool hover, bool pushed) const;

    // The mark of the undefined state.
    unsigned nullColor;
    int radius;
};

} // namespace gui
