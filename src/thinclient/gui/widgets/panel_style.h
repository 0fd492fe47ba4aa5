// The look of panels: a fill, an edge and a corner radius. The panel draws
// its box with it and keeps its children clear of the rounded corners.
#pragma once

#include <SDL_rect.h>

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class PanelStyle : public GenericStyle {
public:
    // The theme's panel colour (unset unless the theme gives one, so a
    // default panel has no fill), palette colour 0 for captions, no edge.
    PanelStyle();
    PanelStyle(const PanelStyle& other) = default;

    static PanelStyle& defaultStyleRef();
    static adt::SharedPtr<PanelStyle> defaultStyle();
    const PanelStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default style's edge colour.
    void setEdgeColor(unsigned value);

    // Nothing when both the fill and the edge are unset.
    void drawBox(const SDL_Rect& r) const;

    unsigned edgeColor;
    int borderRadius = 0;
};

} // namespace gui
