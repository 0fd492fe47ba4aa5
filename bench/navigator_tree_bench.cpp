// The navigator tree over 10,000 children of one folder, on the X display
// (run under xvfb-run), each figure against its plain counterpart:
// - expanding the folder from its children reply and paging through every
//   row, against only reading the same reply's records;
// - typing a caption that only the last row starts with, against a plain
//   case-folded substring scan of the same captions.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "bench_window.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/mtd_tree.h"

namespace {

constexpr int kChildren = 10000;
constexpr double kFolderId = 1;

std::string item(uint8_t tag, const std::string& payload)
{
    std::string out(1, char(tag));
    if (payload.size() <= 240) {
        out += char(payload.size());
    } else {
        out = std::string(1, char(0xFF)) + char(tag);
        const uint32_t n = uint32_t(payload.size());
        out.append(reinterpret_cast<const char*>(&n), 4);
    }
    return out + payload;
}

template <class T>
std::string bytesOf(T v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string caption(int i)
{
    return "Форма учёта " + std::to_string(i);
}

// The children reply: one record a child, as the server lists them. The
// names are Windows-1251 on the wire; the digits and the blank are ASCII.
const std::string& childrenReply()
{
    static const std::string reply = [] {
        // "Форма учёта " in Windows-1251.
        const std::string prefix = "\xD4\xEE\xF0\xEC\xE0 \xF3\xF7\xB8\xF2\xE0 ";
        std::string out;
        for (int i = 0; i < kChildren; ++i)
            out += item(1, bytesOf(double(10000 + i))) + item(2, bytesOf(int32_t(11))) +
                   item(3, bytesOf(kFolderId)) + item(4, prefix + std::to_string(i));
        return out;
    }();
    return reply;
}

// A tree whose root holds the folder, expanded from the reply.
struct LoadedTree {
    LoadedTree() : tree(std::make_unique<gui::MtdTreeBase>(serverConnection))
    {
        tree->resize(0, 0, 400, 800);
        tree->rowHeight = 20;
        tree->rootNode = std::make_unique<core::MetadataNode>(serverConnection);
        core::MetadataNode& root = *tree->rootNode;
        root.state = core::MetadataNode::childrenKnown | core::MetadataNode::expanded;
        folder = new core::MetadataNode(serverConnection);
        folder->id = kFolderId;
        folder->parent = &root;
        root.children.pushBack(folder);
    }
    void expand()
    {
        adt::TaggedBufferReader reader(childrenReply().data(), childrenReply().size());
        folder->updateChildren(reader);
        folder->state |= core::MetadataNode::childrenKnown | core::MetadataNode::expanded;
        tree->rootNode->changeCount += 1;
        tree->relayout();
        tree->layout();
    }

    std::unique_ptr<gui::MtdTreeBase> tree;
    core::MetadataNode* folder = nullptr;
};

bool window(benchmark::State& state)
{
    if (vuro_bench::openScreenWindow("navigator", 800, 600))
        return true;
    state.SkipWithError("no display");
    return false;
}

void BM_ExpandAndPageThrough10000(benchmark::State& state)
{
    if (!window(state))
        return;
    for (auto _ : state) {
        LoadedTree t;
        t.expand();
        while (t.tree->currentRow < t.tree->rowCount() - 1)
            t.tree->pageDown();
        benchmark::DoNotOptimize(t.tree->topRow);
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_ExpandAndPageThrough10000)->Unit(benchmark::kMillisecond);

void BM_ReadChildrenReply10000(benchmark::State& state)
{
    for (auto _ : state) {
        adt::TaggedBufferReader reader(childrenReply().data(), childrenReply().size());
        core::NodeInfo info;
        int count = 0;
        while (core::GetNodeInfoTask::extractInfo(reader, info))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_ReadChildrenReply10000)->Unit(benchmark::kMillisecond);

void BM_TypeToSearch10000(benchmark::State& state)
{
    if (!window(state))
        return;
    LoadedTree t;
    t.expand();
    const adt::LongString text(caption(kChildren - 1).c_str());
    for (auto _ : state) {
        t.tree->currentRow = 0;
        t.tree->searchText(text, 0);
        benchmark::DoNotOptimize(t.tree->currentRow);
    }
    if (t.tree->currentRow != t.tree->rowCount() - 1)
        state.SkipWithError("the last row was not found");
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_TypeToSearch10000)->Unit(benchmark::kMicrosecond);

void BM_CaseFoldedScan10000(benchmark::State& state)
{
    std::vector<std::string> captions;
    for (int i = 0; i < kChildren; ++i)
        captions.push_back(caption(i));
    const std::string text = caption(kChildren - 1);
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < kChildren && found < 0; ++i)
            if (core::containsText(adt::StringView(text.c_str()), adt::StringView(captions[size_t(i)].c_str())))
                found = i;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_CaseFoldedScan10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
