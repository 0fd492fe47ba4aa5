#include "common/hvif2okti.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "common/okti_renderer.h"
#include "support/hex_bytes.h"

namespace {

using vuro_test::hexBytes;

bool convert(const std::vector<uint8_t>& bytes, std::string& text)
{
    adt::MemoryBuffer data;
    data.Assign(bytes.data(), bytes.size());
    adt::LongString out("untouched");
    const bool ok = hvif2okti(data, out);
    text = out.c_str();
    return ok;
}

// One red style, one closed path of two points, one shape.
const char* kSmallIcon = "6e 63 69 66"  // "ncif"
                         " 01 01 FF 00 00 FF" // style 0: red, alpha FF
                         " 01 0A 02"          // path 0: closed, no curves, two points
                         " 00 00"             // (-32, -32)
                         " 7F C3 23"          // (95, (0x4323 / 102) - 128 = 40.5)
                         " 01 0A 00 01 00 00"; // shape: style 0, one path, p0, no flags

TEST(Hvif2OktiTest, SmallIconInTheWrittenLayout)
{
    std::string text;
    ASSERT_TRUE(convert(hexBytes(kSmallIcon), text));
    EXPECT_EQ(text, "{\n"
                    "    styles:\n"
                    "    {\n"
                    "        s0: 0xFF0000FF,\n"
                    "    },\n"
                    "    paths:\n"
                    "    {\n"
                    "        p0: \n"
                    "        [\n"
                    "            [true],\n"
                    "            [-32, -32], \n"
                    "            [95, 40.5], \n"
                    "        ],\n"
                    "    },\n"
                    "    shapes:\n"
                    "    [\n"
                    "        {\n"
                    "            style: \"s0\",\n"
                    "            paths: [\"p0\"],\n"
                    "        },\n"
                    "    ]\n"
                    "}");
}

TEST(Hvif2OktiTest, EveryStylePathAndShapeForm)
{
    const char* bytes =
        "6e 63 69 66"
        " 05"
        " 01 00 00 FF 80" // rgba
        " 03 00 00 FF"    // rgb
        " 04 40 80"       // gray, alpha
        " 05 33"          // gray
        // Gradient: circular, transform + no alpha, two stops.
        " 02 01 06 02"
        "  3E 00 00 00 00 00 00 00 00 3E 00 00 4A 00 00 4A 00 00" // 0.5 0 0 0.5 32 32
        "  00 FF 00 00"
        "  FF 00 00 FF"
        " 02"
        // Path 0: closed, commands for five points (two command bytes):
        // horizontal, vertical, line, curve | curve.
        " 06 05 E4 03"
        "  28"                // x 8, y stays 0
        "  28"                // y 8, x stays 8
        "  58 28"             // (56, 8)
        "  58 58 5C 50 50 5C" // (56, 56) in (60, 48) out (48, 60)
        "  28 58 28 58 28 58" // handles on the point: two numbers
        // Path 1: open, curves, one point.
        " 00 01 20 20 1F 20 21 20"
        " 03"
        // Shape: style 4, paths 0 and 1, hinting + transform + translation
        // (not read) + lod + transformers.
        " 0A 04 02 00 01 3E"
        "  40 00 00 00 00 00 00 00 00 40 00 00 00 00 00 00 00 00"
        "  10 FF"
        "  05"
        "   14 00 00 80 3F 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 20 40 00 00 00 BF"
        "   15 84 03 04"
        "   63 02 00 AA BB" // unknown transformer, skipped
        "   17 82 22 04"
        "   16 40 00 00 00 00 00 00 00 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00 40 00 00"
        // Shape of another type: three bytes skipped.
        " 07 03 00 01 02 03"
        // Shape: style 1, path 1, translation (4, -1.5).
        " 0A 01 01 01 20 24 B2 67";
    std::string text;
    ASSERT_TRUE(convert(hexBytes(bytes), text));
    EXPECT_EQ(text, "{\n"
                    "    styles:\n"
                    "    {\n"
                    "        s0: 0x0000FF80,\n"
                    "        s1: 0x0000FFFF,\n"
                    "        s2: 0x40404080,\n"
                    "        s3: 0x333333FF,\n"
                    "        s4: \n"
                    "        {\n"
                    "            type: \"circular\",\n"
                    "            transform: [0.5, 0, 0, 0.5, 32, 32],\n"
                    "            stop_colors: [ [0xFF0000FF, 0], [0x0000FFFF, 255] ]\n"
                    "        },\n"
                    "    },\n"
                    "    paths:\n"
                    "    {\n"
                    "        p0: \n"
                    "        [\n"
                    "            [true],\n"
                    "            [8, 0], \n"
                    "            [8, 8], \n"
                    "            [56, 8], \n"
                    "            [56, 56, 60, 48, 48, 60], \n"
                    "            [8, 56], \n"
                    "        ],\n"
                    "        p1: \n"
                    "        [\n"
                    "            [false],\n"
                    "            [0, 0, -1, 0, 1, 0], \n"
                    "        ],\n"
                    "    },\n"
                    "    shapes:\n"
                    "    [\n"
                    "        {\n"
                    "            style: \"s4\",\n"
                    "            paths: [\"p0\", \"p1\"],\n"
                    "            hinting: true,\n"
                    "            transform: [1, 0, 0, 1, 0, 0],\n"
                    "            lod_scale: [16, 255],\n"
                    "            transformers:\n"
                    "            [\n"
                    "                [\"affine\", 1, 0, 0, 1, 2.5, -0.5],\n"
                    "                [\"contour\", 132, \"bevel_join\", 4],\n"
                    "                [\"stroke\", 130, \"round_join\", \"round_cap\", 4],\n"
                    "                [\"perspective\", 1, 0, 0, 0, 1, 0, 0, 0, 1],\n"
                    "            ]\n"
                    "        },\n"
                    "        {\n"
                    "            style: \"s1\",\n"
                    "            paths: [\"p1\"],\n"
                    "            translation: [4, -1.5],\n"
                    "        },\n"
                    "    ]\n"
                    "}");

    OKTIRenderer r;
    ASSERT_TRUE(r.parse(adt::StringView(text.data(), text.size())));
    EXPECT_EQ(r.styleCount(), 5u);
    EXPECT_EQ(r.pathCount(), 2u);
}

TEST(Hvif2OktiTest, CoordinatesAndFloatsAsText)
{
    // A no-curves path with the coordinate forms at their limits.
    const char* bytes = "6e 63 69 66 01 05 00"
                        " 01 08 04"
                        "  20 00"    // (0, -32)
                        "  7F 80 00" // (95, -128)
                        "  FF FF 20" // (32767 / 102 - 128, 0)
                        "  80 01 E0 00" // 1 / 102 - 128 and (0x6000 / 102) - 128
                        " 01 0A 00 01 00 00";
    std::string text;
    ASSERT_TRUE(convert(hexBytes(bytes), text));
    EXPECT_NE(text.find("\n            [0, -32], "), std::string::npos) << text;
    EXPECT_NE(text.find("\n            [95, -128], "), std::string::npos) << text;
    EXPECT_NE(text.find("\n            [193.245102, 0], "), std::string::npos) << text;
    EXPECT_NE(text.find("\n            [-127.990196, 112.941177], "), std::string::npos) << text;
    EXPECT_NE(text.find("s0: 0x000000FF,"), std::string::npos) << text;
}

TEST(Hvif2OktiTest, ConvertedIconsRender)
{
    // A grey square from 8 to 56, closed, no curves.
    const char* square = "6e 63 69 66 01 05 80"
                         " 01 0A 04 28 28 58 28 58 58 28 58"
                         " 01 0A 00 01 00 00";
    std::string text;
    ASSERT_TRUE(convert(hexBytes(square), text));
    OKTIRenderer r;
    ASSERT_TRUE(r.parse(adt::StringView(text.data(), text.size())));
    std::vector<uint8_t> pixels(65 * 65 * 4);
    ASSERT_TRUE(r.renderRGBA(pixels.data(), 65, 65 * 4));
    auto at = [&pixels](int x, int y) {
        const uint8_t* p = &pixels[size_t(y * 65 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(32, 32), (std::vector<int>{0x80, 0x80, 0x80, 0xFF}));
    EXPECT_EQ(at(8, 8), (std::vector<int>{0x80, 0x80, 0x80, 0xFF}));
    EXPECT_EQ(at(55, 55), (std::vector<int>{0x80, 0x80, 0x80, 0xFF}));
    EXPECT_EQ(at(7, 32), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(56, 32), (std::vector<int>{0, 0, 0, 0}));

    // The same square stroked with a half-transparent blue, width 4, over
    // an orange fill drawn from a command path.
    const char* stroked = "6e 63 69 66 02 01 00 00 FF 80 03 FF 80 00"
                          " 01 06 04 AA 28 28 58 28 58 58 28 58"
                          " 02 0A 01 01 00 00"
                          "    0A 00 01 00 10 01 17 84 00 04";
    ASSERT_TRUE(convert(hexBytes(stroked), text));
    OKTIRenderer s;
    ASSERT_TRUE(s.parse(adt::StringView(text.data(), text.size())));
    ASSERT_TRUE(s.renderRGBA(pixels.data(), 65, 65 * 4));
    EXPECT_EQ(at(32, 32), (std::vector<int>{0x00, 0x80, 0xFF, 0xFF}));
    // Outside the fill, under the stroke: the blue alone, premultiplied.
    EXPECT_EQ(at(6, 32), (std::vector<int>{0x7F, 0, 0, 0x80}));
    EXPECT_EQ(at(3, 32), (std::vector<int>{0, 0, 0, 0}));
}

TEST(Hvif2OktiTest, EveryCutShortIconFails)
{
    const std::vector<uint8_t> whole = hexBytes(kSmallIcon);
    for (size_t n = 0; n < whole.size(); ++n) {
        std::string text;
        EXPECT_FALSE(convert(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)), text)) << n;
        EXPECT_EQ(text, "untouched") << n;
    }
}

TEST(Hvif2OktiTest, MalformedIconsFail)
{
    const char* cases[] = {
        "6e 63 69 67 01 01 FF 00 00 FF 01 0A 02 00 00 7F C3 23 01 0A 00 01 00 00", // magic
        "6e 63 69 66 00 01 0A 02 00 00 7F C3 23 01 0A 00 01 00 00",                // no styles
        "6e 63 69 66 01 05 10 00 01 0A 00 01 00 00",                               // no paths
        "6e 63 69 66 01 05 10 01 0A 00 00",                                        // no shapes
        "6e 63 69 66 01 02 06 00 00 01 0A 00 01 0A 00 01 00 00",                   // gradient type 6
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 01 01 00 00",                         // style index
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 00 01 01 00",                         // path index
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 00 01 00 10 01 15 80 05 04",          // contour join 5
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 00 01 00 10 01 17 80 05 04",          // stroke join 5
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 00 01 00 10 01 17 80 30 04",          // stroke cap 3
        // Shapes all of other types leave no shape, which the notation refuses.
        "6e 63 69 66 01 05 10 01 0A 00 01 07 01 00 AA",
        // A shape on a style of unknown kind, whose entry had to be left out.
        "6e 63 69 66 01 09 01 00 AA 01 0A 00 01 0A 00 01 00 00",
        // A level-of-detail range the notation refuses (10 above 5).
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 00 01 00 08 0A 05",
        // A skipped block cut short by the end of the data.
        "6e 63 69 66 01 05 10 01 0A 00 02 0A 00 01 00 00 07 05 00 01 02",
        // An affine value that is not a number.
        "6e 63 69 66 01 05 10 01 0A 00 01 0A 00 01 00 10 01"
        " 14 00 00 C0 7F 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00 00 00 00 00",
    };
    for (const char* c : cases) {
        std::string text;
        EXPECT_FALSE(convert(hexBytes(c), text)) << c;
        EXPECT_EQ(text, "untouched") << c;
    }
}

TEST(Hvif2OktiTest, SkippedPartsLeaveNoTrace)
{
    // Style 0 of an unknown kind nobody uses, style 1 grey; the first
    // shape of another type, the second one real.
    const char* bytes = "6e 63 69 66 02 09 02 00 AA BB 05 10"
                        " 01 0A 00"
                        " 02 07 03 00 01 02 03 0A 01 01 00 00";
    std::string text;
    ASSERT_TRUE(convert(hexBytes(bytes), text));
    EXPECT_EQ(text.find("s0"), std::string::npos) << text;
    EXPECT_NE(text.find("\n        s1: 0x101010FF,"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    [\n        {\n            style: \"s1\","), std::string::npos) << text;

    // Through a plain input stream as well.
    adt::MemoryBuffer data;
    const std::vector<uint8_t> raw = hexBytes(kSmallIcon);
    data.Assign(raw.data(), raw.size());
    adt::SeekableMemoryInputStream in(data);
    adt::LongString out;
    EXPECT_TRUE(hvif2okti(static_cast<adt::InputStream&>(in), out));
    EXPECT_EQ(std::string(out.c_str()).rfind("{\n    styles:", 0), 0u);
}

} // namespace
