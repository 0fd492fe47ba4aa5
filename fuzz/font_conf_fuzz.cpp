// Arbitrary bytes as the server's "fonts.ini". Whatever comes, the registry
// must keep its invariants: every descriptor found under its name and style,
// ids within the table, and the font pixel heights of bitmap sections
// computed without overflow.

#include <cstdint>
#include <cstdlib>

#include "adt/adt_exception.h"
#include "thinclient/gui/font_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    resetFontRegistryForTests();
    adt::LongString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    fontFileCache.applyDefConf(nullptr, &text, true);
    fontFileCache.applyFontsConf(nullptr, &text, true);
    for (int i = 0; i < FontFileType::descFonts.count(); ++i) {
        FontFileType::Desc* desc = FontFileType::descFonts.at(i);
        if (FontFileType::descFonts.find(desc->name, desc->style) != desc)
            std::abort();
        if (desc->id >= FontFileType::descFonts.count())
            std::abort();
        FontFileType::findFontFileType(desc->name, static_cast<unsigned char>(desc->style | 2));
    }
    return 0;
}
