// Rendering SVG icons at the three common icon sizes: parsing and painting
// from text (cold), painting an icon parsed once (cached), and as the
// reference AGG's stock anti-aliased scanline renderer filling and stroking
// the same parsed outlines into a stock RGBA pixel format.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>

#include "adt/adt_string.h"
#include "common/svg_renderer.h"

namespace {

// Icons of the kinds the client draws: outlines with round joins, filled
// rounded shapes, arcs, a gradient and colour roles.
const char* const kIcons[] = {
    R"~(<svg width="24" height="24" viewBox="0 0 24 24"><path d="M4 12l5 5L20 6" fill="none" stroke="#333"
        stroke-width="2" stroke-linecap="round" stroke-linejoin="round" _color="color"/></svg>)~",
    R"~(<svg width="24" height="24" viewBox="0 0 24 24"><rect x="3" y="3" width="18" height="18" rx="3"
        fill="#2a7" _color="color"/><path d="M7 12h10M12 7v10" stroke="#fff" stroke-width="2"/></svg>)~",
    R"~(<svg width="24" height="24" viewBox="0 0 24 24"><circle cx="11" cy="11" r="7" fill="none" stroke="#444"
        stroke-width="2"/><path d="M16 16l5 5" stroke="#444" stroke-width="3" stroke-linecap="round"/></svg>)~",
    R"~(<svg width="24" height="24" viewBox="0 0 24 24"><defs><linearGradient id="g" x2="0" y2="1">
        <stop offset="0" stop-color="#fd5"/><stop offset="1" stop-color="#c80"/></linearGradient></defs>
        <path d="M3 7h7l2 2h9v11H3z" fill="url(#g)" stroke="#a60"/></svg>)~",
    R"~(<svg width="24" height="24" viewBox="0 0 24 24"><path d="M12 2a10 10 0 1 0 0.01 0zM11 6h2v8h-2zM11 16h2v2h-2z"
        fill="#d33" fill-rule="evenodd" _color="color" _hover_color="hover_color"/></svg>)~",
    R"~(<svg width="24" height="24" viewBox="0 0 24 24"><path d="M4 6h16M4 12h16M4 18h16" stroke="#555"
        stroke-width="2" stroke-dasharray="3 1"/></svg>)~",
};

struct Parsed {
    std::vector<SvgIcon*> icons;
    Parsed()
    {
        for (const char* text : kIcons) {
            icons.push_back(new SvgIcon);
            icons.back()->parse(adt::LongString(text));
        }
    }
};

const Parsed& parsed()
{
    static const Parsed p;
    return p;
}

void BM_SvgCold(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    std::vector<unsigned char> pixels(side * side * 4);
    for (auto _ : state) {
        for (const char* text : kIcons)
            renderSVG(adt::LongString(text), pixels.data(), side, side, int(side * 4));
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kIcons)));
}

void BM_SvgCached(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    std::vector<unsigned char> pixels(side * side * 4);
    SvgParameters params;
    params.color = 0x2060C000;
    params.set = SvgParameters::ColorSet;
    for (auto _ : state) {
        for (const SvgIcon* icon : parsed().icons)
            icon->renderABGR(pixels.data(), side, side, int(side * 4), params);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kIcons)));
}

// The same parsed outlines through AGG: cubic curves flattened by AGG, fills
// with the shape's rule, strokes through AGG's stroker with the same width.
void BM_AggReference(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    std::vector<nano___::NSVGimage*> images;
    for (const char* text : kIcons) {
        std::string copy = text;
        images.push_back(nano___::nsvgParse(copy.data(), "px", 96));
    }
    std::vector<unsigned char> pixels(side * side * 4);
    agg::rendering_buffer buffer(pixels.data(), side, side, int(side * 4));
    agg::pixfmt_rgba32 format(buffer);
    agg::renderer_base<agg::pixfmt_rgba32> base(format);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_rgba32>> solid(base);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    for (auto _ : state) {
        for (nano___::NSVGimage* image : images) {
            base.clear(agg::rgba8(0, 0, 0, 0));
            const double scale = side / image->width;
            for (const nano___::NSVGshape* shape = image->shapes; shape; shape = shape->next) {
                agg::path_storage path;
                for (const nano___::NSVGpath* p = shape->paths; p; p = p->next) {
                    path.move_to(p->pts[0] * scale, p->pts[1] * scale);
                    for (int i = 1; i + 2 < p->npts; i += 3) {
                        path.curve4(p->pts[i * 2] * scale, p->pts[i * 2 + 1] * scale, p->pts[i * 2 + 2] * scale,
                                    p->pts[i * 2 + 3] * scale, p->pts[i * 2 + 4] * scale, p->pts[i * 2 + 5] * scale);
                    }
                    if (p->closed)
                        path.close_polygon();
                }
                agg::conv_curve<agg::path_storage> curves(path);
                if (shape->fill.type != nano___::NSVG_PAINT_NONE) {
                    rasterizer.reset();
                    rasterizer.filling_rule(shape->fillRule ? agg::fill_even_odd : agg::fill_non_zero);
                    rasterizer.add_path(curves);
                    solid.color(agg::rgba8(200, 100, 50, 255));
                    agg::render_scanlines(rasterizer, scanline, solid);
                }
                if (shape->stroke.type != nano___::NSVG_PAINT_NONE) {
                    agg::conv_stroke<agg::conv_curve<agg::path_storage>> stroke(curves);
                    stroke.width(shape->strokeWidth * scale);
                    rasterizer.reset();
                    rasterizer.filling_rule(agg::fill_non_zero);
                    rasterizer.add_path(stroke);
                    solid.color(agg::rgba8(50, 50, 50, 255));
                    agg::render_scanlines(rasterizer, scanline, solid);
                }
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    for (nano___::NSVGimage* image : images)
        nano___::nsvgDelete(image);
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kIcons)));
}

} // namespace

BENCHMARK(BM_SvgCold)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_SvgCached)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_AggReference)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK_MAIN();
