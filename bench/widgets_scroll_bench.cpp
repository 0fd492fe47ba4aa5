// Scrolling a group of 10,000 rows by wheel steps: the wheel event, the
// offset, and the layout pass that shifts the content and lays it out
// again, against moving the content by hand by the same amount. The ratio
// tells what the scrollable group's pass adds to the plain offset change.
#include <benchmark/benchmark.h>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_scrollable_group.h"

namespace {

constexpr int RowCount = 10000;
constexpr int RowH = 20;

class Row : public gui::Widget<Fl_Widget> {
public:
    Row() : gui::Widget<Fl_Widget>(nullptr, gui::ws0x0) {}
    void draw() override {}
};

struct Scene {
    Scene()
    {
        content = new gui::Group(nullptr, gui::ws0x0);
        content->resize(0, 0, 300, RowCount * RowH);
        for (int i = 0; i < RowCount; ++i) {
            auto* row = new Row();
            row->resize(0, i * RowH, 300, RowH);
            content->add(row);
        }
        group.add(content);
        group.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
        group.layout();
    }

    gui::ScrollableGroup group;
    gui::Group* content = nullptr;
};

// Down to the end and back up again, one step at a time.
int nextDirection(int direction, int offset, int maxOffset)
{
    if (direction > 0 && offset >= maxOffset)
        return -1;
    if (direction < 0 && offset <= 0)
        return 1;
    return direction;
}

void BM_WheelStepThroughTheGroup(benchmark::State& state)
{
    Scene scene;
    Fl::e_x = Fl::e_y = 50;
    int direction = 1;
    const int maxOffset = scene.group._vTotal - scene.group._vPage;
    for (auto _ : state) {
        direction = nextDirection(direction, scene.group._vOffset, maxOffset);
        Fl::e_dy = direction;
        scene.group.handle(FL_MOUSEWHEEL);
        scene.group.layout();
        benchmark::DoNotOptimize(scene.content->y());
    }
    Fl::e_dy = 0;
}
BENCHMARK(BM_WheelStepThroughTheGroup);

void BM_PlainOffsetChange(benchmark::State& state)
{
    Scene scene;
    int direction = 1;
    int offset = 0;
    const int maxOffset = scene.group._vTotal - scene.group._vPage;
    for (auto _ : state) {
        direction = nextDirection(direction, offset, maxOffset);
        offset += 10 * direction;
        scene.content->position(0, -offset);
        scene.content->layoutFlags = 0;
        scene.group.layoutFlags = 0;
        benchmark::DoNotOptimize(scene.content->y());
    }
}
BENCHMARK(BM_PlainOffsetChange);

} // namespace

BENCHMARK_MAIN();
