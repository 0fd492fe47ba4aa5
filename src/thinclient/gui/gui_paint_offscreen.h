// The anti-aliased painter: draws into a 32-bit surface in memory through
// the AGG canvas and uploads the finished surface as one GL texture. Widgets
// that are costly to paint keep one each, repaint it only when their content
// changed and otherwise just draw its texture; OffScreenDraw redirects
// paint::draw to it for a scope. GUI thread only: the operations share one
// path store and are not re-entrant.
#pragma once

#include <SDL_rect.h>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"
#include "thinclient/gui/fltk/paint_painter.h"

class Fl_Widget;

namespace gui {
class Painter;
}

namespace paint {

class OffScreen : public Painter {
public:
    // A surface of w·pw by h·pw device pixels whose top-left pixel stands
    // for the logical point (x, y); none when w or h is below 1.
    OffScreen(int x, int y, int w, int h);
    explicit OffScreen(Fl_Widget& widget);
    ~OffScreen() override;
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

    // A new surface and canvas for the present size at the present pixel
    // width, for an off-screen that has none.
    void init();
    void invalidate() { ++changeCount; }
    bool needRepaint() const;
    // Records what was shown and puts the texture, if any, at (x, y).
    void draw(int x, int y);
    // Acknowledges the change count the last draw saw and uploads the whole
    // surface into a new texture.
    void flush();
    // Transparent white everywhere and no texture.
    void clear();
    // The other off-screen's pixels copied in at (x, y).
    void paint(int x, int y, OffScreen& other);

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
    // Nothing off screen.
    void overRect(const SDL_Rect& r) override;
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    // Nothing off screen.
    void fillTriangle(SDL_Point p1, unsigned color1, unsigned char alpha1, SDL_Point p2, unsigned color2,
                      unsigned char alpha2, SDL_Point p3, unsigned color3, unsigned char alpha3) override;
    void fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    // A circular arc even for w != h, of the radius between the two halves.
    void arc(int x, int y, int w, int h, double start, double sweep, bool pie) override;
    // Blits that only the surface bounds cut, not the clip.
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int angle) override;
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h) override;
    void image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int sx, int sy, int w, int h) override;
    void unscaled_image(adt::SharedPtr<gui::SdlSurface> img, int x, int y) override;
    void text(const char* str, int n, int x, int y) override;
    void text(int angle, const char* str, int n, int x, int y) override;
    void clip(int x, int y, int w, int h) override;
    void unclip() override;

    // The closed loop through the points, each moved by (dx, dy).
    void polylineLoop(const SDL_Point* points, int count, int dx, int dy);
    // Filled and outlined in the current colour.
    void triangle(int x1, int y1, int x2, int y2, int x3, int y3);
    void polygone(const SDL_Point* points, int count);
    // The ellipse's arc; filled, closed by its chord.
    void ellipse(int x, int y, int w, int h, double start, double sweep, bool fill);
    // An arc of the circle in the square (x, y, 2r, 2r) through 2r points;
    // filled, the slice between the arc and the centre.
    void circleArc(int x, int y, int r, double start, double sweep, bool fill);
    // The same arc; filled, the region between the arc and the square's
    // corner behind it, which rounds a box corner from outside.
    void invertedCircleArc(int x, int y, int r, double start, double sweep, bool fill);
    // Device pixels of the surface, both ends covered.
    void internal_line(int x1, int y1, int x2, int y2);

    int originX;
    int originY;
    int width;
    int height;
    int creationPixelWidth;
    // In device pixels, not scaled by the pixel width.
    double lineWidth = 1.0;
    bool clipped = false;
    // Device pixels relative to the surface.
    SDL_Rect clipRect{0, 0, 0, 0};
    int clipX1 = 0;
    int clipY1 = 0;
    int clipX2 = 0;
    int clipY2 = 0;
    // Images made from the off-screen take a reference and keep the pixels.
    adt::SharedPtr<gui::SdlSurface> surface;
    adt::UniquePtr<Fl_Texture> texture;
    adt::UniquePtr<gui::Painter> canvas;
    bool inplaceText = false;
    int flushedCount = 0;
    int drawnCount = 0;
    int changeCount = -1;
    int paintCacheNo = 0;

private:
    void createSurface();
    bool drawable() const { return canvas.get() != nullptr; }
    // The surface position of a logical coordinate, on the pixel centre.
    double cx(int x) const;
    double cy(int y) const;
    void strokePath();
    void fillPath();
    // The curves of the path store flattened first.
    void strokeCurves();
    void fillCurves();
    void render();
    // The polyline points of circleArc and invertedCircleArc.
    void arcPoints(int x, int y, int r, double start, double sweep);
    // The logical point whose device position is the surface point.
    SDL_Point logicalPoint(double sx, double sy) const;
};

// Makes an off-screen the current painter for its life, reusing the one in
// the owner's slot when size and pixel width still match; the pixels are
// uploaded when the scope ends.
class OffScreenDraw {
public:
    OffScreenDraw(adt::UniquePtr<OffScreen>& owner, int x, int y, int w, int h);
    OffScreenDraw(adt::UniquePtr<OffScreen>& owner, Fl_Widget& widget);
    ~OffScreenDraw();
    OffScreenDraw(const OffScreenDraw&) = delete;
    OffScreenDraw& operator=(const OffScreenDraw&) = delete;

    // Starts again over a new rectangle, as the constructor does.
    void init(int x, int y, int w, int h);
    // Text is rasterised into the surface for the off-screen's life.
    void setInplaceText();
    // Ends the redirection now, uploads and draws the texture.
    void flush();

private:
    void restore();

    adt::UniquePtr<OffScreen>& _owner;
    Painter* _saved = nullptr;
};

} // namespace paint
