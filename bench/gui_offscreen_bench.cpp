// Filling 10,000 anti-aliased paths into a 1024 × 1024 surface: through the
// off-screen painter (its path store, the canvas's rasterizer and clip
// boxes, the program's pixel format), against AGG's stock renderer (plain
// BGRA pixel format, base renderer, solid scanline renderer) over the same
// pixels with the same paths and colours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <SDL_rect.h>
#include <SDL_surface.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>

#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_paint_offscreen.h"

namespace {

constexpr int pathCount = 10000;
constexpr int side = 1024;

struct Shape {
    std::vector<SDL_Point> points;
    uint8_t r, g, b, a;
};

// Stars and polygons of 3 to 12 corners, 8 to 48 pixels across, spread over
// the surface; every other one translucent.
const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all = [] {
        std::vector<Shape> result;
        result.reserve(pathCount);
        uint32_t seed = 12345;
        const auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < pathCount; ++i) {
            Shape s;
            const int corners = 3 + int(next(10));
            const bool star = next(2) == 0;
            const double radius = 4 + next(21);
            const double cx = next(side), cy = next(side);
            const double turn = next(360) * 3.14159265 / 180;
            for (int k = 0; k < corners * (star ? 2 : 1); ++k) {
                const double r = star && (k % 2) ? radius / 2 : radius;
                const double t = turn + k * 2 * 3.14159265 / (corners * (star ? 2 : 1));
                s.points.push_back(SDL_Point{int(cx + r * std::cos(t)), int(cy + r * std::sin(t))});
            }
            s.r = uint8_t(next(256));
            s.g = uint8_t(next(256));
            s.b = uint8_t(next(256));
            s.a = i % 2 ? 255 : 160;
            result.push_back(std::move(s));
        }
        return result;
    }();
    return all;
}

void BM_OffScreenPaths(benchmark::State& state)
{
    fl_pixel_width = 1;
    fl_global_alpha = 255;
    paint::OffScreen os(0, 0, side, side);
    const std::vector<Shape>& all = shapes();
    for (auto _ : state) {
        os.clear();
        for (const Shape& s : all) {
            gui::set_full_color(s.r, s.g, s.b, s.a);
            os.polygone(s.points.data(), int(s.points.size()));
        }
        benchmark::DoNotOptimize(os.surface->surface()->pixels);
    }
    state.SetItemsProcessed(state.iterations() * pathCount);
}
BENCHMARK(BM_OffScreenPaths)->Unit(benchmark::kMillisecond);

void BM_StockAggPaths(benchmark::State& state)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(0, side, side, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    agg::rendering_buffer buffer(static_cast<agg::int8u*>(surface->pixels), side, side, surface->pitch);
    agg::pixfmt_bgra32_plain pixels(buffer);
    agg::renderer_base<agg::pixfmt_bgra32_plain> base(pixels);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32_plain>> solid(base);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    agg::path_storage path;
    const std::vector<Shape>& all = shapes();
    for (auto _ : state) {
        base.clear(agg::rgba8(255, 255, 255, 0));
        for (const Shape& s : all) {
            path.remove_all();
            path.move_to(s.points[0].x + 0.5, s.points[0].y + 0.5);
            for (size_t k = 1; k < s.points.size(); ++k)
                path.line_to(s.points[k].x + 0.5, s.points[k].y + 0.5);
            path.close_polygon();
            rasterizer.reset();
            rasterizer.add_path(path);
            solid.color(agg::rgba8(s.r, s.g, s.b, s.a));
            agg::render_scanlines(rasterizer, scanline, solid);
        }
        benchmark::DoNotOptimize(surface->pixels);
    }
    state.SetItemsProcessed(state.iterations() * pathCount);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_StockAggPaths)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
