// What the toolkit core uses of the paint layer: the surface holder, the icon
// decoder, the font files and the image, font and texture caches. The paint
// layer is built on top of the toolkit, so the calls below forward to the
// operations it installs at start-up; until then the least stands in (no
// icon is decoded, no font configuration is read, no cache holds anything).
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"

namespace adt {
class MemoryBuffer;
}

// Decodes an ICO image into the surface of the image that best fits size
// pixels; empty when it cannot.
adt::SharedPtr<gui::SdlSurface> createSurfaceFromIcon(const adt::MemoryBuffer& ico, adt::MemoryBuffer& work,
                                                      int size);
// Empties the text texture caches, the font registry (full: its entries too)
// and the glyph caches.
void clearFontAndTextureCache(bool full);

namespace paint {

struct ToolkitPaintServices {
    adt::SharedPtr<gui::SdlSurface> (*createSurfaceFromIcon)(const adt::MemoryBuffer& ico,
                                                             adt::MemoryBuffer& work, int size);
    void (*clearFontAndTextureCache)(bool full);
    // gui::standardImageCache.clear(): releases every image and repaints.
    void (*clearStandardImageCache)();
    // gui::standardImageCache.update(): drops the images not used since the last update.
    void (*updateStandardImageCache)();
    // fontFileCache._rootPath = rootPath, then fontFileCache.loadSystemConf().
    void (*loadFontFiles)(const char* rootPath);
};

const ToolkitPaintServices& builtinToolkitPaintServices();
// Installs the paint layer's operations; null puts back the built-in ones.
// The table must stay alive while installed. Returns the previous table.
const ToolkitPaintServices* setToolkitPaintServices(const ToolkitPaintServices* services);
const ToolkitPaintServices& toolkitPaintServices();

} // namespace paint
