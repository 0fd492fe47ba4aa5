#include "thinclient/gui/gui_agg_freetype.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_hash.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/gui/gui_paint_info.h"

namespace gui {

// Defined before the file list, so that at exit the faces are closed before
// the library goes.
FT_Library AggFreetypeLibrary::freetypeLibrary = nullptr;
AggFreetypeLibrary freetype;
const agg::trans_affine fontMatrix;
adt::AutoPtr<AggFontFileList> fontFileList(new AggFontFileList);
adt::AutoPtr<AggFontFaceCache> fontFaceCache(new AggFontFaceCache);

namespace {

// 26.6 fixed point to pixels.
double fromFixed26(FT_Long value)
{
    return static_cast<double>(value) / 64.0;
}

void readWholeFile(const char* path, adt::MemoryBuffer& buffer)
{
    adt::File file;
    if (!file.TryOpen(path, 0x11))
        return;
    const size_t size = file.Size();
    buffer.SetSize(size);
    size_t done = 0;
    while (done < size) {
        const size_t chunk = size - done > 0x40000000 ? 0x40000000 : size - done;
        const unsigned n = file.Read(buffer.Data() + done, static_cast<unsigned>(chunk));
        // A file that shrank while being read: keep what is there.
        if (n == 0)
            break;
        done += n;
    }
    buffer.SetSize(done);
    file.Close();
}

} // namespace

// ---------------------------------------------------------------------------

AggFreetypeLibrary::~AggFreetypeLibrary()
{
    if (freetypeLibrary) {
        FT_Done_FreeType(freetypeLibrary);
        freetypeLibrary = nullptr;
    }
}

FT_Library AggFreetypeLibrary::library()
{
    if (!freetypeLibrary && FT_Init_FreeType(&freetypeLibrary) != 0)
        freetypeLibrary = nullptr;
    return freetypeLibrary;
}

// ---------------------------------------------------------------------------

AggFreetypeFace::AggFreetypeFace(const char* path, adt::MemoryBuffer* content)
{
    FT_Library library = AggFreetypeLibrary::library();
    if (!library)
        return;
    const adt::MemoryBuffer* bytes = content;
    if (!bytes) {
        readWholeFile(path, buffer);
        bytes = &buffer;
    }
    if (bytes->IsEmpty())
        return;
    if (FT_New_Memory_Face(library, bytes->Data(), static_cast<FT_Long>(bytes->Size()), 0, &face) != 0)
        face = nullptr;
}

AggFreetypeFace::~AggFreetypeFace()
{
    // After the library is gone its faces are gone with it.
    if (face && AggFreetypeLibrary::freetypeLibrary)
        FT_Done_Face(face);
}

// ---------------------------------------------------------------------------

unsigned AggFontSize::hashCode() const
{
    unsigned char bytes[sizeof size + sizeof width + sizeof style + sizeof descriptorId];
    unsigned char* p = bytes;
    std::memcpy(p, &size, sizeof size);
    p += sizeof size;
    std::memcpy(p, &width, sizeof width);
    p += sizeof width;
    std::memcpy(p, &style, sizeof style);
    p += sizeof style;
    std::memcpy(p, &descriptorId, sizeof descriptorId);
    return adt::MemoryHashCode(bytes, static_cast<int>(sizeof bytes));
}

// ---------------------------------------------------------------------------

AggFont::AggFont(FT_Face face, const AggFontSize& key, FontOptions& requested)
    : options(requested), face(face), key(key), glyphs(new adt::HashList<GlyphCache>), style(key.style)
{
    // Synthetic bold: a regular face asked for in bold is drawn wider and
    // with a thicker contour.
    if ((key.style & fontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD)) {
        if (options.textXScale == 1.0)
            boldWidthFactor = 1.111;
        if (options.weight == 0.0) {
            options.weight = 0.5;
            // Later fonts made from the same options start from this weight.
            requested.weight = 0.5;
        }
    }
    charHeight = key.size * 64.0;
    charWidth = xScale * boldWidthFactor * key.width * options.textXScale * 64.0;
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(charWidth), static_cast<FT_F26Dot6>(charHeight), 0, 0);
    computeMetrics();
}

AggFont::~AggFont() = default;

void AggFont::computeMetrics()
{
    const FT_Fixed yScale = face->size->metrics.y_scale;
    ascender = fromFixed26(FT_MulFix(face->ascender, yScale));
    descender = fromFixed26(FT_MulFix(face->descender, yScale));
    height = ascender - descender;
    underlinePosition = fromFixed26(FT_MulFix(face->underline_position, yScale));
    underlineThickness = fromFixed26(FT_MulFix(face->underline_thickness, yScale));
    const double em = fromFixed26(FT_MulFix(face->units_per_EM, yScale));
    if (height - em > 0)
        internalLeading = height - em;

    // The line is never lower than the size asked for; extra line spacing
    // goes above the glyphs in proportion, `height` keeps the face's value.
    const double size = key.size;
    lineSpacing = options.leadingM * height + options.leadingA;
    if (size > lineSpacing) {
        lineSpacing = size;
        ascender = (size + 0.5) / height * ascender;
        descender = ascender - size;
    } else if (lineSpacing > height) {
        ascender = lineSpacing / height * ascender;
        descender = ascender - lineSpacing;
    }
}

