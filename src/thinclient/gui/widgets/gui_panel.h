// A group drawn as a styled panel: a filled, optionally edged box with
// rounded corners, its label, and its children kept inside the corners.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/panel_style.h"

namespace gui {

class Panel : public Group {
public:
    Panel(Fl_Group* parent = nullptr, WidgetSize size = ws0x0);

    void draw() override;

    // The group's insets plus the corner inset on each side.
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;

    // The panel's own style, else the default panel style.
    const PanelStyle& style() const;
    // Null goes back to the default panel style.
    void style(adt::SharedPtr<PanelStyle> s);

private:
    // The radius, cut to half the shorter side so that children of a small
    // panel are not pushed out of it.
    int cornerInset() const;

    adt::SharedPtr<PanelStyle> _style;
};

} // namespace gui
