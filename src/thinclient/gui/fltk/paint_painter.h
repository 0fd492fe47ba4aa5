// The current painter: every shape, text and clip change the toolkit draws
// goes to whatever paint::draw points at. The paint layer, built on top of
// the toolkit, points it at its off-screen painters while it paints into a
// surface; otherwise it is the on-screen painter backEnd_Painter, which hands
// each call to the GLES2 renderer. Logical coordinates unless said otherwise.
// GUI thread only.
#pragma once

#include <SDL_rect.h>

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
    virtual ~Painter() = default;

    // count points as consecutive x, y pairs in device pixels, each shifted
    // by (dx, dy).
    virtual void primitive(Primitive mode, int* points, int count, int dx, int dy) = 0;
    virtual void point(int x, int y) = 0;
    // Covers both end points.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Fewer than two points draw nothing.
    virtual void polylineStrip(const SDL_Point* points, int count) = 0;
    virtual void polylineLoop(const SDL_Point* points, int count) = 0;
    // A one-device-pixel outline inside the rectangle.
    virtual void rect(const SDL_Rect& r) = 0;
    virtual void fillRect(const SDL_Rect& r) = 0;
    // n bytes of UTF-8 with the left end of the baseline at (x, y).
    virtual void text(const char* str, int n, int x, int y) = 0;
    virtual void text(int angle, const char* str, int n, int x, int y) = 0;
    virtual void clip(int x, int y, int w, int h) = 0;
    virtual void unclip() = 0;
    // The arc of the ellipse inscribed in the box from start over sweep
    // degrees (counter-clockwise from three o'clock, screen y down), or with
    // fill the pie between the arc and the centre; a sweep of 0 draws nothing.
    virtual void arc(int x, int y, int w, int h, double start, double sweep, bool fill) = 0;
};

// The on-screen painter: the GLES2 renderer's primitives, and clipping as the
// GL scissor rectangle.
class WebGL : public Painter {
public:
    void primitive(Primitive mode, int* points, int count, int dx, int dy) override;
    void point(int x, int y) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polylineStrip(const SDL_Point* points, int count) override;
    void polylineLoop(const SDL_Point* points, int count) override;
    void rect(const SDL_Rect& r) override;
    void fillRect(const SDL_Rect& r) override;
    // Text reaches the screen through the text texture caches of the paint
    // layer; until those are installed nothing is drawn.
    void text(const char* str, int n, int x, int y) override;
    void text(int angle, const char* str, int n, int x, int y) override;
    void clip(int x, int y, int w, int h) override;
    void unclip() override;
    void arc(int x, int y, int w, int h, double start, double sweep, bool fill) override;
};

extern Painter* draw;

} // namespace paint

extern paint::WebGL backEnd_Painter;
