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

// Without the image list there are no cursor images: the cursor code shows
// the arrow instead.
SDL_Cursor* noImageCursor(int, int, int, int)
{
    return nullptr;
}

const ToolkitPaintServices builtin{noIconDecoder, noFontCaches, clearNoImages, noImagesToAge, noFontFiles,
                                   noImageCursor};

const ToolkitPaintServices* installed = &builtin;

Font* noFont(int)
{
    return nullptr;
}

Font* noFontOfSize(Font*, bool, int)
{
    return nullptr;
}

Font* noFontAtCharSize(Font*, bool, uint8_t, double)
{
    return nullptr;
}

void noFontInfo(Font*, ToolkitFontInfo& info)
{
    info = ToolkitFontInfo();
}

int noTextWidth(Font*, const char*, unsigned, int, double)
{
    return 0;
}

double noTextDoubleWidth(Font*, const char*, unsigned, int, double)
{
    return 0;
}

double noTextWidthInLine(Font*, const char*, unsigned, double&, double&, bool)
{
    return 0;
}

double noTextWidthInLineLong(Font*, const adt::LongString&, double&, double&, bool)
{
    return 0;
}

bool noEllipsis(Font*, char*, int&, int, int, const char*, int)
{
    return false;
}

bool noUnknownGlyph(Font*, const char*, unsigned)
{
    return false;
}

bool noOutline(Font*, double&, double&)
{
    return false;
}

const ToolkitFontServices builtinFonts{noFont,
                                       noFontOfSize,
                                       noFontAtCharSize,
                                       noFontInfo,
                                       noTextWidth,
                                       noTextDoubleWidth,
                                       noTextWidthInLine,
                                       noTextWidthInLineLong,
                                       noEllipsis,
                                       noUnknownGlyph,
                                       noOutline};

const ToolkitFontServices* installedFonts = &builtinFonts;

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

const ToolkitFontServices& builtinToolkitFontServices()
{
    return builtinFonts;
}

const ToolkitFontServices* setToolkitFontServices(const ToolkitFontServices* services)
{
    const ToolkitFontServices* previous = installedFonts;
    installedFonts = services ? services : &builtinFonts;
    return previous;
}

const ToolkitFontServices& toolkitFontServices()
{
    return *installedFonts;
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
