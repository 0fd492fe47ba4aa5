// Arbitrary bytes as an HVIF icon. A conversion that succeeds must give
// text the notation parser accepts and that renders; a failed one leaves
// the output alone.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "common/hvif2okti.h"
#include "common/okti_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    adt::MemoryBuffer bytes;
    bytes.Assign(data, size);
    adt::LongString text("-");
    if (!hvif2okti(bytes, text)) {
        if (!(adt::StringView(text) == "-"))
            std::abort();
        return 0;
    }
    OKTIRenderer renderer;
    if (!renderer.parse(adt::StringView(text)))
        std::abort();
    std::vector<uint8_t> pixels(20 * 20 * 4);
    renderer.renderRGBA(pixels.data(), 20, 20 * 4);
    return 0;
}
