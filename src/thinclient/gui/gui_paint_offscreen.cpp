#include "thinclient/gui/gui_paint_offscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <SDL_surface.h>
#include <agg_bezier_arc.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/gui_agg_draw.h"
#include "thinclient/gui/gui_bitmap_font.h"

namespace paint {

namespace {

constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;

// Emptied at the start of every operation; its vertex blocks stay allocated
// between calls.
agg::path_storage& pathStorage()
{
    static agg::path_storage storage;
    return storage;
}

// Images and texts are copied one image pixel per device pixel while it lives.
class PixelWidthOne {
public:
    PixelWidthOne() : _saved(fl_pixel_width) { fl_pixel_width = 1; }
    ~PixelWidthOne() { fl_pixel_width = _saved; }
    PixelWidthOne(const PixelWidthOne&) = delete;
    PixelWidthOne& operator=(const PixelWidthOne&) = delete;

private:
    int32_t _saved;
};

uint32_t& pixelAt(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// The image turned clockwise by a quarter, a half or three quarters into a
// new surface in the off-screen's pixel layout; null for any other angle,
// for images that are not 32-bit, and when SDL cannot make the surface.
SDL_Surface* turnedCopy(SDL_Surface* src, int angle)
{
    if ((angle != 90 && angle != 180 && angle != 270) || src->format->BytesPerPixel != 4)
        return nullptr;
    const int w = src->w, h = src->h;
    const bool quarter = angle != 180;
    SDL_Surface* dst = SDL_CreateRGBSurface(0, quarter ? h : w, quarter ? w : h, 32, 0x00FF0000, 0x0000FF00,
                                            0x000000FF, 0xFF000000);
    if (!dst)
        return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_SetSurfaceBlendMode(dst, mode);
    if (SDL_LockSurface(src) != 0) {
        SDL_FreeSurface(dst);
        return nullptr;
    }
    for (int y = 0; y < dst->h; ++y) {
        for (int x = 0; x < dst->w; ++x) {
            int sx, sy;
            if (angle == 90) {
                sx = y;
                sy = h - 1 - x;
            } else if (angle == 180) {
                sx = w - 1 - x;
                sy = h - 1 - y;
            } else {
                sx = w - 1 - y;
                sy = x;
            }
            pixelAt(dst, x, y) = pixelAt(src, sx, sy);
        }
    }
    SDL_UnlockSurface(src);
    return dst;
}

} // namespace

// --- Surface, change tracking, upload ---

OffScreen::OffScreen(int x, int y, int w, int h)
    : originX(x), originY(y), width(w), height(h), creationPixelWidth(fl_pixel_width)
{
    onScreen = false;
    if (w >= 1 && h >= 1)
        createSurface();
}

OffScreen::OffScreen(Fl_Widget& widget) : OffScreen(widget.x(), widget.y(), widget.w(), widget.h()) {}

OffScreen::~OffScreen() = default;

void OffScreen::createSurface()
{
    canvas.free();
    surface = nullptr;
    const int pw = fl_pixel_width;
    SDL_Surface* s =
        SDL_CreateRGBSurface(0, width * pw, height * pw, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    // Without pixels the off-screen behaves as one of no size.
    if (!s)
        return;
    surface = adt::makeShared<gui::SdlSurface>(s);
    canvas = new gui::Painter(s->pixels, s->w, s->h, s->pitch);
    // Geometry far outside the surface costs no cells and cannot overflow
    // the rasterizer's fixed-point coordinates.
    canvas->rasterizer.clip_box(0, 0, s->w, s->h);
}

void OffScreen::init()
{
    if (width < 1 || height < 1)
        return;
    // The surface is made at today's pixel width, so a scope must not take
    // it for one of another width.
    creationPixelWidth = fl_pixel_width;
    createSurface();
}

bool OffScreen::needRepaint() const
{
    return changeCount != flushedCount || int(fl_paint_cache_change_no) != paintCacheNo ||
           fl_pixel_width != creationPixelWidth;
}

void OffScreen::draw(int x, int y)
{
    drawnCount = changeCount;
    originX = x;
    originY = y;
    if (texture) {
        const int pw = fl_pixel_width;
        texture->draw(x * pw, y * pw, 0);
    }
}

void OffScreen::flush()
{
    flushedCount = drawnCount;
    paintCacheNo = int(fl_paint_cache_change_no);
    if (!surface)
        return;
    Fl_Texture* fresh = Fl_Texture::create();
    texture.free();
    texture = fresh;
    texture->createFrom(surface);
}

void OffScreen::clear()
{
    texture.free();
    if (drawable())
        canvas->clear(255, 255, 255, 0);
}

void OffScreen::paint(int x, int y, OffScreen& other)
{
    image(other.surface, x, y, 0);
}

// --- Clipping ---

void OffScreen::clip(int x, int y, int w, int h)
{
    clipped = true;
    const int pw = fl_pixel_width;
    clipX1 = (x - originX) * pw;
    clipY1 = (y - originY) * pw;
    clipX2 = (x + w - originX) * pw;
    clipY2 = (y + h - originY) * pw;
    clipRect = SDL_Rect{clipX1, clipY1, clipX2 - clipX1, clipY2 - clipY1};
    if (!drawable())
        return;
    const int left = std::max(clipX1, 0);
    const int top = std::max(clipY1, 0);
    const int right = std::min(clipX2 - 1, canvas->width - 1);
    const int bottom = std::min(clipY2 - 1, canvas->height - 1);
    if (left > right || top > bottom) {
        // With no box at all the renderer would fall back to the whole
        // surface; an invisible base box makes it draw nothing.
        canvas->renderer.reset_clipping(false);
        return;
    }
    canvas->renderer.reset_clipping(true);
    canvas->renderer.add_clip_box(left, top, right, bottom);
}

void OffScreen::unclip()
{
    clipped = false;
    if (drawable())
        canvas->renderer.reset_clipping(true);
}

// --- Paths ---

double OffScreen::cx(int x) const
{
    return (x - originX) * fl_pixel_width + 0.5;
}

double OffScreen::cy(int y) const
{
    return (y - originY) * fl_pixel_width + 0.5;
}

SDL_Point OffScreen::logicalPoint(double sx, double sy) const
{
    const int pw = fl_pixel_width;
    return SDL_Point{int(sx) / pw + originX, int(sy) / pw + originY};
}

void OffScreen::render()
{
    gui::Painter& c = *canvas;
    c.solidRenderer.color(agg::rgba8(fl_color_r, fl_color_g, fl_color_b, fl_color_a));
    if (c.useAlphaMask)
        agg::render_scanlines(c.rasterizer, c.maskedScanline, c.solidRenderer);
    else
        agg::render_scanlines(c.rasterizer, c.scanline, c.solidRenderer);
}

namespace {

template <class Source>
void addStroke(gui::Painter& canvas, Source& source, double width)
{
    agg::conv_stroke<Source> stroke(source);
    stroke.width(width);
    stroke.line_cap(agg::square_cap);
    stroke.line_join(agg::miter_join);
    stroke.miter_limit(10.0);
    canvas.rasterizer.reset();
    canvas.rasterizer.add_path(stroke);
}

template <class Source>
void addFill(gui::Painter& canvas, Source& source)
{
    canvas.rasterizer.reset();
    canvas.rasterizer.add_path(source);
}

} // namespace

void OffScreen::strokePath()
{
    addStroke(*canvas, pathStorage(), lineWidth);
    render();
}

void OffScreen::fillPath()
{
    addFill(*canvas, pathStorage());
    render();
}

void OffScreen::strokeCurves()
{
    agg::conv_curve<agg::path_storage> curves(pathStorage());
    curves.approximation_scale(2.0);
    addStroke(*canvas, curves, lineWidth);
    render();
}

void OffScreen::fillCurves()
{
    agg::conv_curve<agg::path_storage> curves(pathStorage());
    curves.approximation_scale(2.0);
    addFill(*canvas, curves);
    render();
}

// --- Lines and shapes ---

void OffScreen::primitive(Primitive mode, int* points, int count, int dx, int dy)
{
    if (!drawable() || !points || count < 1)
        return;
    switch (mode) {
    case Points:
        for (int i = 0; i < count; ++i)
            point(points[2 * i] + dx, points[2 * i + 1] + dy);
        break;
    case Lines: {
        agg::path_storage& path = pathStorage();
        path.remove_all();
        for (int i = 0; i + 1 < count; i += 2) {
            path.move_to(cx(points[2 * i] + dx), cy(points[2 * i + 1] + dy));
            path.line_to(cx(points[2 * i + 2] + dx), cy(points[2 * i + 3] + dy));
        }
        strokePath();
        break;
    }
    case LineLoop:
        // The pairs of ints are laid out as SDL_Point's two ints.
        polylineLoop(reinterpret_cast<const SDL_Point*>(points), count, dx, dy);
        break;
    case Triangles:
        for (int i = 0; i + 2 < count; i += 3) {
            const int* p = points + 2 * i;
            fillTriangle(p[0] + dx, p[1] + dy, p[2] + dx, p[3] + dy, p[4] + dx, p[5] + dy);
        }
        break;
    case TriangleStrip:
        for (int i = 0; i + 2 < count; ++i) {
            const int* p = points + 2 * i;
            fillTriangle(p[0] + dx, p[1] + dy, p[2] + dx, p[3] + dy, p[4] + dx, p[5] + dy);
        }
        break;
    case LineStrip:
    case TriangleFan:
        break;
    }
}

void OffScreen::point(int x, int y)
{
    if (!drawable())
        return;
    const int pw = fl_pixel_width;
    // Replaced, not blended, but only inside the clip.
    canvas->renderer.copy_pixel((x - originX) * pw, (y - originY) * pw,
                                agg::rgba8(fl_color_r, fl_color_g, fl_color_b, fl_color_a));
}

void OffScreen::line(int x1, int y1, int x2, int y2)
{
    if (!drawable())
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(x1), cy(y1));
    path.line_to(cx(x2), cy(y2));
    strokePath();
}

void OffScreen::internal_line(int x1, int y1, int x2, int y2)
{
    if (!drawable())
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(x1 + 0.5, y1 + 0.5);
    path.line_to(x2 + 0.5, y2 + 0.5);
    strokePath();
}

void OffScreen::polylineStrip(const SDL_Point* points, int count)
{
    if (!drawable() || !points || count < 1)
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(points[0].x), cy(points[0].y));
    for (int i = 1; i < count; ++i)
        path.line_to(cx(points[i].x), cy(points[i].y));
    strokePath();
}

void OffScreen::lines(const adt::Array<SDL_Point, true>& points)
{
    lines(points.data(), int(points.count()));
}

void OffScreen::lines(const SDL_Point* points, int count)
{
    if (!drawable() || !points || count < 1)
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    for (int i = 0; i + 1 < count; i += 2) {
        path.move_to(cx(points[i].x), cy(points[i].y));
        path.line_to(cx(points[i + 1].x), cy(points[i + 1].y));
    }
    strokePath();
}

void OffScreen::polylineLoop(const SDL_Point* points, int count)
{
    polylineLoop(points, count, 0, 0);
}

void OffScreen::polylineLoop(const SDL_Point* points, int count, int dx, int dy)
{
    if (!drawable() || !points || count < 1)
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(points[0].x + dx), cy(points[0].y + dy));
    for (int i = 1; i < count; ++i)
        path.line_to(cx(points[i].x + dx), cy(points[i].y + dy));
    path.close_polygon();
    strokePath();
}

