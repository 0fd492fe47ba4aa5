// Reads arbitrary bytes as the stored layout of a form (the first byte picks
// a flow layout, a grid, a vertical list or a widget ranking), then writes
// and reads it back twice: the second and third writings must give the same
// bytes. (The first may differ: a ranking's span of 1 is left out and reads
// back as 0.) Reader exceptions are the expected answer to bad bytes; anything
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

template <class Object>
void rewrite(const Object& from, Object& to, adt::MemoryBuffer& bytes)
{
    storeTo(from, bytes);
    adt::TaggedBufferReader reader(bytes.Data(), bytes.Size());
    to.load(reader);
}

bool same(const adt::MemoryBuffer& a, const adt::MemoryBuffer& b)
{
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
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
    auto second = make();
    auto third = make();
    adt::MemoryBuffer once, twice, thrice;
    rewrite(*first, *second, once);
    rewrite(*second, *third, twice);
    storeTo(*third, thrice);
    if (!same(twice, thrice))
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
