#include "thinclient/gui/gui_ft_outline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

enum Tag : char { conic = FT_CURVE_TAG_CONIC, on = FT_CURVE_TAG_ON, cubic = FT_CURVE_TAG_CUBIC };

struct Point {
    FT_Pos x, y;  // 26.6
    Tag tag;
};

// An outline over vectors the test owns.
class TestOutline {
public:
    TestOutline(std::vector<std::vector<Point>> contours)
    {
        for (const auto& contour : contours) {
            for (const Point& p : contour) {
                _points.push_back(FT_Vector{p.x, p.y});
                _tags.push_back(static_cast<char>(p.tag));
            }
            _ends.push_back(static_cast<short>(_points.size() - 1));
        }
        _outline.n_contours = static_cast<short>(_ends.size());
        _outline.n_points = static_cast<short>(_points.size());
        _outline.points = _points.data();
        _outline.tags = _tags.data();
        _outline.contours = _ends.data();
        _outline.flags = 0;
    }

    FT_Outline& outline() { return _outline; }

private:
    std::vector<FT_Vector> _points;
    std::vector<char> _tags;
    std::vector<short> _ends;
    FT_Outline _outline{};
};

std::vector<uint8_t> serialized(const gui::GlyphPath& path)
{
    std::vector<uint8_t> bytes(path.byte_size());
    if (!bytes.empty())
        path.serialize(bytes.data());
    return bytes;
}

enum Command { moveTo = 0, lineTo = 1, curve3 = 2, curve4 = 3 };

struct Vertex {
    int32_t x, y;  // 1/64 pixel
    Command command;
};

// The stored form of vertices: two int32 little-endian, each coordinate
// shifted left by one with a command bit below it (x: bit 0, y: bit 1).
std::vector<uint8_t> encode(const std::vector<Vertex>& vertices)
{
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const Vertex& v : vertices) {
        put((static_cast<uint32_t>(v.x) << 1) | (v.command & 1));
        put((static_cast<uint32_t>(v.y) << 1) | (v.command >> 1));
    }
    return bytes;
}

std::vector<uint8_t> decompose(TestOutline& outline, bool flipY = false,
                               const agg::trans_affine& matrix = agg::trans_affine())
{
    gui::GlyphPath path;
    EXPECT_TRUE(gui::decomposeFtOutline(outline.outline(), flipY, matrix, path));
    return serialized(path);
}

TEST(FtOutline, SquareIsStoredAsLiteralBytes)
{
    TestOutline square({{{0, 0, on}, {64, 0, on}, {64, 128, on}, {0, 128, on}}});
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // move to (0, 0)
        0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // line to (64, 0)
        0x81, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // line to (64, 128)
        0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // line to (0, 128)
    };
    EXPECT_EQ(decompose(square), expected);
}

// Adding a half and truncating moves negative whole values a 64th toward zero.
TEST(FtOutline, FlippedSquareHasNegativeLiteralY)
{
    TestOutline square({{{0, 0, on}, {64, 0, on}, {64, 128, on}, {0, 128, on}}});
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // move to (0, 0)
        0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // line to (64, 0)
        0x81, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF,  // line to (64, -127)
        0x01, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF,  // line to (0, -127)
    };
    EXPECT_EQ(decompose(square, true), expected);
}

struct ShapeCase {
    const char* name;
    std::vector<std::vector<Point>> contours;
    std::vector<Vertex> expected;
};