void OffScreen::rect(const SDL_Rect& r)
{
    if (!drawable())
        return;
    const int pw = fl_pixel_width;
    const double x0 = (r.x - originX) * pw, x1 = (r.x + r.w - originX) * pw;
    const double y0 = (r.y - originY) * pw, y1 = (r.y + r.h - originY) * pw;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(x0 + 1, y0 + 0.5);
    path.line_to(x1 - 0.5, y0 + 0.5);
    path.line_to(x1 - 0.5, y1 - 0.5);
    path.line_to(x0 + 0.5, y1 - 0.5);
    path.line_to(x0 + 0.5, y0 + 0.5);
    strokePath();
}

void OffScreen::fillRect(const SDL_Rect& r)
{
    if (!drawable() || fl_color_a == 0 || r.w < 1 || r.h < 1)
        return;
    const int pw = fl_pixel_width;
    if (fl_color_a == 255) {
        int x = r.x, y = r.y, w = r.w, h = r.h;
        if (clipped) {
            fl_clip_box(r.x, r.y, r.w, r.h, x, y, w, h);
            if (w < 1 || h < 1)
                return;
        }
        SDL_Rect device{(x - originX) * pw, (y - originY) * pw, w * pw, h * pw};
        SDL_FillRect(surface->surface(), &device,
                     0xFF000000u | uint32_t(fl_color_r) << 16 | uint32_t(fl_color_g) << 8 | fl_color_b);
        return;
    }
    const int x1 = (r.x - originX) * pw, y1 = (r.y - originY) * pw;
    const int x2 = (r.x + r.w - originX) * pw - 1, y2 = (r.y + r.h - originY) * pw - 1;
    canvas->renderer.blend_bar(x1, y1, x2, y2, agg::rgba8(fl_color_r, fl_color_g, fl_color_b, fl_color_a),
                               agg::cover_full);
}

