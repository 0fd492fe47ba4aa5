// The box painter of every style: square or rounded boxes, filled and
// outlined, with corners up to 128 pixels taken from the paint layer's cached
// corner images and larger ones painted as arcs.
#pragma once

#include <SDL_rect.h>

#include "thinclient/gui/gui_control_glyphs.h"

namespace gui {

struct BorderRadius {
    // false: leftSideRadius rounds the two left corners, rightSideRadius the
    // two right ones; true: leftSideRadius the two top corners,
    // rightSideRadius the two bottom ones.
    bool verticalOrientation = false;
    int leftSideRadius = 0;
    int rightSideRadius = 0;
};

enum class DrawCorners : int { Left = 0, Right = 1, None = 2, All = 3 };

enum class DrawEdges : int { NoBottom = 0, NoTop = 1, NoLeft = 2, All = 3 };

// color fills and edgeColor outlines, either may be Colors::clNone; alpha
// applies to both. Without allowLargeRadius a radius above half the shorter
// side is cut to that half. Radii must not be negative.
void drawBox(const SDL_Rect& rect, const BorderRadius& bordersRadius, unsigned color, unsigned edgeColor,
             DrawCorners drawCorners, DrawEdges drawEdges, unsigned char alpha, bool allowLargeRadius);

// One corner of the box rect, rounded by radius, as drawBox draws its
// corners: from the cached corner images up to 128, as arcs above.
void drawBoxCorner(const SDL_Rect& rect, Corner corner, int radius, unsigned color, unsigned edgeColor,
                   unsigned char alpha);

} // namespace gui
