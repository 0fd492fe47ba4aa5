#include "thinclient/gui/gui_agg_transform.h"

#include <SDL2/SDL_surface.h>

#include <cmath>
#include <cstdint>

#include <agg2/agg_basics.h>
#include <agg2/agg_image_accessors.h>
#include <agg2/agg_image_filters.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>
#include <agg2/agg_span_allocator.h>
#include <agg2/agg_span_image_filter_rgb.h>
#include <agg2/agg_span_image_filter_rgba.h>
#include <agg2/agg_span_interpolator_linear.h>
#include <agg2/agg_trans_affine.h>

namespace agg {

// Nearest-pixel sampling of a 32-bit source; positions outside it read the
// background colour. The sample is the pixel whose centre lies nearest above
// and to the left of the position, so a transform that maps pixel centres
// onto pixel centres copies the source exactly.
template <class Source, class Interpolator>
class span_image_filter_rgba_noaa_clip : public span_image_filter<Source, Interpolator> {
public:
    typedef Source source_type;
    typedef typename source_type::color_type color_type;
    typedef typename source_type::order_type order_type;
    typedef Interpolator interpolator_type;
    typedef span_image_filter<source_type, interpolator_type> base_type;
    typedef typename color_type::value_type value_type;

    span_image_filter_rgba_noaa_clip(source_type& src, const color_type& back_color, interpolator_type& inter)
        : base_type(src, inter, 0), m_back_color(back_color)
    {
    }

    void generate(color_type* span, int x, int y, unsigned len)
    {
        base_type::interpolator().begin(x + base_type::filter_dx_dbl(), y + base_type::filter_dy_dbl(), len);
        const int maxx = int(base_type::source().width()) - 1;
        const int maxy = int(base_type::source().height()) - 1;
        do {
            int x_hr;
            int y_hr;
            base_type::interpolator().coordinates(&x_hr, &y_hr);
            x_hr -= base_type::filter_dx_int();
            y_hr -= base_type::filter_dy_int();
            const int x_lr = x_hr >> image_subpixel_shift;
            const int y_lr = y_hr >> image_subpixel_shift;
            if (x_hr < 0 || y_hr < 0 || x_lr > maxx || y_lr > maxy) {
                *span = m_back_color;
            } else {
                const value_type* p = (const value_type*)base_type::source().row_ptr(y_lr) + (x_lr << 2);
                span->r = p[order_type::R];
                span->g = p[order_type::G];
                span->b = p[order_type::B];
                span->a = p[order_type::A];
            }
            ++span;
            ++base_type::interpolator();
        } while (--len);
    }

private:
    color_type m_back_color;
};

// General RGB filter over a filter table, rounding the weighted sum to the
// nearest value (the packaged AGG truncates it, which darkens every filtered
// pixel by up to one step).
template <class Source, class Interpolator>
class span_image_filter_rgb_rounded : public span_image_filter<Source, Interpolator> {
public:
    typedef Source source_type;
    typedef typename source_type::color_type color_type;
    typedef typename source_type::order_type order_type;
    typedef Interpolator interpolator_type;
    typedef span_image_filter<source_type, interpolator_type> base_type;
    typedef typename color_type::value_type value_type;

    span_image_filter_rgb_rounded(source_type& src, interpolator_type& inter, image_filter_lut& filter)
        : base_type(src, inter, &filter)
    {
    }

