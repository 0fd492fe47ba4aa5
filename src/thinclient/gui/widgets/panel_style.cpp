#include "thinclient/gui/widgets/panel_style.h"

#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace gui {

PanelStyle::PanelStyle() : GenericStyle(theme::panelColor, 0), edgeColor(Colors::clNone) {}

PanelStyle& PanelStyle::defaultStyleRef()
{
    return DefaultStyle<PanelStyle, true>::defaultStyleRef();
}

adt::SharedPtr<PanelStyle> PanelStyle::defaultStyle()
{
    return DefaultStyle<PanelStyle, true>::defaultStyle();
}

const PanelStyle& PanelStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void PanelStyle::setEdgeColor(unsigned value)
{
    edgeColor = value == Colors::clNone ? defaultStyleRef().edgeColor : value;
}

void PanelStyle::drawBox(const SDL_Rect& r) const
{
    if (color == Colors::clNone && edgeColor == Colors::clNone)
        return;
    gui::drawBox(r, BorderRadius{false, borderRadius, borderRadius}, color, edgeColor, DrawCorners::All,
                 DrawEdges::All, 255, false);
}

} // namespace gui
