#include "gui_test_fonts.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include FT_ADVANCES_H

namespace gui_test {

// A Windows FNT 2.0 raster font written out by hand: 4 rows of pixels,
// ascent 3, three glyphs for the Windows-1251 codes 0xC0 to 0xC2 ("А", "Б",
// "В"), stored column-major one byte per 8-pixel column, leftmost pixel in
// the high bit.
//   А (3 wide): .#.  #.#  ###  #.#
//   Б (2 wide): ##   #.   ##   ##
//   В (0 wide): takes no room and draws nothing
// No other code has a glyph.
const std::vector<uint8_t> fntBytes = {
    // 0: version 0x0200, file size 152
    0x00, 0x02, 0x98, 0x00, 0x00, 0x00,
    // 6: copyright, 60 bytes
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 66: type raster, 3 points, 96 x 96 dpi, ascent 3, leadings 0
    0x00, 0x00, 0x03, 0x00, 0x60, 0x00, 0x60, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 80: italic, underline, strike-out, weight 400, charset 204 (Cyrillic)
    0x00, 0x00, 0x00, 0x90, 0x01, 0xCC,
    // 86: variable pitch, pixel height 4, pitch and family, average 2, max 3
    0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x03, 0x00,
    // 95: first 0xC0, last 0xC2, default 0, break 0, width bytes 2
    0xC0, 0xC2, 0x00, 0x00, 0x02, 0x00,
    // 101: device 0, face name at 142, bits pointer 0, bits at 134, reserved
    0x00, 0x00, 0x00, 0x00, 0x8E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x86, 0x00, 0x00, 0x00, 0x00,
    // 118: character table (width, offset), one sentinel entry after the last
    0x03, 0x00, 0x86, 0x00,
    0x02, 0x00, 0x8A, 0x00,
    0x00, 0x00, 0x8E, 0x00,
    0x00, 0x00, 0x8E, 0x00,
    // 134: А, then Б
    0x40, 0xA0, 0xE0, 0xA0,
    0xC0, 0x80, 0xC0, 0xC0,
    // 142: face name "T"; FreeType reads a header frame of the later
    // version's 148 bytes whatever the version, so the file is padded.
    0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ReferenceFace::ReferenceFace(const char* path)
{
    if (FT_Init_FreeType(&_library) != 0)
        throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(_library, path, 0, &_face) != 0)
        throw std::runtime_error(std::string("cannot open ") + path);
}

ReferenceFace::~ReferenceFace()
{
    FT_Done_Face(_face);
    FT_Done_FreeType(_library);
}

long ReferenceFace::designAdvance(unsigned code) const
{
    FT_Fixed advance = 0;
    EXPECT_EQ(FT_Get_Advance(_face, glyphIndex(code), FT_LOAD_NO_SCALE, &advance), 0);
    return advance;
}

long ReferenceFace::designKerning(unsigned left, unsigned right) const
{
    FT_Vector k{0, 0};
    if (!FT_HAS_KERNING(_face))
        return 0;
    EXPECT_EQ(FT_Get_Kerning(_face, glyphIndex(left), glyphIndex(right), FT_KERNING_UNSCALED, &k), 0);
    return k.x;
}

long ReferenceFace::Bitmap::coverageSum() const
{
    long s = 0;
    for (uint8_t c : covers)
        s += c;
    return s;
}

ReferenceFace::Bitmap ReferenceFace::render(unsigned code, double size) const
{
    Bitmap result;
    EXPECT_EQ(FT_Set_Char_Size(_face, 0, static_cast<FT_F26Dot6>(size * 64), 0, 0), 0);
    EXPECT_EQ(FT_Load_Glyph(_face, glyphIndex(code), FT_LOAD_NO_HINTING), 0);
    EXPECT_EQ(FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_GlyphSlot slot = _face->glyph;
    result.left = slot->bitmap_left;
    result.top = slot->bitmap_top;
    result.width = static_cast<int>(slot->bitmap.width);
    result.rows = static_cast<int>(slot->bitmap.rows);
    for (int r = 0; r < result.rows; ++r)
        for (int c = 0; c < result.width; ++c)
            result.covers.push_back(slot->bitmap.buffer[r * slot->bitmap.pitch + c]);
    return result;
}

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _p(data), _end(data + size) {}

    bool atEnd() const { return _p >= _end; }
    int32_t int32()
    {
        if (_end - _p < 4)
            throw std::runtime_error("truncated coverage");
        const uint32_t v = uint32_t(_p[0]) | uint32_t(_p[1]) << 8 | uint32_t(_p[2]) << 16 | uint32_t(_p[3]) << 24;
        _p += 4;
        return static_cast<int32_t>(v);
    }
    uint8_t byte()
    {
        if (_p >= _end)
            throw std::runtime_error("truncated coverage");
        return *_p++;
    }
    const uint8_t* position() const { return _p; }

private:
    const uint8_t* _p;
    const uint8_t* _end;
};

} // namespace