TEST(FtOutline, CurvesAndContours)
{
    const ShapeCase cases[] = {
        {"two conic points imply an on-curve midpoint",
         {{{0, 0, on}, {64, 128, conic}, {192, 128, conic}, {256, 0, on}}},
         {{0, 0, moveTo}, {64, 128, curve3}, {128, 128, curve3}, {192, 128, curve3}, {256, 0, curve3}}},
        {"a conic point last closes the contour with a curve",
         {{{0, 0, on}, {128, 0, on}, {64, 128, conic}}},
         {{0, 0, moveTo}, {128, 0, lineTo}, {64, 128, curve3}, {0, 0, curve3}}},
        {"starting on a conic point with the last point on the curve starts there",
         {{{0, 128, conic}, {128, 0, on}, {0, 0, on}}},
         {{0, 0, moveTo}, {0, 128, curve3}, {128, 0, curve3}}},
        {"first and last conic start halfway between them",
         {{{0, 128, conic}, {128, 128, on}, {128, 0, conic}}},
         {{64, 64, moveTo}, {0, 128, curve3}, {128, 128, curve3}, {128, 0, curve3}, {64, 64, curve3}}},
        {"implied midpoints are halved in 26.6 units, truncated",
         {{{0, 0, on}, {1, 64, conic}, {4, 64, conic}, {5, 0, on}}},
         {{0, 0, moveTo}, {1, 64, curve3}, {2, 64, curve3}, {4, 64, curve3}, {5, 0, curve3}}},
        {"a cubic pair ends on the next point",
         {{{0, 0, on}, {0, 64, cubic}, {64, 64, cubic}, {64, 0, on}}},
         {{0, 0, moveTo}, {0, 64, curve4}, {64, 64, curve4}, {64, 0, curve4}}},
        {"a cubic pair at the end closes on the start",
         {{{0, 0, on}, {0, 64, cubic}, {64, 64, cubic}}},
         {{0, 0, moveTo}, {0, 64, curve4}, {64, 64, curve4}, {0, 0, curve4}}},
        {"each contour starts with a move",
         {{{0, 0, on}, {64, 0, on}, {0, 64, on}}, {{128, 0, on}, {192, 0, on}, {128, 64, on}}},
         {{0, 0, moveTo}, {64, 0, lineTo}, {0, 64, lineTo}, {128, 0, moveTo}, {192, 0, lineTo}, {128, 64, lineTo}}},
        {"an empty outline gives an empty path", {}, {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestOutline outline(c.contours);
        EXPECT_EQ(decompose(outline), encode(c.expected));
    }
}

TEST(FtOutline, PointsAreFlippedThenTransformedThenRoundedAsPlusHalfTruncated)
{
    TestOutline outline({{{3, -3, on}, {1, -1, on}, {-1, 1, on}, {-3, 3, on}, {64, 32, on}}});
    // y is negated before the transform; v * 64 + 0.5 truncates toward zero.
    const agg::trans_affine half = agg::trans_affine_scaling(0.5);
    EXPECT_EQ(decompose(outline, true, half),
              encode({{2, 2, moveTo}, {1, 1, lineTo}, {0, 0, lineTo}, {-1, -1, lineTo}, {32, -15, lineTo}}));

    const agg::trans_affine moved(1.0, 0.0, 0.0, 1.0, 1.0, -2.0);
    EXPECT_EQ(decompose(outline, false, moved),
              encode({{67, -130, moveTo}, {65, -128, lineTo}, {63, -126, lineTo}, {61, -124, lineTo},
                      {128, -95, lineTo}}));
}

TEST(FtOutline, MalformedContoursAreRejected)
{
    const struct {
        const char* name;
        std::vector<std::vector<Point>> contours;
    } cases[] = {
        {"starts on a cubic point", {{{0, 64, cubic}, {64, 64, cubic}, {0, 0, on}}}},
        {"a conic point followed by a cubic one", {{{0, 0, on}, {0, 64, conic}, {64, 64, cubic}, {64, 0, cubic}}}},
        {"a cubic point alone between on points", {{{0, 0, on}, {0, 64, cubic}, {64, 0, on}}}},
        {"a cubic point alone at the end", {{{0, 0, on}, {64, 0, on}, {0, 64, cubic}}}},
        {"a good contour, then a bad one", {{{0, 0, on}, {64, 0, on}}, {{0, 64, cubic}, {0, 0, on}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestOutline outline(c.contours);
        gui::GlyphPath path;
        EXPECT_FALSE(gui::decomposeFtOutline(outline.outline(), false, agg::trans_affine(), path));
    }
}

TEST(FtOutline, ContourEndsOutsideThePointsAreRejected)
{
    TestOutline outline({{{0, 0, on}, {64, 0, on}, {0, 64, on}}});
    gui::GlyphPath path;
    outline.outline().contours[0] = 3;  // one past the last point
    EXPECT_FALSE(gui::decomposeFtOutline(outline.outline(), false, agg::trans_affine(), path));

    TestOutline backwards({{{0, 0, on}, {64, 0, on}}, {{0, 64, on}}});
    backwards.outline().contours[1] = 0;  // ends before it starts
    EXPECT_FALSE(gui::decomposeFtOutline(backwards.outline(), false, agg::trans_affine(), path));
}

} // namespace
