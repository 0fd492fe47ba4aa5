#include "thinclient/gui/fltk/FL/Fl_Image.H"

#include <SDL_surface.h>

#include <algorithm>

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_painter.h"

Fl_Image::Fl_Image(int w, int h, int d) : w_(w), h_(h), d_(d) {}

Fl_Image::Fl_Image(adt::SharedPtr<gui::SdlSurface> surface) : w_(0), h_(0), d_(4), _surface(std::move(surface))
{
    if (_surface && _surface->surface()) {
        w_ = _surface->surface()->w;
        h_ = _surface->surface()->h;
    }
}

Fl_Image::~Fl_Image() = default;

Fl_Image* Fl_Image::copy(int w, int h)
{
    auto* image = new Fl_Image(_surface);
    image->w_ = w;
    image->h_ = h;
    image->d_ = d_;
    return image;
}

void Fl_Image::draw(int x, int y, int w, int h, int cx, int cy)
{
    SDL_Surface* s = _surface ? _surface->surface() : nullptr;
    if (!s || w_ <= 0 || h_ <= 0)
        return;
    // The visible part of the picture at its drawn size, in picture pixels.
    const int right = std::min(cx + w, w_);
    const int bottom = std::min(cy + h, h_);
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (right <= cx || bottom <= cy)
        return;
    if (w_ == s->w && h_ == s->h) {
        paint::draw->image(_surface, x, y, cx, cy, right - cx, bottom - cy);
        return;
    }
    if (cx == 0 && cy == 0 && right == w_ && bottom == h_) {
        paint::draw->image(_surface, x, y, w_, h_);
        return;
    }
    // A part of a scaled copy: the whole picture at its drawn size, clipped.
    fl_push_clip(x, y, right - cx, bottom - cy);
    paint::draw->image(_surface, x - cx, y - cy, w_, h_);
    fl_pop_clip();
}