Coverage Coverage::fromSerialized(const uint8_t* data, size_t size)
{
    Coverage result;
    if (size == 0)
        return result;
    Reader in(data, size);
    result.storedMinX = in.int32();
    result.storedMinY = in.int32();
    result.storedMaxX = in.int32();
    result.storedMaxY = in.int32();
    while (!in.atEnd()) {
        const uint8_t* start = in.position();
        const int32_t byteSize = in.int32();
        const int32_t y = in.int32();
        const int32_t spans = in.int32();
        for (int32_t s = 0; s < spans; ++s) {
            const int32_t x = in.int32();
            const int32_t length = in.int32();
            auto put = [&](int px, int cover) {
                int& slot = result._covers[{y, px}];
                slot = std::max(slot, cover);
            };
            if (length < 0) {
                const uint8_t cover = in.byte();
                for (int32_t i = 0; i < -length; ++i)
                    put(x + i, cover);
            } else {
                for (int32_t i = 0; i < length; ++i)
                    put(x + i, in.byte());
            }
        }
        if (in.position() - start != byteSize)
            throw std::runtime_error("scanline byte size does not match its contents");
    }
    // Zero covers are not ink.
    for (auto it = result._covers.begin(); it != result._covers.end();)
        it = it->second == 0 ? result._covers.erase(it) : std::next(it);
    return result;
}

int Coverage::at(int x, int y) const
{
    auto it = _covers.find({y, x});
    return it == _covers.end() ? 0 : it->second;
}

long Coverage::sum() const
{
    long s = 0;
    for (const auto& [key, cover] : _covers)
        s += cover;
    return s;
}

int Coverage::minX() const
{
    int v = INT_MAX;
    for (const auto& [key, cover] : _covers)
        v = std::min(v, key.second);
    return v;
}

int Coverage::maxX() const
{
    int v = INT_MIN;
    for (const auto& [key, cover] : _covers)
        v = std::max(v, key.second);
    return v;
}

int Coverage::minY() const
{
    return _covers.empty() ? INT_MAX : _covers.begin()->first.first;
}

int Coverage::maxY() const
{
    return _covers.empty() ? INT_MIN : _covers.rbegin()->first.first;
}

double Coverage::meanX(int y0, int y1) const
{
    double weighted = 0, total = 0;
    for (const auto& [key, cover] : _covers) {
        if (key.first < y0 || key.first > y1)
            continue;
        weighted += (key.second + 0.5) * cover;
        total += cover;
    }
    return total > 0 ? weighted / total : 0.0;
}

std::vector<PathVertex> decodePath(const uint8_t* data, size_t size)
{
    if (size % 8 != 0)
        throw std::runtime_error("a path is a sequence of 8-byte vertices");
    std::vector<PathVertex> vertices;
    Reader in(data, size);
    while (!in.atEnd()) {
        const int32_t x = in.int32();
        const int32_t y = in.int32();
        vertices.push_back({x >> 1, y >> 1, (x & 1) | ((y & 1) << 1)});
    }
    return vertices;
}

Bounds pathBounds(const uint8_t* data, size_t size)
{
    Bounds b;
    bool first = true;
    for (const PathVertex& v : decodePath(data, size)) {
        const double x = v.x / 64.0, y = v.y / 64.0;
        if (first) {
            b.minX = b.maxX = x;
            b.minY = b.maxY = y;
            first = false;
        }
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

void FontListTest::SetUp()
{
    ASSERT_NE(gui::fontFileList.get(), nullptr);
    gui::fontFileList->Clear();
}

void FontListTest::TearDown()
{
    if (gui::fontFileList.get())
        gui::fontFileList->Clear();
}

gui::AggFont* FontListTest::font(const char* path, double size, gui::FontOptions options, uint16_t style,
                                 uint16_t descriptorId, double width)
{
    return gui::fontFaceCache->getFont(options, path, nullptr, descriptorId, style, size, width, false);
}

adt::MemoryBuffer* FontListTest::fontBytes(const std::string& bytes)
{
    adt::MemoryBuffer& buffer = _fontBytes.emplace_back();
    buffer.Assign(bytes.data(), bytes.size());
    return &buffer;
}

} // namespace gui_test
