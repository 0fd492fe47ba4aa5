// Arbitrary bytes as an icon in the OKTI notation. Whatever parses must
// render at a small and an odd size without touching memory outside the
// buffer, and a second render of the same model gives the same pixels.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/okti_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    OKTIRenderer renderer;
    const bool parsed = renderer.parse(adt::StringView(reinterpret_cast<const char*>(data), size));
    if (!parsed && renderer.styleCount() == 0)
        return 0;
    for (unsigned edge : {16u, 23u}) {
        std::vector<uint8_t> first(size_t(edge) * edge * 4 + 64, 0xA5);
        renderer.renderRGBA(first.data() + 32, edge, int(edge) * 4);
        for (size_t i = 0; i < 32; ++i)
            if (first[i] != 0xA5 || first[first.size() - 1 - i] != 0xA5)
                std::abort();
        std::vector<uint8_t> second(first.size(), 0x5A);
        renderer.renderRGBA(second.data() + 32, edge, int(edge) * 4);
        if (memcmp(first.data() + 32, second.data() + 32, size_t(edge) * edge * 4) != 0)
            std::abort();
        // Premultiplied: no channel above its alpha.
        for (size_t p = 32; p + 4 <= first.size() - 32; p += 4)
            if (first[p] > first[p + 3] || first[p + 1] > first[p + 3] || first[p + 2] > first[p + 3])
                std::abort();
    }
    return 0;
}
