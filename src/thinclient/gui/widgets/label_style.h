// The look of the static text widget: background and text colours, font,
// paddings between the widget's box and its text, and an optional one-pixel
// edge. The label reads the fields; the style draws nothing itself.
#pragma once

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class LabelStyle : public GenericStyle {
public:
    // No background, the theme's label text colour (else colour 0), no edge.
    LabelStyle();
    LabelStyle(const LabelStyle& other) = default;

    static LabelStyle& defaultStyleRef();
    static adt::SharedPtr<LabelStyle> defaultStyle();
    const LabelStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default's edge colour (itself unset).
    void setEdgeColor(unsigned value);

    int paddingLeft = 0;
    int paddingRight = 0;
    int paddingTop = 0;
    int paddingBottom = 0;
    unsigned edgeColor;
};

} // namespace gui
