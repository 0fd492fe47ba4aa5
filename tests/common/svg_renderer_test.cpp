#include "common/svg_renderer.h"

#include "adt/adt_string.h"
#include "svg_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace nano___;

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Rgba& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

struct Picture {
    unsigned width = 0, height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;

    Rgba at(unsigned x, unsigned y) const
    {
        const uint8_t* p = &bytes[size_t(y) * size_t(stride) + x * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int alpha(unsigned x, unsigned y) const { return at(x, y).a; }
    // One row as '#' (opaque), '.' (transparent) or '?' (partly covered).
    std::string row(unsigned y) const
    {
        std::string out;
        for (unsigned x = 0; x < width; ++x) {
            const int a = alpha(x, y);
            out += a == 255 ? '#' : (a == 0 ? '.' : '?');
        }
        return out;
    }
};

Picture render(const std::string& svg, unsigned w, unsigned h, const SvgParameters& params = DefaultParameters)
{
    SvgIcon icon;
    EXPECT_TRUE(icon.parse(adt::LongString(svg.c_str())));
    Picture pic{w, h, int(w * 4), std::vector<uint8_t>(size_t(w) * h * 4, 0xAB)};
    EXPECT_TRUE(icon.renderABGR(pic.bytes.data(), w, h, pic.stride, params));
    return pic;
}

SvgParameters paramsOf(SvgParameters::State state, uint8_t set, uint32_t color, uint32_t hover = 0,
                       uint32_t push = 0, uint32_t focus = 0)
{
    SvgParameters p;
    p.color = color;
    p.hover_color = hover;
    p.push_color = push;
    p.focus_color = focus;
    p.state = state;
    p.set = set;
    return p;
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kNone{0, 0, 0, 0};

TEST(SvgParametersTest, LookUpByKeyAndSetBit)
{
    const SvgParameters p = paramsOf(SvgParameters::Normal, 0x05, 0x11111100, 0x22222200, 0x33333300, 0x44444400);
    ASSERT_NE(p["color"], nullptr);
    EXPECT_EQ(*p["color"], 0x11111100u);
    EXPECT_EQ(p["hover_color"], nullptr);
    ASSERT_NE(p["push_color"], nullptr);
    EXPECT_EQ(*p["push_color"], 0x33333300u);
    EXPECT_EQ(p["focus_color"], nullptr);
    EXPECT_EQ(p["Color"], nullptr);
    EXPECT_EQ(p["_color"], nullptr);
    EXPECT_EQ(p[""], nullptr);
    EXPECT_EQ(p[nullptr], nullptr);
    const SvgParameters all = paramsOf(SvgParameters::Hover, 0x0F, 1, 2, 3, 4);
    EXPECT_EQ(*all["hover_color"], 2u);
    EXPECT_EQ(*all["focus_color"], 4u);
    for (const char* key : {"color", "hover_color", "push_color", "focus_color"})
        EXPECT_EQ(DefaultParameters[key], nullptr) << key;
    EXPECT_EQ(DefaultParameters.state, SvgParameters::Normal);
    EXPECT_STREQ(SvgParameters::_color, "_color");
    EXPECT_STREQ(SvgParameters::_hover_color, "_hover_color");
    EXPECT_STREQ(SvgParameters::_push_color, "_push_color");
    EXPECT_STREQ(SvgParameters::_focus_color, "_focus_color");
    EXPECT_EQ(rgb(0x12, 0x34, 0x56), 0x12345600u);
    EXPECT_EQ(convertRgbToNSVGRgb(0x12345600), 0xFF563412u);
}

TEST(SvgRasterizer, CoverageOfPartlyCoveredPixels)
{
    const Picture pic = render(R"~(<svg width="8" height="8">
        <rect x="1.5" y="2" width="4" height="3" fill="red"/>
        <rect x="6" y="0.5" width="1" height="1" fill="red"/></svg>)~",
                               8, 8);
    // Half a pixel across: 25 of 51 per sample row, five rows.
    EXPECT_EQ(pic.at(1, 3), (Rgba{255, 0, 0, 125}));
    EXPECT_EQ(pic.at(2, 3), kRed);
    EXPECT_EQ(pic.at(4, 4), kRed);
    EXPECT_EQ(pic.at(5, 2), (Rgba{255, 0, 0, 125}));
    EXPECT_EQ(pic.at(6, 3), (Rgba{255, 0, 0, 0}));
    // Half a pixel down: three sample rows of the first pixel row, two of the next.
    EXPECT_EQ(pic.at(6, 0), (Rgba{255, 0, 0, 153}));
    EXPECT_EQ(pic.at(6, 1), (Rgba{255, 0, 0, 102}));
    EXPECT_EQ(pic.at(0, 7), kNone);
    EXPECT_EQ(pic.row(3), ".?###?..");
}

TEST(SvgRasterizer, TransparentPixelsTakeTheirNeighboursColour)
{
    const Picture middle = render(R"~(<svg width="3" height="3"><rect x="1" y="1" width="1" height="1" fill="red"/></svg>)~", 3, 3);
    EXPECT_EQ(middle.at(1, 1), kRed);
    for (auto [x, y] : {std::pair{0u, 1u}, {2u, 1u}, {1u, 0u}, {1u, 2u}})
        EXPECT_EQ(middle.at(x, y), (Rgba{255, 0, 0, 0})) << x << "," << y;
    for (auto [x, y] : {std::pair{0u, 0u}, {2u, 0u}, {0u, 2u}, {2u, 2u}})
        EXPECT_EQ(middle.at(x, y), kNone) << x << "," << y;

    const Picture corner = render(R"~(<svg width="3" height="3"><rect width="1" height="1" fill="red"/></svg>)~", 3, 3);
    EXPECT_EQ(corner.at(1, 0), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(corner.at(0, 1), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(corner.at(1, 1), kNone);

    // Two painted neighbours average.
    const Picture two = render(R"~(<svg width="3" height="1"><rect width="1" height="1" fill="red"/>
        <rect x="2" width="1" height="1" fill="blue"/></svg>)~", 3, 1);
    EXPECT_EQ(two.at(1, 0), (Rgba{127, 0, 127, 0}));
}

TEST(SvgRasterizer, ColourSubstitutionByState)
{
    using S = SvgParameters;
    struct Case {
        const char* attrs;
        SvgParameters params;
        Rgba expected;
    };
    const Case cases[] = {
        {R"~(_color="color")~", paramsOf(S::Normal, 0x01, 0x0000FF00), kBlue},
        {R"~(_color="color")~", paramsOf(S::Normal, 0x00, 0x0000FF00), kRed},
        {R"~(_color="color")~", paramsOf(S::Hover, 0x0F, 0x0000FF00, 0x00FF0000), kRed},
        {R"~(_hover_color="color")~", paramsOf(S::Hover, 0x01, 0x0000FF00), kBlue},
        {R"~(_hover_color="color")~", paramsOf(S::Normal, 0x01, 0x0000FF00), kRed},
        {R"~(_color="push_color")~", paramsOf(S::Normal, 0x04, 0, 0, 0x00FF0000), (Rgba{0, 255, 0, 255})},
        {R"~(_color="push_color")~", paramsOf(S::Normal, 0x01, 0x0000FF00), kRed},
        {R"~(_push_color="push_color")~", paramsOf(S::Push, 0x04, 0, 0, 0x00FF0000), (Rgba{0, 255, 0, 255})},
        {R"~(_focus_color="focus_color")~", paramsOf(S::Focus, 0x08, 0, 0, 0, 0x123456FF), (Rgba{0x12, 0x34, 0x56, 255})},
        {R"~(_color="bogus")~", paramsOf(S::Normal, 0x0F, 0x0000FF00), kRed},
        {R"~(_color="color" fill-opacity="0.5")~", paramsOf(S::Normal, 0x01, 0x0000FF00), kBlue},
        {R"~(_color="color" opacity="0.5")~", paramsOf(S::Normal, 0x01, 0x0000FF00), (Rgba{0, 0, 255, 127})},
        {R"~(opacity="0.5")~", paramsOf(S::Normal, 0x01, 0x0000FF00), (Rgba{255, 0, 0, 127})},
        {R"~(fill="none" stroke="red" stroke-width="8" _color="color")~", paramsOf(S::Normal, 0x01, 0x0000FF00), kBlue},
    };
    for (const Case& c : cases) {
        const std::string svg = std::string(R"~(<svg width="4" height="4"><path d="M0 0 H4 V4 H0 Z" fill="red" )~") +
                                c.attrs + "/></svg>";
        EXPECT_EQ(render(svg, 4, 4, c.params).at(1, 1), c.expected) << c.attrs << " state " << int(c.params.state);
    }
}

TEST(SvgRasterizer, GradientsAreNeverSubstituted)
{
    const std::string svg = R"~(<svg width="4" height="4"><linearGradient id="g"><stop offset="0" stop-color="lime"/>
        <stop offset="1" stop-color="lime"/></linearGradient><rect width="4" height="4" fill="url(#g)" _color="color"
        _hover_color="color" _push_color="color" _focus_color="color"/></svg>)~";
    for (SvgParameters::State state :
         {SvgParameters::Normal, SvgParameters::Hover, SvgParameters::Push, SvgParameters::Focus}) {
        EXPECT_EQ(render(svg, 4, 4, paramsOf(state, 0x0F, 0x0000FF00)).at(2, 2), (Rgba{0, 255, 0, 255}))
            << int(state);
    }
}

TEST(SvgRasterizer, GradientRamps)
{
    const Picture linear = render(R"~(<svg width="256" height="1"><defs><linearGradient id="g">
        <stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs>
        <rect width="256" height="1" fill="url(#g)"/></svg>)~",
                                  256, 1);
    EXPECT_EQ(linear.at(0, 0), kRed);
    const Rgba mid = linear.at(128, 0);
    EXPECT_NEAR(mid.r, 128, 2);
    EXPECT_NEAR(mid.b, 126, 2);
    EXPECT_EQ(mid.a, 255);
    const Rgba last = linear.at(255, 0);
    EXPECT_LE(last.r, 2);
    EXPECT_GE(last.b, 252);

    // Stops inside the ramp: the ends hold the outer colours.
    const Picture inner = render(R"~(<svg width="10" height="1"><linearGradient id="g">
        <stop offset="0.3" stop-color="red"/><stop offset="0.7" stop-color="blue"/></linearGradient>
        <rect width="10" height="1" fill="url(#g)"/></svg>)~",
                                 10, 1);
    EXPECT_EQ(inner.at(1, 0), kRed);
    EXPECT_EQ(inner.at(9, 0), kBlue);

    const Picture radial = render(R"~(<svg width="10" height="10"><radialGradient id="r" cx="5" cy="5" r="5"
        gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="white"/><stop offset="1" stop-color="black"/>
        </radialGradient><rect width="10" height="10" fill="url(#r)"/></svg>)~",
                                  10, 10);
    EXPECT_EQ(radial.at(5, 5), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(radial.at(0, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(radial.at(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_NEAR(radial.at(9, 5).r, 51, 2);

    const Picture single = render(R"~(<svg width="4" height="4"><linearGradient id="g"><stop offset="0.5"
        stop-color="lime" stop-opacity="0.5"/></linearGradient><rect width="4" height="4" fill="url(#g)"/></svg>)~",
                                  4, 4);
    EXPECT_EQ(single.at(3, 3), (Rgba{0, 255, 0, 127}));
}

TEST(SvgRasterizer, FillRules)
{
    const char* sameDirection = "M1 1 H9 V9 H1 Z M3 3 H7 V7 H3 Z";
    const char* reversed = "M1 1 H9 V9 H1 Z M3 3 V7 H7 V3 Z";
    struct Case {
        const char* d;
        const char* rule;
        int centre;
    };
    const Case cases[] = {
        {sameDirection, "nonzero", 255},
        {sameDirection, "evenodd", 0},
        {reversed, "nonzero", 0},
        {reversed, "evenodd", 0},
    };
    for (const Case& c : cases) {
        const Picture pic = render(std::string(R"~(<svg width="10" height="10"><path fill-rule=")~") + c.rule +
                                       "\" d=\"" + c.d + "\"/></svg>",
                                   10, 10);
        EXPECT_EQ(pic.alpha(5, 5), c.centre) << c.d << " " << c.rule;
        EXPECT_EQ(pic.alpha(2, 5), 255) << c.d << " " << c.rule;
    }
}

TEST(SvgRasterizer, StrokeJoinsAndCaps)
{
    // A square outline 8 wide: the outer corner at (2, 2), the bevel line x + y = 8.
    const std::string square = R"~(d="M6 6 H20 V20 H6 Z" stroke-width="8")~";
    // A line 8 wide from x 8 to 18 around y 10.
    const std::string line = R"~(d="M8 10 H18" stroke-width="8")~";
    const struct {
        std::string attrs;
        unsigned x, y;
        int lo, hi;
    } table[] = {
        {square + R"~( stroke-linejoin="miter")~", 2, 2, 255, 255},
        {square + R"~( stroke-linejoin="miter")~", 3, 3, 255, 255},
        {square + R"~( stroke-linejoin="bevel")~", 3, 3, 0, 0},
        {square + R"~( stroke-linejoin="bevel")~", 3, 4, 90, 170},
        {square + R"~( stroke-linejoin="bevel")~", 4, 4, 255, 255},
        {square + R"~( stroke-linejoin="round")~", 2, 2, 0, 0},
        {square + R"~( stroke-linejoin="round")~", 3, 3, 120, 254},
        {square + R"~( stroke-linejoin="miter" stroke-miterlimit="1")~", 3, 3, 0, 0},
        {square, 13, 2, 255, 255},
        {square, 13, 9, 255, 255},
        {square, 13, 10, 0, 0},
        {square, 13, 13, 0, 0},
        {line, 7, 10, 0, 0},
        {line, 8, 10, 255, 255},
        {line, 17, 13, 255, 255},
        {line, 18, 10, 0, 0},
        {line + R"~( stroke-linecap="square")~", 4, 10, 255, 255},
        {line + R"~( stroke-linecap="square")~", 3, 10, 0, 0},
        {line + R"~( stroke-linecap="square")~", 21, 6, 255, 255},
        {line + R"~( stroke-linecap="round")~", 4, 10, 60, 230},
        {line + R"~( stroke-linecap="round")~", 6, 10, 255, 255},
        {line + R"~( stroke-linecap="round")~", 21, 10, 60, 230},
        {line + R"~( stroke-linecap="round")~", 4, 6, 0, 0},
    };
    for (const auto& c : table) {
        const Picture pic =
            render(R"~(<svg width="26" height="26"><path fill="none" stroke="red" )~" + c.attrs + "/></svg>", 26, 26);
        EXPECT_GE(pic.alpha(c.x, c.y), c.lo) << c.attrs << " at " << c.x << "," << c.y;
        EXPECT_LE(pic.alpha(c.x, c.y), c.hi) << c.attrs << " at " << c.x << "," << c.y;
    }
}

TEST(SvgRasterizer, Dashes)
{
    struct Case {
        const char* dashes;
        const char* offset;
        const char* row;
    };
    const Case cases[] = {
        {"4 2", "0", "####..####..####..##"},
        {"4 2", "5", ".####..####..####..#"},  // the offset lands in a gap: the line starts with its rest
        {"4 2", "-1", ".####..####..####..#"},
        {"4 2", "4", "..####..####..####.."},
        {"3", "0", "###...###...###...##"},
        {"1 2 3", "7", "##...#..###.##...#.."}, // odd count: on and off swap on the second round
        {"0 0", "0", "####################"},
        {"none", "3", "####################"},
    };
    for (const Case& c : cases) {
        const Picture pic = render(std::string(R"~(<svg width="20" height="4"><path d="M0 2 H20" fill="none" )~"
                                               R"~(stroke="red" stroke-width="2" stroke-dasharray=")~") +
                                       c.dashes + "\" stroke-dashoffset=\"" + c.offset + "\"/></svg>",
                                   20, 4);
        EXPECT_EQ(pic.row(1), c.row) << c.dashes << " offset " << c.offset;
        EXPECT_EQ(pic.row(2), c.row) << c.dashes << " offset " << c.offset;
        EXPECT_EQ(pic.row(0), std::string(20, '.'));
    }

    // A dashed outline of many points: the copy of the points grows beyond doubling.
    std::string points;
    for (int i = 0; i < 600; ++i)
        points += std::to_string(i % 2 ? 2 : 18) + "," + std::to_string(1 + i * 0.03) + " ";
    const Picture zigzag = render(R"~(<svg width="20" height="20"><polyline fill="none" stroke="red" stroke-width="1"
        stroke-dasharray="1 1" points=")~" + points + "\"/></svg>",
                                  20, 20);
    EXPECT_GT(zigzag.alpha(10, 5), 0);

    // A closed outline dashes across its starting point.
    const Picture closed = render(R"~(<svg width="10" height="10"><path d="M1 1 H9 V9 H1 Z" fill="none" stroke="red"
        stroke-width="2" stroke-dasharray="4 28" stroke-dashoffset="2"/></svg>)~",
                                  10, 10);
    EXPECT_EQ(closed.row(1), "###.......");
    EXPECT_EQ(closed.alpha(1, 2), 255);
    EXPECT_EQ(closed.alpha(1, 3), 0);
}

TEST(SvgRasterizer, ThinStrokesAreSkipped)
{
    SvgIcon icon;
    ASSERT_TRUE(icon.parse(adt::LongString(
        R"~(<svg width="1" height="1"><path d="M0 0.5 H1" fill="none" stroke="red" stroke-width="0.005"/></svg>)~")));
    std::vector<uint8_t> small(4 * 4 * 4, 0xAB);
    ASSERT_TRUE(icon.renderABGR(small.data(), 4, 4, 16, DefaultParameters));
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0));

    std::vector<uint8_t> big(400 * 400 * 4, 0xAB);
    ASSERT_TRUE(icon.renderABGR(big.data(), 400, 400, 1600, DefaultParameters));
    const uint8_t* onLine = &big[(199 * 400 + 100) * 4];
    EXPECT_EQ((Rgba{onLine[0], onLine[1], onLine[2], onLine[3]}), kRed);
}

TEST(SvgRasterizer, ScaleByTheSmallerRatioAnchoredTopLeft)
{
    struct Case {
        int imageW, imageH;
        unsigned w, h;
        std::vector<std::pair<std::pair<unsigned, unsigned>, int>> alphas;
    };
    const Case cases[] = {
        {24, 24, 48, 48, {{{23, 47}, 255}, {{24, 10}, 255}, {{47, 47}, 255}}},
        {24, 32, 16, 16, {{{11, 15}, 255}, {{12, 0}, 0}}},
        {30, 20, 16, 16, {{{15, 9}, 255}, {{15, 10}, 153}, {{15, 11}, 0}}},
        {30, 12, 16, 16, {{{15, 5}, 255}, {{15, 6}, 102}, {{15, 7}, 0}}},
        {20, 30, 40, 40, {{{25, 39}, 255}, {{26, 39}, 170}, {{27, 39}, 0}}},
    };
    for (const Case& c : cases) {
        const std::string svg = "<svg width=\"" + std::to_string(c.imageW) + "\" height=\"" +
                                std::to_string(c.imageH) + "\"><rect width=\"" + std::to_string(c.imageW) +
                                "\" height=\"" + std::to_string(c.imageH) + "\" fill=\"red\"/></svg>";
        const Picture pic = render(svg, c.w, c.h);
        for (const auto& [pos, alpha] : c.alphas) {
            EXPECT_NEAR(pic.alpha(pos.first, pos.second), alpha, 1)
                << c.imageW << "x" << c.imageH << " into " << c.w << "x" << c.h << " at " << pos.first << ","
                << pos.second;
        }
    }
}

TEST(SvgRasterizer, CircleAreaMatchesGeometry)
{
    const Picture pic = render(R"~(<svg width="40" height="40"><circle cx="20" cy="20" r="16"/></svg>)~", 40, 40);
    double area = 0;
    for (unsigned y = 0; y < 40; ++y) {
        for (unsigned x = 0; x < 40; ++x)
            area += pic.alpha(x, y) / 255.0;
    }
    EXPECT_NEAR(area, M_PI * 16 * 16, M_PI * 16 * 16 * 0.01);
    EXPECT_EQ(pic.at(20, 20), (Rgba{0, 0, 0, 255}));
}

TEST(SvgRasterizer, ManyActiveEdgesAndReuse)
{
    std::string d;
    for (int i = 0; i < 50; ++i)
        d += "M" + std::to_string(i * 2) + " 0 h1 v10 h-1 Z ";
    const std::string comb = "<svg width=\"100\" height=\"10\"><path d=\"" + d + "\"/></svg>";
    std::string expected;
    for (int i = 0; i < 50; ++i)
        expected += "#.";

    std::vector<char> text(comb.begin(), comb.end());
    text.push_back('\0');
    svg_test::ImagePtr image(nsvgParse(text.data(), "px", 96));
    auto small = svg_test::parse(R"~(<svg width="4" height="4"><rect width="2" height="2" fill="red"/></svg>)~");
    ASSERT_TRUE(image && small);
    NSVGrasterizer* r = nsvgCreateRasterizer();
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> first(100 * 10 * 4), second(100 * 10 * 4), tiny(4 * 4 * 4);
    nsvgRasterize(r, image.get(), 0, 0, 1, first.data(), 100, 10, 400, DefaultParameters);
    nsvgRasterize(r, small.get(), 0, 0, 1, tiny.data(), 4, 4, 16, DefaultParameters);
    nsvgRasterize(r, image.get(), 0, 0, 1, second.data(), 100, 10, 400, DefaultParameters);
    nsvgDeleteRasterizer(r);
    nsvgDeleteRasterizer(nullptr);
    EXPECT_EQ(first, second);
    Picture pic{100, 10, 400, first};
    EXPECT_EQ(pic.row(5), expected);
    Picture tinyPic{4, 4, 16, tiny};
    EXPECT_EQ(tinyPic.row(1), "##..");

    // Shifted by (tx, ty) after scaling.
    std::vector<uint8_t> shifted(4 * 4 * 4);
    r = nsvgCreateRasterizer();
    nsvgRasterize(r, small.get(), 1, 2, 0.5f, shifted.data(), 4, 4, 16, DefaultParameters);
    nsvgDeleteRasterizer(r);
    Picture shiftedPic{4, 4, 16, shifted};
    EXPECT_EQ(shiftedPic.row(2), ".#..");
    EXPECT_EQ(shiftedPic.row(1), "....");
}

TEST(SvgIconTest, ParseRenderAndEmptyStates)
{
    SvgIcon icon;
    std::vector<uint8_t> pixels(16 * 16 * 4, 0xAB);
    EXPECT_FALSE(icon.renderABGR(pixels.data(), 16, 16, 64, DefaultParameters));

    // The caller's other copies of the text are left as they were.
    const char* text = R"~(<svg width="2" height="2"><rect width="2" height="2" fill="red"/></svg>)~";
    adt::LongString original(text);
    adt::LongString copy = original;
    ASSERT_TRUE(icon.parse(std::move(copy)));
    EXPECT_STREQ(original.c_str(), text);
    ASSERT_TRUE(icon.renderABGR(pixels.data(), 16, 16, 64, DefaultParameters));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 255);

