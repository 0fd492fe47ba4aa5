#include "common/svg_parser.h"

#include "support/temp_dir.h"
#include "svg_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace nano___;
using svg_test::parse;
using svg_test::pathCount;
using svg_test::points;
using svg_test::shapeCount;

constexpr unsigned int rgbOf(unsigned r, unsigned g, unsigned b)
{
    return r | (g << 8) | (b << 16);
}

TEST(SvgReader, PathDocumentBecomesOneShapeOfCubicSegments)
{
    auto image = parse(R"~(<svg width="24" height="24"><path d="M0 0 L24 0 L24 24 Z"/></svg>)~");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 24.0f);
    EXPECT_EQ(image->height, 24.0f);
    ASSERT_EQ(shapeCount(image.get()), 1);
    const NSVGshape* shape = image->shapes;
    EXPECT_EQ(shape->fill.type, NSVG_PAINT_COLOR);
    EXPECT_EQ(shape->fill.color, 0xFF000000u);
    EXPECT_EQ(shape->stroke.type, NSVG_PAINT_NONE);
    EXPECT_EQ(shape->flags & NSVG_FLAGS_VISIBLE, NSVG_FLAGS_VISIBLE);
    ASSERT_EQ(pathCount(shape), 1);
    const NSVGpath* path = shape->paths;
    EXPECT_TRUE(path->closed);
    const std::vector<std::pair<float, float>> expected = {{0, 0},   {8, 0},   {16, 0},  {24, 0}, {24, 8},
                                                           {24, 16}, {24, 24}, {16, 16}, {8, 8},  {0, 0}};
    EXPECT_EQ(points(path), expected);
    EXPECT_EQ(path->bounds[0], 0.0f);
    EXPECT_EQ(path->bounds[2], 24.0f);
    EXPECT_EQ(path->bounds[3], 24.0f);
}

