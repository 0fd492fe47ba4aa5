// ICO data from icon files and server replies: the format test, the size
// checks and both decoders must stay inside the bytes for any input.
#include <cstddef>
#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "common/svg_renderer.h"
#include "thinclient/gui/global_image_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IconDef def;
    def.icoData = data;
    def.icoSize = size;
    adt::StringBuffer report;
    isIcoIconFormat(def, &report);
    for (gui::ImageDimension d : {16, 24, 32, 48, 256}) {
        if (!checkIconSizeAndFormat(def, d))
            continue;
        adt::MemoryBuffer pixels;
        iconDefToPixelsUnchecked(def, nullptr, d, pixels, DefaultParameters, true);
        ICONDIRENTRY entry;
        if (entryFromIconDefUnchecked(def, d, entry)) {
            adt::MemoryBuffer raw;
            getIconRawPixels(def, entry, raw, false);
        }
    }
    adt::MemoryBuffer copy;
    copy.Assign(data, size);
    for (int wanted : {-1, 16}) {
        adt::MemoryBuffer pixels;
        gui::decodeIconSurface(copy, pixels, wanted);
    }
    return 0;
}
