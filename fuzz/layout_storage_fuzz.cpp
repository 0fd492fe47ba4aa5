// Reads arbitrary bytes as the stored layout of a form (the first byte picks
// a flow layout, a grid, a vertical list or a widget ranking), writes what
// was read and reads that again: the second writing must give the same
// bytes. Reader exceptions are the expected answer to bad bytes; anything
// else (an assertion, a sanitizer report, a changed second writing) is a
// finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/gui_horz_layout.h"
#include "thinclient/gui/widgets/gui_ranking.h"

namespace {

std::unique_ptr<gui::Layout> makeLayout(uint8_t kind)
{
    switch (kind % 4) {
    case 1:
        return std::make_unique<gui::HorzLayout>();
    case 2:
        return std::make_unique<gui::GridLayout>();
    case 3:
        return std::make_unique<gui::VertLayout>();
    default:
        return nullptr;
    }
}

template <class T>
void storeTo(const T& object, adt::MemoryBuffer& out)
{
    adt::MemoryTaggedWriter w;
    object.store(w);
    w.AssignTo(out);
}

template <class Make>
void roundTrip(const uint8_t* data, size_t size, Make make)
{
    auto first = make();
    adt::TaggedBufferReader reader(data, size);
    try {
        first->load(reader);
    } catch (const adt::TaggedReaderException&) {
        return;
    }
    adt::MemoryBuffer once;
    storeTo(*first, once);
    auto second = make();
    adt::TaggedBufferReader again(once.Data(), once.Size());
    second->load(again);
    adt::MemoryBuffer twice;
    storeTo(*second, twice);
    if (once.Size() != twice.Size() || std::memcmp(once.Data(), twice.Data(), once.Size()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t kind = data[0];
    if (kind % 4 == 0)
        roundTrip(data + 1, size - 1, [] { return std::make_unique<gui::Ranking>(); });
    else
        roundTrip(data + 1, size - 1, [kind] { return makeLayout(kind); });
    return 0;
}
