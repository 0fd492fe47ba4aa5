// The image widget and the rulers against plain work of the same size.
// Pictures: a 4096 x 4096 picture placed into a 400 x 300 widget in each
// sizing mode (the drawing rectangle, the smoothed copy where the mode makes
// one, the part cut for a natural-size picture, and the draw call), against
// SDL scaling the same picture into 400 x 300 alone. Rulers: 10,000 ticks
// collected into one batch and drawn in one call per colour, against
// handing the same segments to the painter one by one. The painter counts
// calls and draws nothing, so the figures are the widgets' own work.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "adt/adt_array.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_rulers.h"

namespace {

class CountingPainter : public paint::Painter {
public:
    void primitive(paint::Primitive, int*, int, int, int) override { ++calls; }
    void point(int, int) override { ++calls; }
    void line(int, int, int, int) override { ++calls; }
    void polylineStrip(const SDL_Point*, int) override { ++calls; }
    void lines(const adt::Array<SDL_Point, true>&) override { ++calls; }
    void lines(const SDL_Point*, int) override { ++calls; }
    void polylineLoop(const SDL_Point*, int) override { ++calls; }
    void rect(const SDL_Rect&) override { ++calls; }
    void fillRect(const SDL_Rect&) override { ++calls; }
    void selectionRect(const SDL_Rect&) override { ++calls; }
    void overRect(const SDL_Rect&) override { ++calls; }
    void fillTriangle(int, int, int, int, int, int) override { ++calls; }
    void fillTriangle(SDL_Point, unsigned, unsigned char, SDL_Point, unsigned, unsigned char, SDL_Point, unsigned,
                      unsigned char) override
    {
        ++calls;
    }
    void fillQuad(int, int, int, int, int, int, int, int) override { ++calls; }
    void arc(int, int, int, int, double, double, bool) override { ++calls; }
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int) override { ++calls; }
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int, int) override { ++calls; }
    void image(adt::SharedPtr<gui::SdlSurface>, int, int, int, int, int, int) override { ++calls; }
    void text(const char*, int, int, int) override { ++calls; }
    void text(int, const char*, int, int, int) override { ++calls; }
    void clip(int, int, int, int) override {}
    void unclip() override {}

    long calls = 0;
};

class PainterScope {
public:
    explicit PainterScope(paint::Painter* p) : _saved(paint::draw) { paint::draw = p; }
    ~PainterScope() { paint::draw = _saved; }

private:
    paint::Painter* _saved;
};

constexpr int PictureSide = 4096;

SDL_Surface* bigSurface()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, PictureSide, PictureSide, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 140, 200, 255));
    return s;
}

adt::MemoryBuffer bigPng()
{
    SDL_Surface* s = bigSurface();
    std::vector<char> bytes(64u << 20);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    IMG_SavePNG_RW(s, rw, 0);
    const Sint64 n = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    adt::MemoryBuffer out;
    out.Assign(bytes.data(), size_t(n));
    return out;
}

enum Mode { Natural, Centred, Stretched, Proportional, ShownWhole };

void BM_ImageWidgetMode(benchmark::State& state)
{
    const Mode mode = Mode(state.range(0));
    gui::Image image(bigPng(), nullptr);
    CountingPainter painter;
    PainterScope scope(&painter);
    image.resize(0, 0, 400, 300);
    image.setResourceParams(false, mode == Centred, mode == Stretched || mode == Proportional, mode == Proportional,
                            mode == ShownWhole);
    int step = 0;
    for (auto _ : state) {
        // A size change makes the widget place (and, where its mode asks,
        // smooth) the picture again before drawing it.
        image.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
        image.resize(0, 0, 400 - (step & 1), 300);
        image.layout();
        image.draw();
        ++step;
    }
    state.counters["draw calls"] = double(painter.calls) / double(step);
}
BENCHMARK(BM_ImageWidgetMode)->DenseRange(Natural, ShownWhole)->Unit(benchmark::kMillisecond);

void BM_SdlScalesThePictureAlone(benchmark::State& state)
{
    SDL_Surface* source = bigSurface();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect to{0, 0, 400, 300};
    for (auto _ : state) {
        SDL_BlitScaled(source, nullptr, target, &to);
        benchmark::DoNotOptimize(target->pixels);
    }
    SDL_FreeSurface(target);
    SDL_FreeSurface(source);
}
BENCHMARK(BM_SdlScalesThePictureAlone)->Unit(benchmark::kMillisecond);

// Scale 2 with a label step of 10 puts a small tick every 2 pixels: 20,000
// pixels of ruler hold 10,000 of them. Without a font table the labels
// measure nothing, so the whole ruler also draws a label every 20 pixels.
constexpr int RulerLength = 20000;

void BM_RulerTicksInOneBatch(benchmark::State& state)
{
    gui::Rulers rulers;
    rulers.resize(0, 0, RulerLength, 40);
    rulers.scale = 2;
    CountingPainter painter;
    PainterScope scope(&painter);
    for (auto _ : state)
        rulers.drawRulers();
    state.counters["painter calls"] = double(painter.calls) / double(state.iterations());
}
BENCHMARK(BM_RulerTicksInOneBatch)->Unit(benchmark::kMicrosecond);

// The ticks alone as the rulers collect them: one batch, one call.
void BM_TickBatchAlone(benchmark::State& state)
{
    CountingPainter painter;
    PainterScope scope(&painter);
    for (auto _ : state) {
        gui::Lines lines;
        lines.online = true;
        const int layer = lines.addLayer(0x80808000u);
        for (int i = 0; i < RulerLength / 2; ++i)
            lines.addLine(layer, i * 2, 20, i * 2, 21);
        lines.draw();
    }
    state.counters["painter calls"] = double(painter.calls) / double(state.iterations());
}
BENCHMARK(BM_TickBatchAlone)->Unit(benchmark::kMicrosecond);

void BM_RulerTicksOneByOne(benchmark::State& state)
{
    CountingPainter painter;
    PainterScope scope(&painter);
    for (auto _ : state) {
        fl_color(0x80808000u);
        for (int i = 0; i < RulerLength / 2; ++i)
            fl_line(i * 2, 20, i * 2, 21);
    }
    state.counters["painter calls"] = double(painter.calls) / double(state.iterations());
}
BENCHMARK(BM_RulerTicksOneByOne)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
