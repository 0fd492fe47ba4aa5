// Font files, FreeType look-ups of the tests' own and a coverage reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "adt/adt_buffer.h"
#include "thinclient/gui/gui_agg_freetype.h"

namespace gui_test {

// Installed by Debian's font packages; referenced by path so that results
// do not depend on the machine's font configuration.
inline const char* const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const dejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const char* const dejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const char* const ptSans = "/usr/share/fonts/truetype/paratype/PTS55F.ttf";
inline const char* const ptSansBold = "/usr/share/fonts/truetype/paratype/PTS75F.ttf";
inline const char* const latoRegular = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
inline const char* const liberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string readFile(const char* path);

// A Windows FNT 2.0 raster font of three glyphs, 4 pixels high (described
// where it is defined).
extern const std::vector<uint8_t> fntBytes;

// A FreeType library and face of the test's own, independent of the code
// under test.
class ReferenceFace {
public:
    explicit ReferenceFace(const char* path);
    ~ReferenceFace();
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    FT_Face face() const { return _face; }
    // Design units to pixels at `size` pixels per em.
    double toPixels(FT_Short designUnits, double size) const
    {
        return designUnits * size / _face->units_per_EM;
    }
    unsigned glyphIndex(unsigned code) const { return FT_Get_Char_Index(_face, code); }
    // The advance of the glyph in design units, without hinting.
    long designAdvance(unsigned code) const;
    // The kerning of a pair in design units (0 without a kerning table).
    long designKerning(unsigned left, unsigned right) const;

    // FreeType's own rendering of a glyph, unhinted, at `size` pixels.
    struct Bitmap {
        int left = 0;   // pixels right of the origin
        int top = 0;    // pixels above the baseline
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> covers;
        long coverageSum() const;
    };
    Bitmap render(unsigned code, double size) const;

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

// Coverage read from AGG's serialised 8-bit scanlines, with its own reader
// of that format (int32 little-endian header and records).
class Coverage {
public:
    static Coverage fromSerialized(const uint8_t* data, size_t size);
    static Coverage fromSerialized(const std::vector<uint8_t>& bytes)
    {
        return fromSerialized(bytes.data(), bytes.size());
    }

    // Passes accumulate as the storage does; here the strongest cover wins.
    int at(int x, int y) const;
    bool empty() const { return _covers.empty(); }
    long sum() const;
    // Pixels with any coverage.
    int minX() const;
    int maxX() const;
    int minY() const;
    int maxY() const;
    // Coverage-weighted mean x of the pixels in rows y0..y1.
    double meanX(int y0, int y1) const;
    bool operator==(const Coverage& other) const { return _covers == other._covers; }
    const std::map<std::pair<int, int>, int>& covers() const { return _covers; }
    // The header's bounds as stored.
    int storedMinX = 0, storedMinY = 0, storedMaxX = 0, storedMaxY = 0;

private:
    std::map<std::pair<int, int>, int> _covers;  // (y, x) -> cover
};

// Vertices of a stored integer path (8 bytes each: int32 x, y, little-endian,
// coordinates in 1/64 pixel shifted left by one over the command bits).
struct PathVertex {
    int32_t x, y;
    int command;  // 0 move, 1 line, 2 quadratic, 3 cubic
};
std::vector<PathVertex> decodePath(const uint8_t* data, size_t size);

// Bounds of a stored path's points in pixels.
struct Bounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};
Bounds pathBounds(const uint8_t* data, size_t size);

// Leaves every test with an empty font file list, whatever it made.
class FontListTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A font from the face cache with the given options (copied: the face
    // cache may change them).
    gui::AggFont* font(const char* path, double size, gui::FontOptions options = {}, uint16_t style = 0,
                       uint16_t descriptorId = 0, double width = 0.0);

    // Font bytes that outlive every face opened over them: the fixture goes
    // after TearDown has closed the faces.
    adt::MemoryBuffer* fontBytes(const std::string& bytes);

private:
    std::deque<adt::MemoryBuffer> _fontBytes;
};

} // namespace gui_test