void OffScreen::selectionRect(const SDL_Rect& r)
{
    // As on screen, an empty rectangle has no gradient.
    if (!drawable() || r.w < 1 || r.h < 1)
        return;
    const uint8_t red = fl_color_r, green = fl_color_g, blue = fl_color_b;
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    fl_color(red, green, blue);
    const int pw = fl_pixel_width;
    const int left = (r.x - originX) * pw - (pw - 1);
    const int right = (r.x + r.w - originX) * pw;
    const int top = (r.y - originY) * pw - (pw - 1);
    const int bottom = (r.y + r.h - originY) * pw;
    const int rows = r.h * pw + pw - 1;
    internal_line(left, top, right, top);
    if (rows < 1)
        return;
    const auto lowered = [rows](int channel, int by, int t) {
        const int v = int(float(channel) - float(by) * float(t) / float(rows));
        return uint8_t(std::max(v, 0));
    };
    for (int i = top + 1; i <= bottom; ++i) {
        const int t = i - top - 1;
        fl_color(lowered(red, 27, t), lowered(green, 16, t), blue);
        internal_line(left, i, right, i);
    }
}

void OffScreen::overRect(const SDL_Rect&) {}

void OffScreen::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!drawable())
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(x1), cy(y1));
    path.line_to(cx(x2), cy(y2));
    path.line_to(cx(x3), cy(y3));
    path.close_polygon();
    fillPath();
}