    void generate(color_type* span, int x, int y, unsigned len)
    {
        base_type::interpolator().begin(x + base_type::filter_dx_dbl(), y + base_type::filter_dy_dbl(), len);
        const unsigned diameter = base_type::filter().diameter();
        const int start = base_type::filter().start();
        const int16* weights = base_type::filter().weight_array();
        do {
            base_type::interpolator().coordinates(&x, &y);
            x -= base_type::filter_dx_int();
            y -= base_type::filter_dy_int();
            const int x_lr = x >> image_subpixel_shift;
            const int y_lr = y >> image_subpixel_shift;
            const int x_fract = x & image_subpixel_mask;
            int y_hr = image_subpixel_mask - (y & image_subpixel_mask);
            long fg[3] = {image_filter_scale / 2, image_filter_scale / 2, image_filter_scale / 2};
            const value_type* p = (const value_type*)base_type::source().span(x_lr + start, y_lr + start, diameter);
            for (unsigned row = 0;;) {
                const int weight_y = weights[y_hr];
                int x_hr = image_subpixel_mask - x_fract;
                for (unsigned col = 0;;) {
                    const int weight = (weight_y * weights[x_hr] + image_filter_scale / 2) >> image_filter_shift;
                    fg[0] += weight * p[0];
                    fg[1] += weight * p[1];
                    fg[2] += weight * p[2];
                    if (++col == diameter)
                        break;
                    x_hr += image_subpixel_scale;
                    p = (const value_type*)base_type::source().next_x();
                }
                if (++row == diameter)
                    break;
                y_hr += image_subpixel_scale;
                p = (const value_type*)base_type::source().next_y();
            }
            for (long& v : fg) {
                v >>= image_filter_shift;
                v = v < 0 ? 0 : v > 255 ? 255 : v;
            }
            span->r = value_type(fg[order_type::R]);
            span->g = value_type(fg[order_type::G]);
            span->b = value_type(fg[order_type::B]);
            span->a = 255;
            ++span;
            ++base_type::interpolator();
        } while (--len);
    }
};

} // namespace agg

namespace gui {

namespace {

// Premultiplied blending of B, G, R, A pixels with 8-bit shifts rather than
// rounded products, so that the results are the exact integers callers rely
// on (a half-covered translucent pixel comes out the same on every build).
class PremultipliedBgra {
public:
    typedef agg::rgba8 color_type;
    typedef agg::order_bgra order_type;
    typedef agg::rendering_buffer::row_data row_data;

    explicit PremultipliedBgra(agg::rendering_buffer& buffer) : _buffer(buffer) {}

    unsigned width() const { return _buffer.width(); }
    unsigned height() const { return _buffer.height(); }

    void blend_color_hspan(int x, int y, unsigned len, const color_type* colors, const agg::int8u* covers,
                           agg::int8u cover)
    {
        agg::int8u* p = _buffer.row_ptr(y) + x * 4;
        for (unsigned i = 0; i < len; ++i, p += 4, ++colors)
            blend(p, *colors, covers ? *covers++ : cover);
    }

private:
    static void blend(agg::int8u* p, const color_type& c, unsigned cover)
    {
        if (c.a == 0)
            return;
        if (cover == agg::cover_full) {
            if (c.a == 255) {
                p[order_type::R] = c.r;
                p[order_type::G] = c.g;
                p[order_type::B] = c.b;
                p[order_type::A] = 255;
                return;
            }
            const unsigned rest = 255 - c.a;
            p[order_type::R] = agg::int8u(((p[order_type::R] * rest) >> 8) + c.r);
            p[order_type::G] = agg::int8u(((p[order_type::G] * rest) >> 8) + c.g);
            p[order_type::B] = agg::int8u(((p[order_type::B] * rest) >> 8) + c.b);
            p[order_type::A] = agg::int8u(255 - (((255 - p[order_type::A]) * rest) >> 8));
            return;
        }
        const unsigned alpha = (c.a * (cover + 1)) >> 8;
        const unsigned rest = 255 - alpha;
        const unsigned weight = cover + 1;
        p[order_type::R] = agg::int8u((p[order_type::R] * rest + c.r * weight) >> 8);
        p[order_type::G] = agg::int8u((p[order_type::G] * rest + c.g * weight) >> 8);
        p[order_type::B] = agg::int8u((p[order_type::B] * rest + c.b * weight) >> 8);
        p[order_type::A] = agg::int8u(255 - (((255 - p[order_type::A]) * rest) >> 8));
    }

