// Reading an item whose size says how many values it holds.
#pragma once

#include <cstring>
#include <type_traits>

#include "adt/adt_array.h"
#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"

namespace adt {

// Reads the current item's payload (the next header read if none is ready)
// into out as fixed-size values.
//
// The size in an item's header is only a claim of the peer or the file. The
// bytes are read first, into a buffer that grows as the source delivers them
// (TaggedReader::Get), and out is sized from what arrived: an item of a few
// bytes that claims gigabytes allocates no more than the stream holds. A size
// that is not a whole number of values goes to assertText before anything is
// read, and a stream that ends early throws; either way out keeps what it
// held.
template <class T, bool isTrivial>
void GetTaggedArray(TaggedReader& reader, Array<T, isTrivial>& out, const char* assertText)
{
    static_assert(std::is_trivially_copyable_v<T>, "the values are copied as bytes");
    ADT_ASSERT_TEXT(reader.CurrentTagSize() % sizeof(T) == 0, assertText);
    MemoryBuffer bytes;
    reader.Get(bytes);
    const size_t count = bytes.Size() / sizeof(T);
    out.clear();
    out.setCount(count);
    if (count != 0)
        std::memcpy(static_cast<void*>(out.data()), bytes.Data(), count * sizeof(T));
}

} // namespace adt