void OffScreen::fillTriangle(SDL_Point, unsigned, unsigned char, SDL_Point, unsigned, unsigned char, SDL_Point,
                             unsigned, unsigned char)
{
}

void OffScreen::fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!drawable())
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(x1), cy(y1));
    path.line_to(cx(x2), cy(y2));
    path.line_to(cx(x3), cy(y3));
    path.line_to(cx(x4), cy(y4));
    path.close_polygon();
    fillPath();
}

void OffScreen::triangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!drawable())
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(x1), cy(y1));
    path.line_to(cx(x2), cy(y2));
    path.line_to(cx(x3), cy(y3));
    path.close_polygon();
    fillPath();
    strokePath();
}

void OffScreen::polygone(const SDL_Point* points, int count)
{
    if (!drawable() || !points || count < 1)
        return;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.move_to(cx(points[0].x), cy(points[0].y));
    for (int i = 1; i < count; ++i)
        path.line_to(cx(points[i].x), cy(points[i].y));
    path.close_polygon();
    fillPath();
}

// --- Arcs ---

void OffScreen::arc(int x, int y, int w, int h, double start, double sweep, bool pie)
{
    if (!drawable() || sweep == 0)
        return;
    const int pw = fl_pixel_width;
    const double centreX = (x + w / 2.0 - originX) * pw + 0.5;
    const double centreY = (y + h / 2.0 - originY) * pw + 0.5;
    const double a = (w * pw - 1) / 2.0, b = (h * pw - 1) / 2.0;
    const double radius = std::sqrt((a * a + b * b) / 2);
    agg::bezier_arc curve(centreX, centreY, radius, radius, -start * degreesToRadians, -sweep * degreesToRadians);
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.concat_path(curve);
    if (pie) {
        path.line_to(centreX, centreY);
        path.close_polygon();
        fillCurves();
    } else {
        strokeCurves();
    }
}

void OffScreen::ellipse(int x, int y, int w, int h, double start, double sweep, bool fill)
{
    if (!drawable() || sweep == 0)
        return;
    const int pw = fl_pixel_width;
    const double centreX = (x + w / 2.0 - originX) * pw + 0.5;
    const double centreY = (y + h / 2.0 - originY) * pw + 0.5;
    agg::bezier_arc curve(centreX, centreY, (w * pw - 0.5) / 2, (h * pw - 0.5) / 2, -start * degreesToRadians,
                          -sweep * degreesToRadians);
    agg::path_storage& path = pathStorage();
    path.remove_all();
    path.concat_path(curve);
    if (fill) {
        path.close_polygon();
        fillCurves();
    } else {
        strokeCurves();
    }
}

