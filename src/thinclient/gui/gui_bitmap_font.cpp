#include "thinclient/gui/gui_bitmap_font.h"

#include <cstring>
#include <vector>

#include FT_BITMAP_H

#include <SDL_surface.h>

#include "adt/adt_buffer.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/gui_agg_freetype.h"

namespace gui {

adt::AutoPtr<RasterFontFileList> rFontFileList(new RasterFontFileList);
adt::AutoPtr<RasterFontFaceCache> rFontFaceCache(new RasterFontFaceCache);

namespace {

bool hasFace(RasterFont* font)
{
    return font && font->face();
}

void selectCharmap(FT_Face face)
{
    if (face->charmap)
        return;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]) {
            FT_Set_Charmap(face, face->charmaps[i]);
            return;
        }
    }
}

// Loads and renders the glyph of a Windows-1251 code; false when the face
// has none or FreeType fails, and the character is then skipped.
bool renderCode(FT_Face face, unsigned char code)
{
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        return false;
    if (FT_Load_Glyph(face, index, 0) != 0)
        return false;
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

// Bold glyphs are widened by one pixel, except those that take no room.
int advanceOf(RasterFont* font, FT_GlyphSlot slot)
{
    int advance = static_cast<int>(slot->advance.x >> 6);
    if (font->isBold() && advance >= 1)
        ++advance;
    return advance;
}

// Length of the UTF-8 sequence at p (at most `left` bytes), or 0 when no
// valid sequence starts there.
int utf8SequenceLength(const unsigned char* p, int left)
{
    int length;
    if (p[0] < 0x80)
        return 1;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        length = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
        length = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        length = 4;
    else
        return 0;
    if (length > left)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

// ---------------------------------------------------------------------------

RasterFreetypeFace::RasterFreetypeFace(const char*, adt::MemoryBuffer* content, uint32_t faceIndex)
{
    if (!content)
        return;
    FT_Library library = AggFreetypeLibrary::library();
    if (!library)
        return;
    if (FT_New_Memory_Face(library, content->Data(), static_cast<FT_Long>(content->Size()),
                           static_cast<FT_Long>(faceIndex), &face) != 0)
        face = nullptr;
}

RasterFreetypeFace::~RasterFreetypeFace()
{
    if (face)
        FT_Done_Face(face);
}

// ---------------------------------------------------------------------------

unsigned RasterFontSize::hashCode() const
{
    const uint8_t bytes[2] = {style, size};
    return adt::MemoryHashCode(bytes, 2);
}

RasterFont::RasterFont(FT_Face face, uint32_t style, uint32_t size, const RasterFontOptions& options)
    : style(style), size(size), ascender(options.ascender), descender(options.descender),
      leading(options.leading), _face(face)
{
    key.style = static_cast<uint8_t>(style);
    key.size = static_cast<uint8_t>(size);
}

void RasterFont::setParams(const RasterFontOptions& options)
{
    ascender = options.ascender;
    descender = options.descender;
    leading = options.leading;
}

// ---------------------------------------------------------------------------

RasterFontFile::RasterFontFile(const char* path, adt::MemoryBuffer* content, uint32_t size, uint32_t faceIndex)
    : face(path, content, faceIndex), path(path), size(size)
{
    if (!face.face) {
        adt::StringBuffer text;
        text.Append("Error loading raster font file:");
        text.Append(path);
        throw adt::Exception(text.c_str());
    }
}

// The fonts go before the face they use.
RasterFontFile::~RasterFontFile()
{
    fonts.Clear();
}

unsigned RasterFontFile::HashCode() const
{
    return adt::StringHashCode(path.c_str());
}

unsigned RasterFontFile::KeyHashCode(const KeyType& k)
{
    return adt::StringHashCode(k.path);
}

bool RasterFontFile::KeyEquals(const KeyType& k) const
{
    return size == k.size && std::strcmp(path.c_str(), k.path) == 0;
}

RasterFont* RasterFontFile::addFont(uint32_t style, const RasterFontOptions& options)
{
    RasterFontSize key;
    key.style = static_cast<uint8_t>(style);
    key.size = static_cast<uint8_t>(size);
    if (RasterFont* found = fonts.FindKey(key))
        return found;
    auto* font = new RasterFont(face.face, style, size, options);
    fonts.Insert(font);
    return font;
}

RasterFontFile* RasterFontFileList::add(const char* path, adt::MemoryBuffer* content, uint32_t size,
                                        uint32_t faceIndex)
{
    if (RasterFontFile* found = FindKey(RasterFontFileKey{path, size}))
        return found;
    auto* file = new RasterFontFile(path, content, size, faceIndex);
    Insert(file);
    return file;
}

RasterFont* RasterFontFaceCache::getFont(const char* path, adt::MemoryBuffer* content, uint32_t size,
                                         uint32_t style, uint32_t faceIndex, const RasterFontOptions& options)
{
    if (fl_pixel_width != 1)
        return nullptr;
    ADT_ASSERT(rFontFileList.get());
    if (!rFontFileList.get())
        return nullptr;
    return rFontFileList->add(path, content, size, faceIndex)->addFont(style, options);
}

void clearRasterFontCache()
{
    ADT_ASSERT(rFontFileList.get());
}

// ---------------------------------------------------------------------------

void RasterPaintInfo::calcTextSize(RasterFont* font, const adt::LongString& text, int& width, int& height)
{
    if (!hasFace(font))
        return;
    FT_Face face = font->face();
    selectCharmap(face);
    adt::LongString ansi;
    adt::Utf8LongStringToAnsiLongString(text, ansi);
    bool heightTaken = false;
    for (int i = 0; i < ansi.Length(); ++i) {
        if (!renderCode(face, static_cast<unsigned char>(ansi.c_str()[i])))
            continue;
        width += advanceOf(font, face->glyph);
        if (!heightTaken && face->glyph->bitmap.rows > 0) {
            height += static_cast<int>(face->glyph->bitmap.rows);
            heightTaken = true;
        }
    }
}

void RasterPaintInfo::calcTextWitdh(RasterFont* font, const adt::LongString& text, double& result,
                                    double& position, bool)
{
    if (!hasFace(font))
        return;
    int width = 0;
    int height = 0;
    calcTextSize(font, text, width, height);
    position += width;
    result = position;
}

bool RasterPaintInfo::updateForEllipsis(RasterFont* font, char* text, int& length, int capacity,
                                        double maxWidth, const char* ellipsis, int ellipsisLength)
{
    if (!hasFace(font) || !text)
        return false;
    FT_Face face = font->face();
    selectCharmap(face);
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    double width = 0.0;
    char* fitted = nullptr;  // start of the last measured character that fitted
    int pos = 0;
    while (pos < length) {
        const int sequence = utf8SequenceLength(bytes + pos, length - pos);
        if (sequence == 0) {
            ++pos;
            continue;
        }
        char code = 0;
        if (adt::utf8ToAnsiBuffer(text + pos, static_cast<size_t>(sequence), &code, 1) == 1 &&
            renderCode(face, static_cast<unsigned char>(code)))
            width += advanceOf(font, face->glyph);
        if (width > maxWidth) {
            if (!fitted || fitted == text)
                return false;
            const int cut = static_cast<int>(fitted - text);
            if (cut + ellipsisLength > capacity)
                return false;
            length = cut + ellipsisLength;
            std::strncpy(fitted, ellipsis, static_cast<size_t>(ellipsisLength));
            return true;
        }
        fitted = text + pos;
        pos += sequence;
    }
    return false;
}

bool RasterPaintInfo::existUnknownGlyph(RasterFont* font, const char*, unsigned)
{
    if (!hasFace(font))
        return false;
    FT_Face face = font->face();
    if (face->charmap)
        return false;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i] && FT_Set_Charmap(face, face->charmaps[i]) == 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// The glyph's coverage as bytes, one per pixel; false when it has none.
bool glyphBytes(FT_GlyphSlot slot, FT_Bitmap& converted)
{
    if (slot->bitmap.rows == 0 || slot->bitmap.width == 0)
        return false;
    return FT_Bitmap_Convert(AggFreetypeLibrary::library(), &slot->bitmap, &converted, 1) == 0;
}

void blitGlyph(SDL_Surface* surface, const FT_Bitmap& bitmap, bool bold, int px, int py, uint8_t red,
               uint8_t green, uint8_t blue, uint8_t alpha)
{
    const int extra = bold ? 1 : 0;
    const int width = static_cast<int>(bitmap.width) + extra;
    const int rows = static_cast<int>(bitmap.rows);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * rows * 4, 0);
    for (int i = 0; i < rows; ++i) {
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(i) * bitmap.pitch;
        uint8_t* row = pixels.data() + static_cast<size_t>(i) * width * 4;
        for (int j = 0; j < static_cast<int>(bitmap.width); ++j) {
            const bool on = source[j] != 0;
            uint8_t* target = row + (j + extra) * 4;
            target[0] = red;
            target[1] = green;
            target[2] = blue;
            // Bold glyphs add the pixel to their left, which the unshifted
            // copy of the glyph covers.
            target[3] = on ? alpha : 0;
            if (bold && j > 0 && on)
                row[j * 4 + 3] = alpha;
        }
    }
    SDL_Surface* glyph = SDL_CreateRGBSurfaceFrom(pixels.data(), width, rows, 32, width * 4, 0x000000FF,
                                                  0x0000FF00, 0x00FF0000, 0xFF000000);
    if (!glyph)
        return;
    SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_BLEND);
    SDL_Rect place{px, py, width, rows};
    SDL_BlitSurface(glyph, nullptr, surface, &place);
    SDL_FreeSurface(glyph);
}