void AggFont::select()
{
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(charWidth), static_cast<FT_F26Dot6>(charHeight), 0, 0);
}

void AggFont::addKerning(double& x, double& y)
{
    if (!previousGlyph || !currentGlyph)
        return;
    if (FT_HAS_KERNING(face)) {
        FT_Vector delta;
        if (FT_Get_Kerning(face, previousGlyph->glyphIndex, currentGlyph->glyphIndex, FT_KERNING_DEFAULT, &delta) !=
            0)
            delta.x = delta.y = 0;
        double hx = fromFixed26(delta.x);
        double hy = fromFixed26(delta.y);
        fontMatrix.transform_2x2(&hx, &hy);
        x += hx;
        y += hy;
        if (!options.autoKerning || hx != 0.0)
            return;
    } else if (!options.autoKerning) {
        return;
    }
    // Without kerning from the font: pull a glyph with a wide left bearing
    // halfway into the empty space the previous glyph leaves on its right.
    const double gap = previousGlyph->advance - previousGlyph->right;
    if (gap > 0 && currentGlyph->left > gap)
        x -= (currentGlyph->left - gap) * 0.5;
}

void AggFont::addInterval(double& x)
{
    if (options.extraInterval != 0.0)
        x += options.extraInterval * PaintInfo::subpixels;
}

void AggFont::clearGlyphCache()
{
    // The kerning pair may point into the list that goes.
    previousGlyph = nullptr;
    currentGlyph = nullptr;
    glyphs.Free();
    glyphs = new adt::HashList<GlyphCache>;
}

// ---------------------------------------------------------------------------

AggFontFile::AggFontFile(const char* path, adt::MemoryBuffer* content) : face(path, content), path(path)
{
    if (!face.face) {
        adt::StringBuffer text;
        text.Append("Error loading font file:");
        text.Append(path);
        throw adt::Exception(text.c_str());
    }
}

// The fonts go before the face they use.
AggFontFile::~AggFontFile()
{
    fonts.Clear();
}

unsigned AggFontFile::HashCode() const
{
    return adt::StringHashCode(path.c_str());
}

unsigned AggFontFile::KeyHashCode(const KeyType& k)
{
    return adt::StringHashCode(k);
}

bool AggFontFile::KeyEquals(const KeyType& k) const
{
    return adt::StringCompare(path.c_str(), k) == 0;
}

AggFont* AggFontFile::addFont(FontOptions& options, uint16_t descriptorId, uint16_t style, double size, double width,
                              bool mode)
{
    AggFontSize key;
    key.size = size;
    key.width = width;
    key.style = style;
    key.descriptorId = descriptorId;
    if (AggFont* found = fonts.FindKey(key))
        return found;
    auto* font = new AggFont(face.face, key, options);
    fonts.Insert(font);
    return font;
}

void AggFontFile::reset()
{
    fonts.forEach(resetItem);
}

void AggFontFile::resetItem(adt::HashListItem* item)
{
    static_cast<AggFont*>(item)->clearGlyphCache();
}

// ---------------------------------------------------------------------------

AggFontFile* AggFontFileList::add(const char* path, adt::MemoryBuffer* content)
{
    if (AggFontFile* found = FindKey(path))
        return found;
    auto* file = new AggFontFile(path, content);
    Insert(file);
    return file;
}

void AggFontFileList::reset()
{
    forEach(resetItem);
}

void AggFontFileList::resetItem(adt::HashListItem* item)
{
    static_cast<AggFontFile*>(item)->reset();
}

// ---------------------------------------------------------------------------

AggFont* AggFontFaceCache::getFont(FontOptions& options, const char* path, adt::MemoryBuffer* content,
                                   uint16_t descriptorId, uint16_t style, double size, double width, bool mode)
{
    ADT_ASSERT(fontFileList.get());
    // The check only logs while the process is going down.
    if (!fontFileList.get())
        return nullptr;
    AggFontFile* file = fontFileList->add(path, content);
    if (width == 0.0)
        width = size;
    return file->addFont(options, descriptorId, style, size, width, mode);
}

void clearAggFontCache()
{
    if (!fontFileList.get())
        return;
    fontFileList->reset();
}

uint32_t getOutlineOrientation(FT_Orientation& orientation)
{
    switch (orientation) {
    case FT_ORIENTATION_TRUETYPE:
        return 1;
    case FT_ORIENTATION_POSTSCRIPT:
        return 2;
    default:
        return 0;
    }
}

} // namespace gui
