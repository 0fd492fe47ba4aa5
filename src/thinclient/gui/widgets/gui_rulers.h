// A group that frames its children with a horizontal ruler along its top and
// a vertical ruler along its left side. The owner maps its own units to
// pixels by an origin per axis and one scale, writes them directly and
// redraws; tick density and label spacing follow the scale. The rulers also
// mark the pointer's last position.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

class Rulers : public Group {
public:
    Rulers();

    // The font whose height gives the bands' thickness.
    void rulersFont(int font, int size);
    void updateRulersSize();

    // The group's insets plus the band thickness each: children lie right
    // of and below the bands.
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;

    void layout() override;
    void draw() override;
    void drawRulers();

    unsigned backgroundColor = 0xFFFFFF00u;
    unsigned tickColor = 0x80808000u;
    int _rulersFont = 0;
    int rulersFontSize = 8;
    int thickness = 0;
    // The values shown at the client area's left and top edges.
    double originX = 0;
    double originY = 0;
    // Pixels per unit, both axes. At 0 or below only the bands are drawn.
    double scale = 1;
};

// The label step: the smallest multiple of 10 whose length in pixels at the
// scale exceeds minPixels; 0 when the scale is not positive.
int rulersLabelStep(double scale, int minPixels);

} // namespace gui