void fillBar(SDL_Surface* surface, double x, double y, int px, uint8_t red, uint8_t green, uint8_t blue,
             uint8_t alpha)
{
    SDL_Rect bar;
    bar.x = static_cast<int>(x + 0.5);
    bar.y = static_cast<int>(y + 0.5);
    bar.w = static_cast<int>(px - x + 0.5);
    bar.h = 1;
    SDL_FillRect(surface, &bar, SDL_MapRGBA(surface->format, red, green, blue, alpha));
}

} // namespace

void RasterPainter::textOut(SDL_Surface* surface, RasterFont* font, double x, double y, const adt::LongString& text,
                            uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (!hasFace(font) || !surface)
        return;
    FT_Face face = font->face();
    selectCharmap(face);
    adt::LongString ansi;
    adt::Utf8LongStringToAnsiLongString(text, ansi);
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    for (int i = 0; i < ansi.Length(); ++i) {
        if (!renderCode(face, static_cast<unsigned char>(ansi.c_str()[i])))
            continue;
        FT_GlyphSlot slot = face->glyph;
        if (glyphBytes(slot, converted))
            blitGlyph(surface, converted, font->isBold(), px, py, red, green, blue, alpha);
        px += advanceOf(font, slot);
        py += static_cast<int>(slot->advance.y >> 6);
    }
    FT_Bitmap_Done(AggFreetypeLibrary::library(), &converted);
    if (font->style & fontStyleUnderline)
        fillBar(surface, x, y + font->leading - 1, px, red, green, blue, alpha);
    if (font->style & fontStyleStrikeOut)
        fillBar(surface, x, font->leading * 0.5 + y, px, red, green, blue, alpha);
}

} // namespace gui
