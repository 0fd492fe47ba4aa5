// The current painter: every shape, image, text and clip change the client
// draws goes to whatever paint::draw points at. The paint layer, built on top
// of the toolkit, points it at its off-screen painters while it paints into a
// surface; otherwise it is the on-screen painter backEnd_Painter, which hands
// each call to the GLES2 renderer. Logical coordinates unless said otherwise;
// the colour is the renderer's current colour and the font sdl_currentFont.
// GUI thread only.
#pragma once

#include <SDL_rect.h>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"

namespace adt {
template <typename ItemType, bool isTrivial>
class Array;
}

namespace paint {

// Numbered as OpenGL's primitive modes.
enum Primitive : int {
    Points = 0,
    Lines = 1,
    LineLoop = 2,
    LineStrip = 3,
    Triangles = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

class Painter {
public:
    virtual ~Painter() {}

    // count points as consecutive x, y pairs in device pixels, each shifted
    // by (dx, dy).
    virtual void primitive(Primitive mode, int* points, int count, int dx, int dy) = 0;
    virtual void point(int x, int y) = 0;
    // Covers both end points.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Fewer than two points draw nothing.
    virtual void polylineStrip(const SDL_Point* points, int count) = 0;
    // Separate segments: points 0-1, 2-3, ...
    virtual void lines(const adt::Array<SDL_Point, true>& points) = 0;
    virtual void lines(const SDL_Point* points, int count) = 0;
    virtual void polylineLoop(const SDL_Point* points, int count) = 0;
    // A one-device-pixel outline inside the rectangle.
    virtual void rect(const SDL_Rect& r) = 0;
    virtual void fillRect(const SDL_Rect& r) = 0;
    // Filled from the current colour at the top to a darker, bluer bottom.
    virtual void selectionRect(const SDL_Rect& r) = 0;
    // An outline whose top and left edges lie fl_pixel_width - 1 device
    // pixels outside the rectangle.
    virtual void overRect(const SDL_Rect& r) = 0;
    virtual void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
    // Each corner brings its own toolkit colour and alpha; the colour runs
    // smoothly between them.
    virtual void fillTriangle(SDL_Point p1, unsigned color1, unsigned char alpha1, SDL_Point p2, unsigned color2,
                              unsigned char alpha2, SDL_Point p3, unsigned color3, unsigned char alpha3) = 0;
    // Corners in order around the quadrilateral.
    virtual void fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    // The arc about the centre of the box from start over sweep degrees
    // (counter-clockwise from three o'clock, screen y down), or with pie the
    // slice between the arc and the centre; a sweep of 0 draws nothing.
    virtual void arc(int x, int y, int w, int h, double start, double sweep, bool pie) = 0;
    // The image at its own size with its top-left at (x, y); angle 90 turns
    // it a quarter clockwise, -90 a quarter counter-clockwise. Nothing for an
    // empty image.
    virtual void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int angle) = 0;
    // The whole image scaled into (x, y, w, h).
    virtual void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int w, int h) = 0;
    // The part (sx, sy, w, h) of the image, in image pixels, into (x, y, w, h).
    virtual void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int sx, int sy, int w, int h) = 0;
    // One image pixel on one device pixel.
    virtual void unscaled_image(adt::SharedPtr<gui::SdlSurface> image, int x, int y);
    // n bytes of UTF-8 with the left end of the baseline at (x, y).
    virtual void text(const char* str, int n, int x, int y) = 0;
    // Turned as an image is turned.
    virtual void text(int angle, const char* str, int n, int x, int y) = 0;
    virtual void clip(int x, int y, int w, int h) = 0;
    virtual void unclip() = 0;

    // Only the painter that draws straight to the screen says true: widgets
    // cache their drawing in off-screen surfaces only then, so that such
    // caches never nest, and the image cache draws its kept GL textures.
    bool onScreen = false;
};

// The on-screen painter: the GLES2 renderer's primitives and textures, and
// clipping as the GL scissor rectangle. One image pixel covers one device
// pixel, so unscaled_image stays as the base class has it.
class WebGL : public Painter {
public:
    WebGL() = default;
    explicit WebGL(bool screen) { onScreen = screen; }

    void primitive(Primitive mode, int* points, int count, int dx, int dy) override;
    void point(int x, int y) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polylineStrip(const SDL_Point* points, int count) override;
    void lines(const adt::Array<SDL_Point, true>& points) override;
    void lines(const SDL_Point* points, int count) override;
    void polylineLoop(const SDL_Point* points, int count) override;
    void rect(const SDL_Rect& r) override;
    void fillRect(const SDL_Rect& r) override;
    void selectionRect(const SDL_Rect& r) override;
    void overRect(const SDL_Rect& r) override;
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    void fillTriangle(SDL_Point p1, unsigned color1, unsigned char alpha1, SDL_Point p2, unsigned color2,
                      unsigned char alpha2, SDL_Point p3, unsigned color3, unsigned char alpha3) override;
    void fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void arc(int x, int y, int w, int h, double start, double sweep, bool pie) override;
    // A texture made and freed within the call: images drawn every frame
    // keep theirs in the paint layer's image cache instead.
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int angle) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int w, int h) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int sx, int sy, int w, int h) override;
    void text(const char* str, int n, int x, int y) override;
    // The text's texture from the text texture cache of the current font
    // scale, its baseline at y.
    void text(int angle, const char* str, int n, int x, int y) override;
    void clip(int x, int y, int w, int h) override;
    void unclip() override;
};

// Never null. Code that redirects drawing saves it, stores its own painter
// and puts the saved one back on every way out, innermost first.
extern Painter* draw;

} // namespace paint

// The one on-screen painter, alive from static initialisation to exit.
extern paint::WebGL backEnd_Painter;