    // Text that is not SVG still parses, into an empty picture.
    EXPECT_TRUE(icon.parse(adt::LongString("hello")));
    ASSERT_TRUE(icon.renderABGR(pixels.data(), 16, 16, 64, DefaultParameters));
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
    EXPECT_TRUE(icon.parse(adt::LongString()));
}

TEST(RenderSvgTest, OneShotRendering)
{
    // Rows wider than the picture: bytes past each row stay untouched.
    std::vector<uint8_t> pixels(4 * 24, 0xAB);
    ASSERT_TRUE(renderSVG(adt::LongString(R"~(<svg viewBox="0 0 8 8"><rect width="8" height="8" fill="blue"
        _color="color"/></svg>)~"),
                          pixels.data(), 4, 4, 24));
    for (unsigned y = 0; y < 4; ++y) {
        const uint8_t* row = &pixels[y * 24];
        EXPECT_EQ((Rgba{row[12], row[13], row[14], row[15]}), kBlue);
        EXPECT_EQ(row[16], 0xAB);
        EXPECT_EQ(row[23], 0xAB);
    }
    std::vector<uint8_t> empty(8 * 8 * 4, 0xAB);
    EXPECT_TRUE(renderSVG(adt::LongString("no vector data here"), empty.data(), 8, 8, 32));
    EXPECT_EQ(empty, std::vector<uint8_t>(empty.size(), 0));
}

