// Editing and showing text: one keystroke (a one-character replace) in the
// middle of a full 32,767-character field against moving the same text by
// one byte and counting its characters, which any such edit must do; and a
// memo taking 100,000 appended lines and drawing its visible page against
// counting the lines with memchr. The ratios tell what the field's undo
// record and repaint bookkeeping, and the memo's line metrics, add.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_memo.h"

namespace {

// Fixed advances and no pixels: the figures measure the widgets.
class FixedDriver : public Fl_Graphics_Driver {
public:
    double width(const char*, int n) override { return n * 6.0; }
    double width(unsigned int) override { return 6.0; }
    int height() override { return 16; }
    int descent() override { return 4; }
    void draw(const char*, int, int, int) override {}
};

struct Drawing {
    Drawing()
    {
        saved = fl_graphics_driver;
        fl_graphics_driver = &driver;
    }
    ~Drawing() { fl_graphics_driver = saved; }
    FixedDriver driver;
    Fl_Graphics_Driver* saved;
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope{&painter};
};

// 32,767 characters, one in four of them Cyrillic.
std::string fullText()
{
    std::string text;
    for (int i = 0; i < 32767; ++i)
        text += i % 4 == 0 ? "\xD0\xB6" : "a";
    return text;
}

int countUtf8(const char* s, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return count;
}

void BM_InputKeystroke(benchmark::State& state)
{
    Drawing drawing;
    const std::string text = fullText();
    gui::Input in;
    in.value(text.c_str(), int(text.size()));
    const int middle = int(text.size() / 2) & ~3;
    for (auto _ : state) {
        in.replace(middle, middle + 1, "b", 1);
        benchmark::DoNotOptimize(in.value());
    }
    gui::Input::resetSharedStateForTests();
}
BENCHMARK(BM_InputKeystroke);

void BM_MemmoveAndCountUtf8(benchmark::State& state)
{
    std::string text = fullText();
    const size_t middle = text.size() / 2;
    for (auto _ : state) {
        std::memmove(&text[middle + 1], &text[middle], text.size() - middle - 1);
        std::memmove(&text[middle], &text[middle + 1], text.size() - middle - 1);
        benchmark::DoNotOptimize(countUtf8(text.data(), int(text.size())));
    }
}
BENCHMARK(BM_MemmoveAndCountUtf8);

void BM_MemoAppendAndDraw(benchmark::State& state)
{
    Drawing drawing;
    for (auto _ : state) {
        gui::Memo memo;
        memo.resize(0, 0, 400, 300);
        for (int i = 0; i < 100000; ++i)
            memo.addTextBuf("log line with some words in it", true);
        memo.damage(FL_DAMAGE_ALL);
        memo.draw();
        benchmark::DoNotOptimize(memo.lineCount);
        drawing.painter.calls.clear();
    }
}
BENCHMARK(BM_MemoAppendAndDraw)->Unit(benchmark::kMillisecond);

void BM_AppendAndCountLinesWithMemchr(benchmark::State& state)
{
    for (auto _ : state) {
        std::string buffer;
        for (int i = 0; i < 100000; ++i) {
            buffer += "log line with some words in it";
            buffer += '\n';
        }
        int lines = 0;
        for (const char* p = buffer.data(); (p = static_cast<const char*>(
                                                 std::memchr(p, '\n', buffer.data() + buffer.size() - p)));
             ++p)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_AppendAndCountLinesWithMemchr)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
