// Arbitrary bytes as the web custom format map another program offers. A
// text that is refused leaves the map as it was; a text that is read writes
// back into a map that reads again into as many entries of the same formats.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "thinclient/core/core_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    core::Clipboard::initSupportFormats();
    core::WebCustomFormatMap map;
    core::Clipboard::WebCustomFormat kept;
    kept.format = core::Clipboard::Groups;
    kept.osId = 7;
    map.formats.pushBack(kept);
    if (!map.loadMapFrom(reinterpret_cast<const char*>(data), size)) {
        if (map.formats.count() != 1 || map.formats[0].osId != 7)
            std::abort();
        return 0;
    }
    for (const core::Clipboard::WebCustomFormat& f : map.formats)
        if (f.format != 0 && !core::Clipboard::findSupportFormat(f.format))
            std::abort();
    adt::MemoryBuffer text;
    map.writeMapText(text);
    core::WebCustomFormatMap again;
    if (!again.loadMapFrom(reinterpret_cast<const char*>(text.Data()), text.Size()))
        std::abort();
    if (again.formats.count() != map.formats.count())
        std::abort();
    for (size_t i = 0; i < map.formats.count(); ++i)
        if (again.formats[i].format != map.formats[i].format)
            std::abort();
    return 0;
}