void OffScreen::arcPoints(int x, int y, int r, double start, double sweep)
{
    const int pw = fl_pixel_width;
    const double centreX = (x + r - originX) * pw + 0.5;
    const double centreY = (y + r - originY) * pw + 0.5;
    const double radius = r * pw;
    const int count = 2 * r;
    agg::path_storage& path = pathStorage();
    path.remove_all();
    for (int i = 0; i < count; ++i) {
        const double theta = (start + i * sweep / (count - 1)) * degreesToRadians;
        const double px = centreX + radius * std::cos(theta);
        const double py = centreY - radius * std::sin(theta);
        if (i == 0)
            path.move_to(px, py);
        else
            path.line_to(px, py);
    }
}

void OffScreen::circleArc(int x, int y, int r, double start, double sweep, bool fill)
{
    if (!drawable() || r <= 0)
        return;
    arcPoints(x, y, r, start, sweep);
    if (!fill) {
        strokePath();
        return;
    }
    agg::path_storage& path = pathStorage();
    const unsigned last = path.total_vertices() - 1;
    double firstX, firstY, lastX, lastY;
    path.vertex(0, &firstX, &firstY);
    path.vertex(last, &lastX, &lastY);
    const int pw = fl_pixel_width;
    const double centreX = (x + r - originX) * pw + 0.5;
    const double centreY = (y + r - originY) * pw + 0.5;
    path.line_to(centreX, centreY);
    path.close_polygon();
    fillPath();
    const SDL_Point centre = logicalPoint(centreX, centreY);
    const SDL_Point edges[] = {logicalPoint(firstX, firstY), centre, centre, logicalPoint(lastX, lastY)};
    lines(edges, 4);
}

void OffScreen::invertedCircleArc(int x, int y, int r, double start, double sweep, bool fill)
{
    if (!drawable() || r <= 0)
        return;
    arcPoints(x, y, r, start, sweep);
    if (!fill) {
        strokePath();
        return;
    }
    double middle = start + sweep / 2;
    if (middle > 360)
        middle -= 360;
    SDL_Point corner;
    if (middle >= 0 && middle < 90)
        corner = SDL_Point{x + 2 * r, y};
    else if (middle >= 90 && middle < 180)
        corner = SDL_Point{x, y};
    else if (middle >= 180 && middle < 270)
        corner = SDL_Point{x, y + 2 * r};
    else
        corner = SDL_Point{x + 2 * r, y + 2 * r};
    agg::path_storage& path = pathStorage();
    const unsigned last = path.total_vertices() - 1;
    double firstX, firstY, lastX, lastY;
    path.vertex(0, &firstX, &firstY);
    path.vertex(last, &lastX, &lastY);
    path.line_to(cx(corner.x), cy(corner.y));
    path.close_polygon();
    fillPath();
    const SDL_Point edges[] = {corner, logicalPoint(firstX, firstY), corner, logicalPoint(lastX, lastY)};
    lines(edges, 4);
}

// --- Images ---

void OffScreen::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int angle)
{
    if (!drawable() || !img || !img->surface())
        return;
    angle %= 360;
    if (angle < 0)
        angle += 360;
    SDL_Surface* src = img->surface();
    SDL_Surface* turned = turnedCopy(src, angle);
    if (turned)
        src = turned;
    const int pw = fl_pixel_width;
    SDL_Rect target{(x - originX) * pw, (y - originY) * pw, src->w * pw, src->h * pw};
    if (pw == 1)
        SDL_BlitSurface(src, nullptr, surface->surface(), &target);
    else
        SDL_BlitScaled(src, nullptr, surface->surface(), &target);
    if (turned)
        SDL_FreeSurface(turned);
}

void OffScreen::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h)
{
    if (!drawable() || !img || !img->surface())
        return;
    SDL_Surface* src = img->surface();
    if (w == src->w && h == src->h) {
        image(img, x, y, 0);
        return;
    }
    const int pw = fl_pixel_width;
    SDL_Rect target{(x - originX) * pw, (y - originY) * pw, w * pw, h * pw};
    SDL_BlitScaled(src, nullptr, surface->surface(), &target);
}

void OffScreen::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int sx, int sy, int w, int h)
{
    if (!drawable() || !img || !img->surface())
        return;
    const int pw = fl_pixel_width;
    SDL_Rect part{sx, sy, w, h};
    SDL_Rect target{(x - originX) * pw, (y - originY) * pw, w * pw, h * pw};
    if (pw == 1)
        SDL_BlitSurface(img->surface(), &part, surface->surface(), &target);
    else
        SDL_BlitScaled(img->surface(), &part, surface->surface(), &target);
}

