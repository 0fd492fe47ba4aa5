// Merging 10,000 pushed notifications (100 topics of 100) into a centre
// that already holds them with other texts, so that every one is found,
// compared and versioned, against reading the same block's bytes alone.
// The ratio tells what the merge costs over parsing.
#include <benchmark/benchmark.h>

#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/syswin/notify_window.h"

namespace {

constexpr int topicCount = 100;
constexpr int perTopic = 100;

adt::MemoryBuffer block(const char* version)
{
    adt::MemoryTaggedWriter w;
    for (int t = 0; t < topicCount; ++t) {
        const double id = t + 1;
        w.PutRaw(1, &id, sizeof id);
        w.PutAnsiUtf8(2, adt::LongString("Тема"));
        for (int n = 0; n < perTopic; ++n) {
            adt::MemoryTaggedWriter item;
            item.PutFlag(1);
            item.PutAnsiUtf8(2, adt::LongString(std::to_string(n).c_str()));
            item.PutAnsiUtf8(3, adt::LongString((std::string("Сообщение ") + version).c_str()));
            w.Put(5, item);
        }
    }
    adt::MemoryBuffer out;
    w.AssignTo(out);
    return out;
}

void BM_MergePushedNotifications(benchmark::State& state)
{
    adt::MemoryBuffer first = block("1");
    adt::MemoryBuffer second = block("2");
    for (auto _ : state) {
        state.PauseTiming();
        notify::NotifyView::resetForTests();
        notify::NotifyView& view = notify::NotifyView::instance();
        view.showNotifyIcon(first);
        state.ResumeTiming();
        view.showNotifyIcon(second);
        benchmark::DoNotOptimize(view.topics().count());
    }
    notify::NotifyView::resetForTests();
    state.counters["notifications"] = topicCount * perTopic;
}

void BM_ParseTheBlockAlone(benchmark::State& state)
{
    adt::MemoryBuffer second = block("2");
    notify::NotifyView& view = notify::NotifyView::instance();
    for (auto _ : state) {
        notify::TopicList topics;
        view.getTopicsList(second, topics, false);
        benchmark::DoNotOptimize(topics.count());
        for (auto& t : topics)
            for (auto& n : t->_notifications)
                n->_topic = nullptr;
    }
    notify::NotifyView::resetForTests();
    state.counters["notifications"] = topicCount * perTopic;
}

BENCHMARK(BM_MergePushedNotifications)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTheBlockAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
