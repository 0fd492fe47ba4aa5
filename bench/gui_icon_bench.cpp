// The 185 built-in icons drawn at size classes 0, 1 and 2 (16, 24 and 32
// pixels) through the icon list, off screen: cold (a new list, so every SVG
// is parsed, and an empty image cache, so every icon is decoded or
// rasterised), with the SVGs parsed but the image cache empty (decoding and
// rasterising only), and cached (a hash lookup per icon). The cached figure
// is the floor the others compare against.
#include <benchmark/benchmark.h>

#include <memory>

#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_surface.h"

namespace {

class NullPainter : public paint::Painter {
public:
    void primitive(paint::Primitive, int*, int, int, int) override {}
    void point(int, int) override {}
    void line(int, int, int, int) override {}
    void polylineStrip(const SDL_Point*, int) override {}
    void lines(const adt::Array<SDL_Point, true>&) override {}
    void lines(const SDL_Point*, int) override {}
    void polylineLoop(const SDL_Point*, int) override {}
    void rect(const SDL_Rect&) override {}
    void fillRect(const SDL_Rect&) override {}
    void selectionRect(const SDL_Rect&) override {}
    void overRect(const SDL_Rect&) override {}
    void fillTriangle(int, int, int, int, int, int) override {}
    void fillTriangle(SDL_Point, unsigned, unsigned char, SDL_Point, unsigned, unsigned char, SDL_Point, unsigned,
                      unsigned char) override
    {
    }
    void fillQuad(int, int, int, int, int, int, int, int) override {}
    void arc(int, int, int, int, double, double, bool) override {}
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int) override { ++images; }
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int, int) override { ++images; }
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int, int, int, int) override { ++images; }
    void text(const char*, int, int, int) override {}
    void text(int, const char*, int, int, int) override {}
    void clip(int, int, int, int) override {}
    void unclip() override {}
    long images = 0;
};

void drawAll(ImageList& list)
{
    for (int i = 0; i < icons_count; ++i)
        for (gui::ImageSize s : {0, 1, 2})
            list.draw(icons[i].id, s, 0, 0, false, nullptr);
}

struct Setup {
    Setup() : saved(paint::draw) { paint::draw = &painter; fl_pixel_width = 1; }
    ~Setup() { paint::draw = saved; }
    NullPainter painter;
    paint::Painter* saved;
};

void BM_IconsCold(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        gui::standardImageCache.clear();
        ImageList list;
        drawAll(list);
    }
    state.counters["images"] = double(setup.painter.images) / double(state.iterations());
}
BENCHMARK(BM_IconsCold)->Unit(benchmark::kMillisecond);

void BM_IconsParsedUncached(benchmark::State& state)
{
    Setup setup;
    ImageList list;
    drawAll(list);
    for (auto _ : state) {
        gui::standardImageCache.clear();
        drawAll(list);
    }
}
BENCHMARK(BM_IconsParsedUncached)->Unit(benchmark::kMillisecond);

void BM_IconsCached(benchmark::State& state)
{
    Setup setup;
    gui::standardImageCache.clear();
    ImageList list;
    drawAll(list);
    for (auto _ : state)
        drawAll(list);
}
BENCHMARK(BM_IconsCached)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