void OffScreen::unscaled_image(adt::SharedPtr<gui::SdlSurface> img, int x, int y)
{
    const int pw = fl_pixel_width;
    PixelWidthOne one;
    image(img, originX + (x - originX) * pw, originY + (y - originY) * pw, 0);
}

// --- Text ---

void OffScreen::text(const char* str, int n, int x, int y)
{
    if (!drawable() || !sdl_currentFont || !str || n <= 0)
        return;
    if (!inplaceText) {
        text(0, str, n, x, y);
        return;
    }
    const int pw = fl_pixel_width;
    const int left = (x - originX) * pw;
    const int top = (y - originY) * pw - sdl_currentFont->ascent;
    if (gui::RasterFont* bitmap = sdl_currentFont->rasterFont()) {
        gui::RasterPainter::textOut(surface->surface(), bitmap, left, top, adt::LongString(str, n), fl_color_r,
                                    fl_color_g, fl_color_b, fl_color_a);
    } else if (gui::AggFont* outline = sdl_currentFont->aggFont()) {
        canvas->textOut(outline, str, n, left, top, gui::drawOffsetInk, fl_font_scale, fl_color_r, fl_color_g,
                        fl_color_b, fl_color_a, 0);
    }
}

void OffScreen::text(int angle, const char* str, int n, int x, int y)
{
    if (!drawable() || !sdl_currentFont || !str || n <= 0)
        return;
    const FontCacheItem item(adt::LongString(str, n), sdl_currentFont,
                             FontCacheItem::packColor(fl_color_r, fl_color_g, fl_color_b, fl_color_a));
    const int pw = fl_pixel_width;
    const int ascent = sdl_currentFont->ascent;
    FontTexture* texture;
    int top;
    if (std::abs(fl_font_scale - 1.0) < 1e-12) {
        texture = textureCache.getTexture(item, 1.0);
        top = (y - originY) * pw - ascent;
    } else {
        texture = gui::getScalableTexture(item, fl_font_scale);
        top = int((y - originY) * pw - ascent * fl_font_scale);
    }
    if (!texture->surface || !texture->surface->surface())
        return;
    SDL_Surface* target = surface->surface();
    if (clipped)
        SDL_SetClipRect(target, &clipRect);
    {
        PixelWidthOne one;
        image(texture->surface, (x - originX) * pw + originX, top + originY, angle);
    }
    SDL_SetClipRect(target, nullptr);
}

// --- Drawing scope ---

OffScreenDraw::OffScreenDraw(adt::UniquePtr<OffScreen>& owner, int x, int y, int w, int h) : _owner(owner)
{
    init(x, y, w, h);
}

OffScreenDraw::OffScreenDraw(adt::UniquePtr<OffScreen>& owner, Fl_Widget& widget) : _owner(owner)
{
    init(widget.x(), widget.y(), widget.w(), widget.h());
}

OffScreenDraw::~OffScreenDraw()
{
    restore();
    if (_owner && !_owner->texture)
        _owner->flush();
}

void OffScreenDraw::restore()
{
    if (!_saved)
        return;
    draw = _saved;
    _saved = nullptr;
}

void OffScreenDraw::init(int x, int y, int w, int h)
{
    // Starting again inside a scope must not save the off-screen itself as
    // the painter to go back to, nor leave it current if it is replaced.
    restore();
    const int pw = fl_pixel_width;
    const bool reusable = _owner && _owner->width == w && _owner->height == h && _owner->creationPixelWidth == pw;
    if (!reusable) {
        _owner.free();
        if (w < 1 || h < 1)
            return;
        _owner = new OffScreen(x, y, w, h);
    }
    OffScreen& offScreen = *_owner;
    offScreen.texture.free();
    offScreen.originX = x;
    offScreen.originY = y;
    if (offScreen.canvas)
        offScreen.canvas->clear(255, 255, 255, 0);
    _saved = draw;
    draw = &offScreen;
}

void OffScreenDraw::setInplaceText()
{
    if (_owner)
        _owner->inplaceText = true;
}

void OffScreenDraw::flush()
{
    restore();
    if (!_owner)
        return;
    OffScreen& offScreen = *_owner;
    offScreen.flush();
    offScreen.draw(offScreen.originX, offScreen.originY);
}

} // namespace paint
