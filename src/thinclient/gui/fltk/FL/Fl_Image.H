// A picture the toolkit can draw: a widget's image and deactivated image,
// drawn with its label. It holds one shared surface of the paint layer, so
// copies of the same picture share their pixels.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"

class Fl_Image {
public:
    // An empty picture of the given size and depth (bytes per pixel).
    Fl_Image(int w, int h, int d);
    // The surface's size; depth 4. A null surface is an empty picture.
    explicit Fl_Image(adt::SharedPtr<gui::SdlSurface> surface);
    virtual ~Fl_Image();
    Fl_Image(const Fl_Image&) = delete;
    Fl_Image& operator=(const Fl_Image&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }
    int d() const { return d_; }
    // Frames in the picture: 1, or 0 without pixels.
    int count() const { return _surface && _surface->surface() ? 1 : 0; }
    bool fail() const { return count() == 0; }
    const adt::SharedPtr<gui::SdlSurface>& surface() const { return _surface; }

    // A new picture of the given size that draws the same pixels scaled;
    // the caller owns it.
    virtual Fl_Image* copy(int w, int h);
    Fl_Image* copy() { return copy(w_, h_); }

    // The part of the picture from (cx, cy) of size w x h, drawn at (x, y)
    // at the picture's own scale.
    virtual void draw(int x, int y, int w, int h, int cx = 0, int cy = 0);
    void draw(int x, int y) { draw(x, y, w_, h_, 0, 0); }
    // Nothing is cached beyond the shared surface.
    virtual void uncache() {}

protected:
    void w(int v) { w_ = v; }
    void h(int v) { h_ = v; }

private:
    int w_;
    int h_;
    int d_;
    adt::SharedPtr<gui::SdlSurface> _surface;
};