TEST(SvgReader, IsSvgContentLooksAtTheFirst32Bytes)
{
    struct Case {
        std::string data;
        bool expected;
    };
    const Case cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {std::string(28, ' ') + "<svg" + std::string(10, ' '), true},
        {std::string(29, ' ') + "<svg" + std::string(10, ' '), false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg/>", false},
        {"<sv", false},
        {"", false},
        {"\x89PNG\r\n\x1a\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSvgContent(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size()), c.expected)
            << c.data;
    }
    EXPECT_FALSE(isSvgContent(nullptr, 0));
    // Only the first 32 bytes of a longer buffer count, even when "<svg" straddles the limit.
    const std::string straddling = std::string(30, ' ') + "<svg>";
    EXPECT_FALSE(isSvgContent(reinterpret_cast<const unsigned char*>(straddling.data()), straddling.size()));
}

TEST(SvgReader, ColoursFromHexRgbAndNames)
{
    struct Case {
        const char* text;
        unsigned int expected;
    };
    const Case cases[] = {
        {"#abc", rgbOf(0xaa, 0xbb, 0xcc)},
        {"#abcd", rgbOf(0xaa, 0xbb, 0xcc)},
        {"#12ab4F", rgbOf(0x12, 0xab, 0x4f)},
        {"  #ff0000", rgbOf(255, 0, 0)},
        {"#ag", rgbOf(128, 128, 128)},
        {"#", rgbOf(128, 128, 128)},
        {"rgb(300,0,0)", rgbOf(255, 0, 0)},
        {"rgb(1, 2, 3)", rgbOf(1, 2, 3)},
        {"rgb(50%, 0%, 100%)", rgbOf(128, 0, 255)},
        {"rgb( +10.5% ,0%,0% )", rgbOf(27, 0, 0)},
        {"rgb(50.%, 0%, 0%)", rgbOf(128, 128, 128)},
        {"rgb(50%, 0%)", rgbOf(128, 128, 128)},
        {"rgb(-5%, 0%, 0%)", rgbOf(128, 128, 128)},
        {"rgb(1e30%, 0%, 0%)", rgbOf(128, 128, 128)},
        {"rgb(", rgbOf(128, 128, 128)},
        {"red", rgbOf(255, 0, 0)},
        {"green", rgbOf(0, 128, 0)},
        {"grey", rgbOf(128, 128, 128)},
        {"lightgoldenrodyellow", rgbOf(250, 250, 210)},
        {"rebeccapurple", rgbOf(128, 128, 128)},
        {"yellowgreen", rgbOf(154, 205, 50)},
        {"Red", rgbOf(128, 128, 128)},
        {"red ", rgbOf(128, 128, 128)},
        {"currentColor", rgbOf(128, 128, 128)},
        {"transparent", rgbOf(128, 128, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nsvg__parseColor(c.text), c.expected) << c.text;
}

TEST(SvgReader, NumbersAndUnits)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case numbers[] = {
        {"12", 12},      {"-1.5", -1.5}, {"+.25", 0.25},  {"1e2", 100},  {"2.5E-1", 0.25},
        {".", 0},        {"-", 0},       {"abc", 0},      {"1.", 1},     {"0.99999999999999999999", 1.0},
        {"1e999999", INFINITY},
    };
    for (const Case& c : numbers)
        EXPECT_DOUBLE_EQ(nsvg__atof(c.text), c.expected) << c.text;

    char buf[64];
    EXPECT_STREQ(nsvg__parseNumber("2em", buf, 64), "em");
    EXPECT_STREQ(buf, "2");
    EXPECT_STREQ(nsvg__parseNumber("2e3x", buf, 64), "x");
    EXPECT_STREQ(buf, "2e3");
    const std::string longNumber(100, '7');
    EXPECT_EQ(*nsvg__parseNumber(longNumber.c_str(), buf, 64), '\0');
    EXPECT_EQ(strlen(buf), 63u);

    // Physical units at 96 dpi, percentages of the viewBox, em of the font size.
    auto image = parse(R"~(<svg viewBox="0 0 200 100" width="200" height="100">
        <rect x="0" y="0" width="1in" height="72pt"/>
        <rect x="0" y="0" width="2.54cm" height="25.4mm"/>
        <rect x="10%" y="50%" width="6pc" height="50%"/>
        <rect font-size="10" x="0" y="0" width="2em" height="1ex"/>
    </svg>)~");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapeCount(image.get()), 4);
    const NSVGshape* s = image->shapes;
    auto size = [](const NSVGshape* shape) {
        return std::make_pair(shape->bounds[2] - shape->bounds[0], shape->bounds[3] - shape->bounds[1]);
    };
    EXPECT_FLOAT_EQ(size(s).first, 96);
    EXPECT_FLOAT_EQ(size(s).second, 96);
    s = s->next;
    EXPECT_FLOAT_EQ(size(s).first, 96);
    EXPECT_FLOAT_EQ(size(s).second, 96);
    s = s->next;
    EXPECT_FLOAT_EQ(s->bounds[0], 20);
    EXPECT_FLOAT_EQ(s->bounds[1], 50);
    EXPECT_FLOAT_EQ(size(s).first, 96);
    EXPECT_FLOAT_EQ(size(s).second, 50);
    s = s->next;
    EXPECT_FLOAT_EQ(size(s).first, 20);
    EXPECT_FLOAT_EQ(size(s).second, 5.2f);
}

TEST(SvgReader, PresentationAttributesAndStyleDeclarations)
{
    auto image = parse(R"~(<svg width="10" height="10">
        <path d="M0 0 H5 V5 Z" fill="#00ff00" fill-opacity="0.5" stroke="blue" stroke-opacity="2"
              stroke-width="3" stroke-linecap="round" stroke-linejoin="bevel" stroke-miterlimit="-2"
              fill-rule="evenodd" opacity="-1" id="first"/>
        <path style=" fill : none ; stroke:rgb(1,2,3);stroke-linecap:square;stroke-linejoin:round;;
                      stroke-dasharray: 1, 2 3 ; stroke-dashoffset:1.5; bogus:1" d="M0 0 H5 V5"/>
        <path stroke-linecap="Round" stroke-linejoin="x" fill-rule="EvenOdd" d="M0 0 H5 V5"/>
    </svg>)~");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapeCount(image.get()), 3);
    const NSVGshape* a = image->shapes;
    EXPECT_STREQ(a->id, "first");
    EXPECT_EQ(a->fill.color, 0x7F00FF00u);
    EXPECT_EQ(a->stroke.type, NSVG_PAINT_COLOR);
    EXPECT_EQ(a->stroke.color, 0xFFFF0000u);
    EXPECT_EQ(a->strokeWidth, 3.0f);
    EXPECT_EQ(a->strokeLineCap, NSVG_CAP_ROUND);
    EXPECT_EQ(a->strokeLineJoin, NSVG_JOIN_BEVEL);
    EXPECT_EQ(a->miterLimit, 0.0f);
    EXPECT_EQ(a->fillRule, NSVG_FILLRULE_EVENODD);
    EXPECT_EQ(a->opacity, 0.0f);

    const NSVGshape* b = a->next;
    EXPECT_EQ(b->fill.type, NSVG_PAINT_NONE);
    EXPECT_EQ(b->stroke.color, 0xFF000000u | rgbOf(1, 2, 3));
    EXPECT_EQ(b->strokeLineCap, NSVG_CAP_SQUARE);
    EXPECT_EQ(b->strokeLineJoin, NSVG_JOIN_ROUND);
    ASSERT_EQ(b->strokeDashCount, 3);
    EXPECT_EQ(b->strokeDashArray[0], 1.0f);
    EXPECT_EQ(b->strokeDashArray[2], 3.0f);
    EXPECT_EQ(b->strokeDashOffset, 1.5f);
    EXPECT_EQ(b->id[0], '\0');

    const NSVGshape* c = b->next;
    EXPECT_EQ(c->strokeLineCap, NSVG_CAP_BUTT);
    EXPECT_EQ(c->strokeLineJoin, NSVG_JOIN_MITER);
    EXPECT_EQ(c->fillRule, NSVG_FILLRULE_NONZERO);
    EXPECT_EQ(c->stroke.type, NSVG_PAINT_NONE);
    EXPECT_EQ(c->miterLimit, 4.0f);
}

TEST(SvgReader, DashArrays)
{
    struct Case {
        const char* value;
        int count;
        float first;
    };
    const Case cases[] = {
        {"0 0", 0, 0},     {"none", 0, 0},         {"1 2 3 4 5 6 7 8 9", 8, 1},
        {"-4,2", 2, 4},    {"nonsense 5", 0, 0},   {"0.0000001", 0, 0},
        {"10%", 1, 1.0f},
    };
    for (const Case& c : cases) {
        auto image = parse(std::string(R"~(<svg viewBox="0 0 10 10"><path d="M0 0 H5 V5" stroke-dasharray=")~") +
                           c.value + "\"/></svg>");
        ASSERT_TRUE(image && image->shapes) << c.value;
        EXPECT_EQ(image->shapes->strokeDashCount, c.count) << c.value;
        if (c.count) {
            EXPECT_FLOAT_EQ(image->shapes->strokeDashArray[0], c.first) << c.value;
        }
    }
}

TEST(SvgReader, IdsAreCutTo63Characters)
{
    const std::string id(100, 'x');
    auto image = parse("<svg><path id=\"" + id + "\" d=\"M0 0 H5 V5\"/></svg>");
    ASSERT_TRUE(image && image->shapes);
    EXPECT_EQ(std::string(image->shapes->id), id.substr(0, 63));
}

TEST(SvgReader, ClassRulesApplyAtTheClassAttribute)
{
    const std::string style = "<svg width=\"10\" height=\"10\"><style>.a{fill:red} .b , path.c{fill:lime}</style>";
    struct Case {
        const char* element;
        unsigned int fill;
    };
    const Case cases[] = {
        {R"~(<path class="a" fill="blue" d="M0 0 H5 V5"/>)~", rgbOf(0, 0, 255)},
        {R"~(<path fill="blue" class="a" d="M0 0 H5 V5"/>)~", rgbOf(255, 0, 0)},
        {R"~(<path class="a b" d="M0 0 H5 V5"/>)~", rgbOf(0, 0, 0)},
        {R"~(<path class="b" d="M0 0 H5 V5"/>)~", rgbOf(0, 255, 0)},
        {R"~(<path class="c" d="M0 0 H5 V5"/>)~", rgbOf(0, 0, 0)},
        {R"~(<path style="fill:blue;class:a" d="M0 0 H5 V5"/>)~", rgbOf(255, 0, 0)},
    };
    for (const Case& c : cases) {
        auto image = parse(style + c.element + "</svg>");
        ASSERT_TRUE(image && image->shapes) << c.element;
        EXPECT_EQ(image->shapes->fill.color & 0xFFFFFF, c.fill) << c.element;
    }

    // A style element after the shape comes too late.
    auto late = parse(R"~(<svg><path class="a" d="M0 0 H5 V5"/><style>.a{fill:red}</style></svg>)~");
    ASSERT_TRUE(late && late->shapes);
    EXPECT_EQ(late->shapes->fill.color & 0xFFFFFF, rgbOf(0, 0, 0));

    // A long selector list shares one block: 20,000 selectors over 60 KB of
    // declarations would otherwise take over a gigabyte.
    std::string selectors;
    for (int i = 0; i < 20000; ++i)
        selectors += ".s" + std::to_string(i) + ",";
    std::string block;
    for (int i = 0; i < 6000; ++i)
        block += "fill:red;";
    auto shared = parse("<svg><style>" + selectors.substr(0, selectors.size() - 1) + "{" + block +
                        "}</style><path class=\"s123\" d=\"M0 0 H5 V5\"/></svg>");
    ASSERT_TRUE(shared && shared->shapes);
    EXPECT_EQ(shared->shapes->fill.color & 0xFFFFFF, rgbOf(255, 0, 0));

    // Rules that name classes themselves stop after one level.
    auto looping =
        parse(R"~(<svg><style>.a{class:b;fill:red}.b{class:a;stroke:blue}</style><path class="a" d="M0 0 H5 V5"/></svg>)~");
    ASSERT_TRUE(looping && looping->shapes);
    EXPECT_EQ(looping->shapes->fill.color & 0xFFFFFF, rgbOf(255, 0, 0));
    EXPECT_EQ(looping->shapes->stroke.type, NSVG_PAINT_NONE);
}

TEST(SvgReader, Transforms)
{
    struct Case {
        const char* text;
        float x, y; // where (px, py) goes
        float px, py;
    };
    const Case cases[] = {
        {"rotate(90 10 10)", 20, 10, 10, 0},
        {"translate(5) scale(2)", 7, 2, 1, 1},
        {"scale(1,2,3)", 1, 1, 1, 1},
        {"scale(3)", 3, 3, 1, 1},
        {"translate(1,2)", 2, 3, 1, 1},
        {"matrix(1 0 0 1 5 6)", 6, 7, 1, 1},
        {"matrix(2 0)", 1, 1, 1, 1},
        {"rotate(90 1)", 1, 1, 1, 1},
        {"rotate()", 1, 1, 1, 1},
        {"skewX(45)", 2, 1, 1, 1},
        {"skewY(45)", 1, 2, 1, 1},
        {"translate(5", 1, 1, 1, 1},
        {"bogus(3) translate(1 0)", 2, 1, 1, 1},
        {"rotate(90)translate(1,0)", -1, 2, 1, 1},
    };
    for (const Case& c : cases) {
        float m[6];
        nsvg__parseTransform(m, c.text);
        float x, y;
        nsvg__xformPoint(&x, &y, c.px, c.py, m);
        EXPECT_NEAR(x, c.x, 1e-5) << c.text;
        EXPECT_NEAR(y, c.y, 1e-5) << c.text;
    }

    // The element's own transform applies before its group's.
    auto image = parse(R"~(<svg width="100" height="100" viewBox="0 0 100 100"><g transform="translate(10 0)">
        <path transform="scale(2)" stroke="red" stroke-width="1.5" d="M1 1 H2"/></g></svg>)~");
    ASSERT_TRUE(image && image->shapes);
    EXPECT_EQ(image->shapes->paths->pts[0], 12.0f);
    EXPECT_EQ(image->shapes->paths->pts[1], 2.0f);
    EXPECT_EQ(image->shapes->strokeWidth, 3.0f);
}

TEST(SvgReader, ViewBoxScaling)
{
    auto doubled = parse(R"~(<svg viewBox="0 0 24 24" width="48" height="48">
        <path stroke="red" stroke-width="2" stroke-dasharray="1 3" stroke-dashoffset="1" d="M3 4 L10 12"/></svg>)~");
    ASSERT_TRUE(doubled && doubled->shapes);
    const NSVGshape* s = doubled->shapes;
    EXPECT_EQ(s->paths->pts[0], 6.0f);
    EXPECT_EQ(s->paths->pts[1], 8.0f);
    EXPECT_EQ(s->paths->pts[6], 20.0f);
    EXPECT_EQ(s->paths->pts[7], 24.0f);
    EXPECT_EQ(s->bounds[2], 20.0f);
    EXPECT_EQ(s->strokeWidth, 4.0f);
    EXPECT_EQ(s->strokeDashArray[1], 6.0f);
    EXPECT_EQ(s->strokeDashOffset, 2.0f);

    struct Case {
        const char* aspect;
        float x, y; // of the user point (24, 12)
    };
    const Case cases[] = {
        {"", 24, 24},
        {R"~(preserveAspectRatio="xMidYMid meet")~", 24, 18},
        {R"~(preserveAspectRatio="xMinYMin")~", 24, 12},
        {R"~(preserveAspectRatio="xMaxYMax meet")~", 24, 24},
        {R"~(preserveAspectRatio="xMidYMid slice")~", 36, 24},
        {R"~(preserveAspectRatio="none")~", 24, 24},
    };
    for (const Case& c : cases) {
        auto image = parse(std::string("<svg viewBox=\"0 0 24 12\" width=\"24\" height=\"24\" ") + c.aspect +
                           R"~(><path d="M0 0 L24 12"/></svg>)~");
        ASSERT_TRUE(image && image->shapes) << c.aspect;
        EXPECT_FLOAT_EQ(image->shapes->paths->pts[6], c.x) << c.aspect;
        EXPECT_FLOAT_EQ(image->shapes->paths->pts[7], c.y) << c.aspect;
    }

    // Without a size or a viewBox the picture takes the bounds of its shapes.
    auto bare = parse(R"~(<svg><path d="M5 6 L15 26"/></svg>)~");
    ASSERT_TRUE(bare && bare->shapes);
    EXPECT_EQ(bare->width, 10.0f);
    EXPECT_EQ(bare->height, 20.0f);
    EXPECT_EQ(bare->shapes->paths->pts[0], 0.0f);
    EXPECT_EQ(bare->shapes->paths->pts[1], 0.0f);

    // A short viewBox keeps the rest; a percentage size is no size.
    auto partial = parse(R"~(<svg viewBox="2,3" width="50%" height="10"><path d="M2 3 L12 13"/></svg>)~");
    ASSERT_TRUE(partial && partial->shapes);
    EXPECT_EQ(partial->width, 10.0f);
    EXPECT_EQ(partial->height, 10.0f);
    EXPECT_EQ(partial->shapes->paths->pts[0], 0.0f);
    EXPECT_EQ(partial->shapes->paths->pts[1], 0.0f);
}

TEST(SvgReader, VisibilityDefsAndInheritance)
{
    auto image = parse(R"~(<svg width="10" height="10">
        <path display="none" d="M0 0 H5 V5"/>
        <defs><path d="M0 0 H5 V5"/><g fill="red"></g><rect width="5" height="5"/></defs>
        <g fill="blue"><defs><g fill="red"></g></defs><path d="M0 0 H5 V5"/></g>
        <path d="M0 0 H5 V5"/>
        <linearGradient id="x"><stop offset="0" fill="lime"/></linearGradient>
        <path d="M0 0 H5 V5"/>
    </svg>)~");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapeCount(image.get()), 4);
    const NSVGshape* s = image->shapes;
    EXPECT_EQ(s->flags & NSVG_FLAGS_VISIBLE, 0);
    s = s->next;
    EXPECT_EQ(s->flags & NSVG_FLAGS_VISIBLE, NSVG_FLAGS_VISIBLE);
    EXPECT_EQ(s->fill.color & 0xFFFFFF, rgbOf(0, 0, 255));
    s = s->next;
    EXPECT_EQ(s->fill.color & 0xFFFFFF, rgbOf(0, 0, 0));
    // A stop's presentation attribute stays in force for what follows it.
    s = s->next;
    EXPECT_EQ(s->fill.color & 0xFFFFFF, rgbOf(0, 255, 0));
}

TEST(SvgReader, ColourRolesAreCopiedToShapes)
{
    auto image = parse(R"~(<svg width="10" height="10">
        <g _color="color" _hover_color="hover_color">
          <path _push_color="push_color" d="M0 0 H5 V5"/>
          <path style="_focus_color: focus_color; _color:push_color" _hover_color="" d="M0 0 H5 V5"/>
        </g>
        <path d="M0 0 H5 V5"/>
    </svg>)~");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapeCount(image.get()), 3);
    const NSVGshape* a = image->shapes;
    EXPECT_STREQ(a->colorRole, "color");
    EXPECT_STREQ(a->hoverColorRole, "hover_color");
    EXPECT_STREQ(a->pushColorRole, "push_color");
    EXPECT_EQ(a->focusColorRole, nullptr);
    const NSVGshape* b = a->next;
    EXPECT_STREQ(b->colorRole, "push_color");
    EXPECT_STREQ(b->hoverColorRole, "hover_color");
    EXPECT_EQ(b->pushColorRole, nullptr);
    EXPECT_STREQ(b->focusColorRole, "focus_color");
    const NSVGshape* c = b->next;
    EXPECT_EQ(c->colorRole, nullptr);
    EXPECT_EQ(c->hoverColorRole, nullptr);
}

TEST(SvgReader, Tokenizer)
{
    // Declarations, comments and DOCTYPE are skipped; a '>' inside a comment ends it early.
    auto image = parse(R"~(<?xml version="1.0"?><!DOCTYPE svg><!-- a > b --><svg width='10' height="10">
        <path d='M0 0 H5 V5' fill="red"/><path/><path d="M0 0 H5 V5" fill=red stroke="blue"/>
        <g/ fill="red"><path d="M0 0 H5 V5"/></g>text after the last tag</svg>trailing)~");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapeCount(image.get()), 3);
    const NSVGshape* s = image->shapes;
    EXPECT_EQ(s->fill.color & 0xFFFFFF, rgbOf(255, 0, 0));
    // An unquoted value takes the next quoted string.
    s = s->next;
    EXPECT_EQ(s->fill.color & 0xFFFFFF, rgbOf(0, 0, 255));
    EXPECT_EQ(s->stroke.type, NSVG_PAINT_NONE);
    // "g/" is an unknown element: nothing pushed, nothing applied.
    s = s->next;
    EXPECT_EQ(s->fill.color & 0xFFFFFF, rgbOf(0, 0, 0));

    // At most 127 attributes are read.
    std::string many = "<svg width=\"10\" height=\"10\"><path d=\"M0 0 H5 V5\"";
    for (int i = 0; i < 125; ++i)
        many += " x" + std::to_string(i) + "=\"1\"";
    auto kept = parse(many + " fill=\"red\"/></svg>");
    ASSERT_TRUE(kept && kept->shapes);
    EXPECT_EQ(kept->shapes->fill.color & 0xFFFFFF, rgbOf(255, 0, 0));
    auto dropped = parse(many + " x=\"1\" fill=\"red\"/></svg>");
    ASSERT_TRUE(dropped && dropped->shapes);
    EXPECT_EQ(dropped->shapes->fill.color & 0xFFFFFF, rgbOf(0, 0, 0));
}

TEST(SvgReader, StyleStackDeeperThan128SharesTheTop)
{
    std::string text = R"~(<svg width="10" height="10"><g fill="red">)~";
    for (int i = 0; i < 200; ++i)
        text += "<g>";
    text += R"~(<path d="M0 0 H5 V5"/>)~";
    for (int i = 0; i < 200; ++i)
        text += "</g>";
    text += R"~(<path d="M0 0 H5 V5"/></g><path d="M0 0 H5 V5"/></svg>)~";
    auto image = parse(text);
    ASSERT_TRUE(image);
    ASSERT_EQ(shapeCount(image.get()), 3);
    EXPECT_EQ(image->shapes->fill.color & 0xFFFFFF, rgbOf(255, 0, 0));
    // The surplus end tags unwound the red group already.
    EXPECT_EQ(image->shapes->next->fill.color & 0xFFFFFF, rgbOf(0, 0, 0));
    EXPECT_EQ(image->shapes->next->next->fill.color & 0xFFFFFF, rgbOf(0, 0, 0));
}

// Outside data: none of these may crash, hang or leak, and each yields an image.
TEST(SvgReader, MalformedInputs)
{
    const std::string deep = std::string(5000, '<') + "svg" + std::string(5000, '>');
    std::string nested;
    for (int i = 0; i < 20000; ++i)
        nested += "<g transform=\"scale(1e10)\" fill=\"url(#g)\">";
    nested += "<path d=\"M0 0 L1 1 L0 1 Z\"/>";
    std::string longAttr = "<svg><path d=\"M0 0";
    for (int i = 0; i < 20000; ++i)
        longAttr += " L" + std::to_string(i % 97) + " " + std::to_string(i % 89);
    longAttr += "\"/></svg>";
    const std::string longStyle = "<svg><path style=\"" + std::string(3000, 'f') + ":" + std::string(3000, 'x') +
                                  ";" + std::string(2000, ';') + "\" d=\"M0 0 H1 V1\"/></svg>";
    const std::string cases[] = {
        "",
        "<",
        ">",
        "<svg",
        "<svg width=\"10\" height=\"10\"><path d=\"M0 0 L10 10 L0 10",
        "<svg><path d=\"M0 0 L10 10 L0 10 Z\" fill=\"red",
        "<svg><path d='M0 0 L10 10 L0 10 Z' fill=\"red'/></svg>",
        "</g></g></g></defs></style><svg/>",
        "<svg width=\"1e999999\" height=\"-1e999999\" viewBox=\"1e38 1e38 1e-38 1e-38\"><path d=\"M0 0 L1e38 1e38 "
        "L-1e38 1e38 Z\" stroke=\"red\" stroke-width=\"1e38\" stroke-dasharray=\"1e-30 1e30\"/></svg>",
        "<svg><path d=\"M\"/><path d=\"L10 10 L0 5\"/><path d=\"M0 0 A\"/><path d=\"M0 0 A 1 1 0 1 1\"/>"
        "<path d=\"M 0 0 A 0 5 0 1 1 10 10 a 5 0 0 0 0 1 1 a5 5 45 1 1 0 0 z Z z\"/></svg>",
        "<svg><path d=\"M0 0 C 1 2 3\"/><path d=\"M0,0,,,,L,,5,5,#,$,6,7 Q\"/><path d=\"m1-1-1-1-1-1.5.5.5.5e\"/>"
        "<path d=\"M0 0 T 1 1 S 2 2 3 3 t 4 4 s 5 5 6 6 h 1 v 1 H 2 V 2 Z 5 5 5\"/></svg>",
        "<svg><path d=\"M nan nan L inf inf L 1e39 1e39 Z\" stroke=\"red\"/></svg>",
        "<svg><unknown a=\"b\"><text>hi</text><use href=\"#x\"/><image/><symbol/></unknown><foo/></svg>",
        "<svg><rect width=\"1e38\" height=\"1e38\" rx=\"1e38\"/><circle r=\"-1e38\"/><ellipse rx=\"1\" ry=\"-1\"/>"
        "<line x2=\"1e38\" stroke=\"red\" stroke-linecap=\"round\"/><polygon points=\"1,2,3,4,5\"/>"
        "<polyline points=\"a b c d e f\"/><polygon points=\"\"/></svg>",
        "<svg><linearGradient id=\"a\" xlink:href=\"#b\"/><linearGradient id=\"b\" xlink:href=\"#a\"/>"
        "<radialGradient id=\"c\" xlink:href=\"\" r=\"0\"><stop/><stop offset=\"nan\"/></radialGradient>"
        "<stop offset=\"2\"/><path fill=\"url(#a)\" stroke=\"url(#c)\" d=\"M0 0 H5 V5 Z\"/>"
        "<path fill=\"url(\" stroke=\"url(#)\" d=\"M0 0 H5 V5 Z\"/></svg>",
        "<svg><style>.a{.b{}}}}{{ ,,, .c .d{fill:red</style><style>@media x{.e{fill:red}}/* c */</style>"
        "<style><![CDATA[.f{fill:red}]]></style><path class=\"a\" d=\"M0 0 H5 V5\"/></svg>",
        "<svg transform=\"matrix(1e38 1e38 1e38 1e38 1e38 1e38) rotate(1e38) skewX(90) scale(0)\">"
        "<path transform=\"scale(0)\" stroke=\"red\" d=\"M0 0 H5 V5 Z\"/></svg>",
        "<svg preserveAspectRatio=\"xMidYMid slice\" width=\"10\" height=\"0\" viewBox=\"0 0 0 0\"><path "
        "d=\"M0 0 H5 V5\"/></svg>",
        "<svg font-size=\"0\" width=\"1em\" height=\"1ex\"><path stroke-width=\"2em\" d=\"M0 0 H5 V5\"/></svg>",
        deep,
        nested,
        longAttr,
        longStyle,
    };
    for (const std::string& text : cases) {
        auto image = parse(text);
        EXPECT_TRUE(image) << text.substr(0, 200);
    }
}

class SvgReaderFile : public vuro_test::TempDirTest {};

TEST_F(SvgReaderFile, ParseFromFileAndDuplicatePath)
{
    const std::string path =
        _dir.write("icon.svg", R"~(<svg width="4" height="4"><rect width="4" height="4"/></svg>)~");
    NSVGimage* image = nsvgParseFromFile(path.c_str(), "px", 96);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4.0f);
    EXPECT_EQ(svg_test::shapeCount(image), 1);
    NSVGpath* copy = nsvgDuplicatePath(image->shapes->paths);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->npts, image->shapes->paths->npts);
    EXPECT_EQ(memcmp(copy->pts, image->shapes->paths->pts, sizeof(float) * 2 * size_t(copy->npts)), 0);
    EXPECT_EQ(copy->next, nullptr);
    free(copy->pts);
    free(copy);
    nsvgDelete(image);
    EXPECT_EQ(nsvgParseFromFile("/nonexistent/icon.svg", "px", 96), nullptr);
    EXPECT_EQ(nsvgDuplicatePath(nullptr), nullptr);
    nsvgDelete(nullptr);
}

} // namespace
