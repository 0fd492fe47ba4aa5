// What the toolkit core uses of the paint layer: the surface holder, the icon
// decoder, the font files and the image, font and texture caches. The paint
// layer is built on top of the toolkit, so the calls below forward to the
// tables it installs at start-up; until then the defaults stand in (no icon
// is decoded, no font configuration is read, no cache holds anything).
#pragma once

#include <cstdint>

#include <SDL_mouse.h>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"

// One font at one size in the paint layer's font registry.
class Font;

namespace adt {
class LongString;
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
                                                             adt::MemoryBuffer& work, int size) = noIconDecoder;
    void (*clearFontAndTextureCache)(bool full) = noFontCaches;
    // gui::standardImageCache.clear(): releases every image and repaints.
    void (*clearStandardImageCache)() = clearNoImages;
    // gui::standardImageCache.update(): drops the images not used since the last update.
    void (*updateStandardImageCache)() = noImagesToAge;
    // fontFileCache._rootPath = rootPath, then fontFileCache.loadSystemConf().
    void (*loadFontFiles)(const char* rootPath) = noFontFiles;
    // globalImageList.createCursor(id, sizeClass, hotX, hotY, no SVG
    // parameters): an SDL colour cursor of the image at that size class
    // times the pixel width, or null when it cannot be made.
    SDL_Cursor* (*createCursor)(int id, int sizeClass, int hotX, int hotY) = noImageCursor;

    static adt::SharedPtr<gui::SdlSurface> noIconDecoder(const adt::MemoryBuffer& ico, adt::MemoryBuffer& work,
                                                         int size);
    static void noFontCaches(bool full);
    // Still repaints: whatever showed images must be drawn again.
    static void clearNoImages();
    static void noImagesToAge();
    static void noFontFiles(const char* rootPath);
    // Null: the cursor code shows the arrow instead.
    static SDL_Cursor* noImageCursor(int id, int sizeClass, int hotX, int hotY);
};

// The fields of a Font the toolkit reads; sizes and metrics in device pixels.
struct ToolkitFontInfo {
    int index = 0;
    // The point size of its description (one byte).
    int size = 0;
    uint8_t flags = 0;
    double charSize = 0;
    int ascent = 0;
    int descent = 0;
    int lineHeight = 0;
    // Its file is still being fetched from the server.
    bool inProcess = false;
};

// The font registry (fontCache) and the Font operations the text driver
// uses. Without the paint layer there are no fonts: every lookup gives null
// and the driver measures null fonts as 0.
struct ToolkitFontServices {
    // fontCache.getFont(number).
    Font* (*getFont)(int number) = noFont;
    // fontCache.getFont(description): the description of font, or the face
    // "system" with font's style flags when system is true, at point size.
    Font* (*getFontOfSize)(Font* font, bool system, int size) = noFontOfSize;
    // fontCache.getFont(FontHandle(description, charSize)): the description of
    // font (or "system"), point size 0 and the given style flags.
    Font* (*getFontAtCharSize)(Font* font, bool system, uint8_t flags, double charSize) = noFontAtCharSize;
    void (*info)(Font* font, ToolkitFontInfo& info) = noFontInfo;
    int (*textWidth)(Font* font, const char* str, unsigned len, int drawOffset, double scale) = noTextWidth;
    double (*textDoubleWidth)(Font* font, const char* str, unsigned len, int drawOffset,
                              double scale) = noTextDoubleWidth;
    double (*textWidthInLine)(Font* font, const char* str, unsigned len, double& pos, double& extent,
                              bool reset) = noTextWidthInLine;
    double (*textWidthInLineLong)(Font* font, const adt::LongString& text, double& pos, double& extent,
                                  bool reset) = noTextWidthInLineLong;
    bool (*updateForEllipsis)(Font* font, char* buf, int& len, int capacity, int maxWidth, const char* ellipsis,
                              int ellipsisLen) = noEllipsis;
    bool (*existUnknownGlyph)(Font* font, const char* str, unsigned len) = noUnknownGlyph;
    // The internal leading and height of the outline font behind font; false
    // for a bitmap font, which has none.
    bool (*outlineMetrics)(Font* font, double& internalLeading, double& internalHeight) = noOutline;

    static Font* noFont(int number);
    static Font* noFontOfSize(Font* font, bool system, int size);
    static Font* noFontAtCharSize(Font* font, bool system, uint8_t flags, double charSize);
    static void noFontInfo(Font* font, ToolkitFontInfo& info);
    static int noTextWidth(Font* font, const char* str, unsigned len, int drawOffset, double scale);
    static double noTextDoubleWidth(Font* font, const char* str, unsigned len, int drawOffset, double scale);
    static double noTextWidthInLine(Font* font, const char* str, unsigned len, double& pos, double& extent,
                                    bool reset);
    static double noTextWidthInLineLong(Font* font, const adt::LongString& text, double& pos, double& extent,
                                        bool reset);
    static bool noEllipsis(Font* font, char* buf, int& len, int capacity, int maxWidth, const char* ellipsis,
                           int ellipsisLen);
    static bool noUnknownGlyph(Font* font, const char* str, unsigned len);
    static bool noOutline(Font* font, double& internalLeading, double& internalHeight);
};

// Installs the font registry's table, which must stay alive while
// installed; null puts the defaults back. Answers the table installed before
// (null for the defaults).
const ToolkitFontServices* installToolkitFontServices(const ToolkitFontServices* services);
// The table in force.
const ToolkitFontServices& toolkitFontServices();
// Installs the paint layer's table, as above.
const ToolkitPaintServices* installToolkitPaintServices(const ToolkitPaintServices* services);
const ToolkitPaintServices& toolkitPaintServices();

} // namespace paint
