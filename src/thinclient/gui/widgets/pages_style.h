// The look of page controls and tab strips: the page panel's fill and
// frame, the tab colours for the open, hovered and other tabs, the line that
// marks the open tab, the band above the tabs, paddings, corner radius and
// caption options. A tabs style reads the theme's "tab" section, a pages
// style its "page" section; each kind has its own default.
#pragma once

#include <SDL_rect.h>

#include <cstdint>

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class PagesStyle : public GenericStyle {
public:
    // Bits of drawPagePanel: 0x01 tells at which end the frame starts, the
    // others leave out a side.
    enum PagesPanelState : unsigned {
        PanelStartAtEnd = 0x01,
        NoLeft = 0x02,
        NoRight = 0x04,
        NoTop = 0x08,
        NoBottom = 0x10,
    };
    // Bits of drawPagesTabButton.
    enum PagesTabButtonState : unsigned {
        Marked = 0x01,
        Active = 0x02,
        Hovered = 0x04,
        Vertical = 0x08,
        NotExtended = 0x10,
    };
    enum Flags : uint8_t { AllCaps = 0x01, BoldActive = 0x02, NoOpenTabLine = 0x04, Tabs = 0x08 };

    explicit PagesStyle(bool tabs = false);
    PagesStyle(const PagesStyle& other) = default;

    static adt::SharedPtr<PagesStyle> defaultPagesStyle();
    static PagesStyle& defaultPagesStyleRef();
    static adt::SharedPtr<PagesStyle> defaultTabsStyle();
    static PagesStyle& defaultTabsStyleRef();
    const PagesStyle& getDefaultStyleRef() const override;

    // The field, or the font colour when unset.
    unsigned activePageTextColor() const;
    // The field, or activePageEdgeColor when unset.
    unsigned hoveredPageEdgeColor() const;

    // Colors::clNone stores the field of getDefaultStyleRef().
    void setHeaderColor(unsigned value);
    void setDisabledHeaderColor(unsigned value);
    void setActivePageEdgeColor(unsigned value);
    void setLineColor(unsigned value);
    void setTopMarginHeaderColor(unsigned value);
    void setHeaderBottomLineColor(unsigned value);
    void setDisabledEdgeColor(unsigned value);
    void setActivePageTextColor(unsigned value);
    // Colors::clNone stores this style's own activePageEdgeColor.
    void setHoveredPageEdgeColor(unsigned value);

    void drawPagePanel(const SDL_Rect& r, unsigned state) const;
    // fillColor Colors::clNone takes the header colour of the tab's state.
    void drawPagesTabButton(SDL_Rect r, unsigned state, unsigned fillColor) const;

    int paddingLeft;
    int paddingRight;
    int paddingTop;
    int paddingBottom;
    unsigned headerColor;
    unsigned disabledHeaderColor;
    unsigned activePageEdgeColor;
    unsigned lineColor;
    unsigned topMarginHeaderColor;
    unsigned headerBottomLineColor;
    unsigned disabledEdgeColor;
    unsigned _activePageTextColor;
    unsigned _hoveredPageEdgeColor;
    uint8_t flags;
    int lineWidth;
    int topMarginHeader;
    int headerBottomLineWidth;
    int borderRadius;
};

} // namespace gui