    agg::rendering_buffer& _buffer;
};

void attach(agg::rendering_buffer& buffer, SDL_Surface* surface)
{
    buffer.attach(static_cast<agg::int8u*>(surface->pixels), unsigned(surface->w), unsigned(surface->h),
                  surface->pitch);
}

void addRectangle(agg::rasterizer_scanline_aa<>& rasterizer, int w, int h)
{
    rasterizer.move_to_d(0, 0);
    rasterizer.line_to_d(w, 0);
    rasterizer.line_to_d(w, h);
    rasterizer.line_to_d(0, h);
    rasterizer.close_polygon();
}

} // namespace

void prepareSurfaceWithTransform(SDL_Surface* source, SDL_Surface* destination, double scaleX, double scaleY,
                                 double angle, SDL_Color background, SDL_Point offset, int clipWidth,
                                 int clipHeight, bool fill)
{
    if (!source || !destination || std::fabs(scaleX) < 1e-12 || std::fabs(scaleY) < 1e-12)
        return;
    agg::rendering_buffer sourceBuffer;
    agg::rendering_buffer targetBuffer;
    attach(sourceBuffer, source);
    attach(targetBuffer, destination);
    PremultipliedBgra target(targetBuffer);
    agg::renderer_base<PremultipliedBgra> renderer(target);

    const int dw = destination->w;
    const int dh = destination->h;
    if (fill && dw != 0 && dh != 0) {
        for (int y = 0; y < dh; ++y) {
            agg::int8u* p = targetBuffer.row_ptr(y);
            for (int x = 0; x < dw; ++x, p += 4) {
                p[0] = background.b;
                p[1] = background.g;
                p[2] = background.r;
                p[3] = 255;
            }
        }
    }

    agg::trans_affine matrix;
    matrix *= agg::trans_affine_translation(offset.x - dw / 2, offset.y - dh / 2);
    matrix *= agg::trans_affine_rotation(angle);
    matrix *= agg::trans_affine_scaling(scaleX, scaleY);
    matrix *= agg::trans_affine_translation(source->w / 2, source->h / 2);

    agg::rasterizer_scanline_aa<> rasterizer;
    rasterizer.clip_box(0, 0, clipWidth, clipHeight);
    addRectangle(rasterizer, dw, dh);

    typedef agg::span_interpolator_linear<agg::trans_affine> Interpolator;
    Interpolator interpolator(matrix);
    agg::pixfmt_bgra32 sourcePixels(sourceBuffer);
    const agg::rgba8 transparent(0, 0, 0, 0);
    agg::scanline_u8 scanline;
    agg::span_allocator<agg::rgba8> allocator;
    if (fill) {
        agg::span_image_filter_rgba_noaa_clip<agg::pixfmt_bgra32, Interpolator> spans(sourcePixels, transparent,
                                                                                      interpolator);
        agg::render_scanlines_aa(rasterizer, scanline, renderer, allocator, spans);
    } else {
        agg::span_image_filter_rgba_bilinear_clip<agg::pixfmt_bgra32, Interpolator> spans(sourcePixels, transparent,
                                                                                          interpolator);
        agg::render_scanlines_aa(rasterizer, scanline, renderer, allocator, spans);
    }
}

void prepareSurfaceWithScale(SDL_Surface* source, SDL_Surface* destination, double scale, SDL_Color background)
{
    if (!destination || !source || scale == 0)
        return;
    agg::rendering_buffer sourceBuffer;
    agg::rendering_buffer targetBuffer;
    attach(sourceBuffer, source);
    attach(targetBuffer, destination);
    agg::pixfmt_bgr24 sourcePixels(sourceBuffer);
    agg::pixfmt_bgr24 targetPixels(targetBuffer);
    agg::renderer_base<agg::pixfmt_bgr24> renderer(targetPixels);
    const int dw = destination->w;
    const int dh = destination->h;
    if (dw != 0 && dh != 0)
        renderer.clear(agg::rgba8(background.r, background.g, background.b, 255));

    agg::trans_affine matrix = agg::trans_affine_scaling(1.0 / scale, 1.0 / scale);
    agg::image_filter_lut filter(agg::image_filter_bicubic(), true);

    agg::rasterizer_scanline_aa<> rasterizer;
    rasterizer.clip_box(0, 0, dw, dh);
    addRectangle(rasterizer, dw, dh);

    typedef agg::span_interpolator_linear<agg::trans_affine> Interpolator;
    typedef agg::image_accessor_clip<agg::pixfmt_bgr24> Accessor;
    Interpolator interpolator(matrix);
    Accessor accessor(sourcePixels, agg::rgba8(0, 0, 0, 255));
    agg::span_image_filter_rgb_rounded<Accessor, Interpolator> spans(accessor, interpolator, filter);
    agg::scanline_u8 scanline;
    agg::span_allocator<agg::rgba8> allocator;
    agg::render_scanlines_aa(rasterizer, scanline, renderer, allocator, spans);
}

} // namespace gui
