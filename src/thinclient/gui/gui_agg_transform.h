// Resampling one SDL surface into another through AGG's image pipeline: the
// diagram engine draws rotated, scaled and mirrored pictures with the first,
// the image widget prepares a smooth enlargement with the second. Neither
// allocates surfaces or keeps state; the caller owns both surfaces and
// chooses the destination's size.
#pragma once

#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_rect.h>

struct SDL_Surface;

namespace gui {

// Source and destination hold 4 bytes per pixel (B, G, R, A). Destination
// point d samples the source at the rotated and scaled image of
// d + offset - destination centre, around the source centre; with fill set
// the destination is first painted opaque with the background's colour and
// sampling is nearest-pixel, otherwise bilinear and blended over what is
// there. Only the rectangle (0, 0, clipWidth, clipHeight) is touched.
void prepareSurfaceWithTransform(SDL_Surface* source, SDL_Surface* destination, double scaleX, double scaleY,
                                 double angle, SDL_Color background, SDL_Point offset, int clipWidth,
                                 int clipHeight, bool fill);

// Source and destination hold 3 bytes per pixel (B, G, R). The destination
// shows the source enlarged (or reduced) by scale, filtered with a cubic
// B-spline over 4 x 4 pixels; beyond the source's edges it reads black.
void prepareSurfaceWithScale(SDL_Surface* source, SDL_Surface* destination, double scale, SDL_Color background);

} // namespace gui
