#include "thinclient/gui/fltk/paint_services.h"

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace paint {

namespace {

adt::SharedPtr<gui::SdlSurface> noIconDecoder(const adt::MemoryBuffer&, adt::MemoryBuffer&, int)
{
    return {};
}

void noFontCaches(bool) {}

// Clearing the image cache still repaints: whatever showed images must be
// drawn again.
void clearNoImages()
{
    gui::damage_viewport();
}

void noImagesToAge() {}

void noFontFiles(const char*) {}

const ToolkitPaintServices builtin{noIconDecoder, noFontCaches, clearNoImages, noImagesToAge, noFontFiles};

const ToolkitPaintServices* installed = &builtin;

} // namespace

const ToolkitPaintServices& builtinToolkitPaintServices()
{
    return builtin;
}

const ToolkitPaintServices* setToolkitPaintServices(const ToolkitPaintServices* services)
{
    const ToolkitPaintServices* previous = installed;
    installed = services ? services : &builtin;
    return previous;
}

const ToolkitPaintServices& toolkitPaintServices()
{
    return *installed;
}

} // namespace paint

adt::SharedPtr<gui::SdlSurface> createSurfaceFromIcon(const adt::MemoryBuffer& ico, adt::MemoryBuffer& work, int size)
{
    return paint::toolkitPaintServices().createSurfaceFromIcon(ico, work, size);
}

void clearFontAndTextureCache(bool full)
{
    paint::toolkitPaintServices().clearFontAndTextureCache(full);
}
