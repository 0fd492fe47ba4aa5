// Mouse-move dispatch through the widget tree against a flat loop that tests
// the same widgets' rectangles one by one.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"

namespace {

// A leaf that takes enter and move events, as most real widgets do.
class Leaf : public Fl_Widget {
public:
    Leaf(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {}
    int handle(int e) override { return e == FL_ENTER || e == FL_MOVE || e == FL_LEAVE; }
};

constexpr int EVENTS = 1000000;

// 10 x 10 groups of 10 leaves: 1,000 leaves, 110 groups, one window.
struct Tree {
    std::unique_ptr<Fl_Window> root;
    std::vector<Fl_Widget*> leaves;

    Tree()
    {
        Fl_Group::current(nullptr);
        root = std::make_unique<Fl_Window>(0, 0, 1000, 1000);
        for (int i = 0; i < 10; ++i) {
            Fl_Group* band = new Fl_Group(0, i * 100, 1000, 100);
            for (int j = 0; j < 10; ++j) {
                Fl_Group* cell = new Fl_Group(j * 100, i * 100, 100, 100);
                for (int k = 0; k < 10; ++k)
                    leaves.push_back(new Leaf(j * 100 + k * 10, i * 100, 10, 100));
                cell->end();
            }
            band->end();
        }
        root->end();
        root->show();
    }
};

// Positions that visit the whole window, a different leaf each event.
int pointX(int i)
{
    return (i * 37) % 1000;
}

int pointY(int i)
{
    return (i * 91) % 1000;
}

void BM_DispatchMouseMoveThroughTree(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state) {
        int handled = 0;
        for (int i = 0; i < EVENTS; ++i) {
            Fl::e_x = Fl::e_x_root = pointX(i);
            Fl::e_y = Fl::e_y_root = pointY(i);
            handled += Fl::handle(FL_MOVE, tree.root.get());
        }
        benchmark::DoNotOptimize(handled);
    }
    state.SetItemsProcessed(state.iterations() * EVENTS);
}
BENCHMARK(BM_DispatchMouseMoveThroughTree)->Unit(benchmark::kMillisecond);

void BM_FlatLoopOverLeafBounds(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state) {
        long found = 0;
        for (int i = 0; i < EVENTS; ++i) {
            const int x = pointX(i);
            const int y = pointY(i);
            for (size_t n = 0; n < tree.leaves.size(); ++n) {
                const Fl_Widget* w = tree.leaves[n];
                if (x >= w->x() && x < w->x() + w->w() && y >= w->y() && y < w->y() + w->h()) {
                    found += long(n);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * EVENTS);
}
BENCHMARK(BM_FlatLoopOverLeafBounds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
