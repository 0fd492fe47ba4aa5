// Arbitrary bytes as the text/uri-list another program offers. The paste
// turns it into local paths, each absolute and ended by a line feed, never
// longer than the list; the only refusal is a percent escape cut short.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "thinclient/core/core_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const char* list = reinterpret_cast<const char*>(data);
    adt::LongString paths;
    try {
        paths = core::Clipboard::uriListToPaths(list, size);
    } catch (const adt::Exception& e) {
        if (std::strcmp(e.what(), "uriDecode: unexpected end of stream") != 0)
            std::abort();
        return 0;
    }
    // Each path starts with a slash and ends with a line feed; a decoded
    // escape may put any byte inside it.
    const char* p = paths.c_str();
    const size_t n = size_t(paths.Length());
    if (n && (p[0] != '/' || p[n - 1] != '\n'))
        std::abort();
    if (n > size)
        std::abort();
    return 0;
}