// Outside data reaches the painter too: absurd sizes, coordinates that are
// not numbers and patterns finer than any pixel must end in a picture.
TEST(SvgRasterizer, OutsideDataPaintsWithoutFault)
{
    const std::string cases[] = {
        R"~(<svg width="16" height="16"><path d="M0 0 L1e38 1e38 L-1e38 1e38 Z" stroke="red" stroke-width="1e38"
           stroke-linecap="round" stroke-linejoin="round"/></svg>)~",
        R"~(<svg width="16" height="16"><path d="M0 8 L1e30 8" stroke="red" stroke-dasharray="1e-3 1e-3"/></svg>)~",
        R"~(<svg width="16" height="16"><path d="M0 8 L16 8" stroke="red" stroke-dasharray="1e-30"/></svg>)~",
        R"~(<svg width="16" height="16"><path d="M nan nan L 5 5 L inf 0 Z" stroke="red"/></svg>)~",
        R"~(<svg width="1e-40" height="1e-40"><rect width="1" height="1"/></svg>)~",
        R"~(<svg width="0" height="0"><path d="M0 0 L0 0"/></svg>)~",
        R"~(<svg width="16" height="16"><linearGradient id="g" gradientTransform="scale(0)"><stop/><stop offset="1"/>
           </linearGradient><rect width="16" height="16" fill="url(#g)" stroke="url(#g)"/></svg>)~",
        R"~(<svg width="16" height="16"><radialGradient id="g" r="0"><stop/><stop offset="1"/></radialGradient>
           <rect width="1e30" height="1e30" x="-1e29" fill="url(#g)" stroke="url(#g)" stroke-width="1e20"/></svg>)~",
        R"~(<svg width="16" height="16"><path d="M0 0 C 1e20 -1e20 -1e20 1e20 16 16" stroke="red" stroke-width="3"
           stroke-linejoin="miter" stroke-miterlimit="1e30"/></svg>)~",
    };
    for (const std::string& svg : cases) {
        std::vector<uint8_t> pixels(16 * 16 * 4);
        EXPECT_TRUE(renderSVG(adt::LongString(svg.c_str()), pixels.data(), 16, 16, 64)) << svg;
    }
}

} // namespace
