#include "thinclient/gui/fltk/paint_services.h"

#include "adt/adt_services.h"

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace paint {

namespace {

adt::ServiceSlot<ToolkitPaintServices> paintLayer;
adt::ServiceSlot<ToolkitFontServices> fontRegistry;

} // namespace

adt::SharedPtr<gui::SdlSurface> ToolkitPaintServices::noIconDecoder(const adt::MemoryBuffer&, adt::MemoryBuffer&,
                                                                    int)
{
    return {};
}

void ToolkitPaintServices::noFontCaches(bool) {}

void ToolkitPaintServices::clearNoImages()
{
    gui::damage_viewport();
}

void ToolkitPaintServices::noImagesToAge() {}

void ToolkitPaintServices::noFontFiles(const char*) {}

SDL_Cursor* ToolkitPaintServices::noImageCursor(int, int, int, int)
{
    return nullptr;
}

Font* ToolkitFontServices::noFont(int)
{
    return nullptr;
}

Font* ToolkitFontServices::noFontOfSize(Font*, bool, int)
{
    return nullptr;
}

Font* ToolkitFontServices::noFontAtCharSize(Font*, bool, uint8_t, double)
{
    return nullptr;
}

void ToolkitFontServices::noFontInfo(Font*, ToolkitFontInfo& info)
{
    info = ToolkitFontInfo();
}

int ToolkitFontServices::noTextWidth(Font*, const char*, unsigned, int, double)
{
    return 0;
}

double ToolkitFontServices::noTextDoubleWidth(Font*, const char*, unsigned, int, double)
{
    return 0;
}

double ToolkitFontServices::noTextWidthInLine(Font*, const char*, unsigned, double&, double&, bool)
{
    return 0;
}

double ToolkitFontServices::noTextWidthInLineLong(Font*, const adt::LongString&, double&, double&, bool)
{
    return 0;
}

bool ToolkitFontServices::noEllipsis(Font*, char*, int&, int, int, const char*, int)
{
    return false;
}

bool ToolkitFontServices::noUnknownGlyph(Font*, const char*, unsigned)
{
    return false;
}

bool ToolkitFontServices::noOutline(Font*, double&, double&)
{
    return false;
}

const ToolkitPaintServices* installToolkitPaintServices(const ToolkitPaintServices* services)
{
    return paintLayer.install(services);
}

const ToolkitPaintServices& toolkitPaintServices()
{
    return paintLayer.get();
}

const ToolkitFontServices* installToolkitFontServices(const ToolkitFontServices* services)
{
    return fontRegistry.install(services);
}

const ToolkitFontServices& toolkitFontServices()
{
    return fontRegistry.get();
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
