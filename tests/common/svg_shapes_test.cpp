#include "common/svg_shapes.h"

#include "svg_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace nano___;
using svg_test::parse;
using svg_test::pathCount;
using svg_test::points;
using svg_test::shapeCount;

using Points = std::vector<std::pair<float, float>>;

svg_test::ImagePtr parseBody(const std::string& body)
{
    return parse("<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + body + "</svg>");
}

// The last point of the newest sub-path of the only shape.
std::pair<float, float> endPoint(const NSVGimage* image)
{
    const NSVGpath* path = image->shapes->paths;
    return {path->pts[(path->npts - 1) * 2], path->pts[(path->npts - 1) * 2 + 1]};
}

TEST(SvgPaths, CommandsAbsoluteRelativeAndRepeated)
{
    struct Case {
        const char* d;
        int subPaths;
        float endX, endY; // end of the newest sub-path
        int npts;
    };
    const Case cases[] = {
        {"M1 2 3 4 5 6", 1, 5, 6, 7},                 // pairs after a move are lines
        {"m1 2 3 4 5 6", 1, 9, 12, 7},                // relative: each from the last
        {"M1 1 h3 v4 H0 V0", 1, 0, 0, 13},
        {"M0 0 C1 1 2 2 3 3 S5 5 6 6", 1, 6, 6, 7},
        {"M0 0 c1 1 2 2 3 3 s1 1 2 2", 1, 5, 5, 7},
        {"M0 0 Q1 1 2 2 T4 4 t2 2", 1, 6, 6, 10},
        {"M0 0 L1 1 M5 5 L6 6", 2, 6, 6, 4},
        {"M0 0 L10 0 L10 10 z L0 10", 2, 0, 10, 4},   // after Z drawing goes on from the start
        {"L5 5 M1 1 L2 2", 1, 2, 2, 4},               // nothing before the first move
        {"M1 1 L2 2 # 7 7 L3 3", 1, 3, 3, 7},         // a bad command skips its numbers
        {"M1-1-1-1", 1, -1, -1, 4},
        {"M.5.5.5.5", 1, 0.5f, 0.5f, 4},
        {"M0 0 L3 0 Z 5 5", 1, 0, 0, 7},
    };
    for (const Case& c : cases) {
        auto image = parseBody(std::string("<path d=\"") + c.d + "\"/>");
        ASSERT_TRUE(image && image->shapes) << c.d;
        EXPECT_EQ(pathCount(image->shapes), c.subPaths) << c.d;
        EXPECT_EQ(image->shapes->paths->npts, c.npts) << c.d;
        const auto end = endPoint(image.get());
        EXPECT_NEAR(end.first, c.endX, 1e-5) << c.d;
        EXPECT_NEAR(end.second, c.endY, 1e-5) << c.d;
    }

    // Lines are cubics with control points at thirds; a quadratic becomes
    // the cubic with control points two thirds towards its control point.
    auto line = parseBody(R"~(<path d="M0 0 L3 6"/>)~");
    EXPECT_EQ(points(line->shapes->paths), (Points{{0, 0}, {1, 2}, {2, 4}, {3, 6}}));
    auto quad = parseBody(R"~(<path d="M0 0 Q3 3 6 0"/>)~");
    EXPECT_EQ(points(quad->shapes->paths), (Points{{0, 0}, {2, 2}, {4, 2}, {6, 0}}));
    // S reflects the previous control point about the current point.
    auto smooth = parseBody(R"~(<path d="M0 0 C0 1 2 1 2 0 S4 -1 4 0"/>)~");
    const Points s = points(smooth->shapes->paths);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[4], (std::pair<float, float>{2, -1}));
    // An empty d attribute or a lone move makes no shape.
    EXPECT_EQ(parseBody(R"~(<path d=""/>)~")->shapes, nullptr);
    EXPECT_EQ(parseBody(R"~(<path d="M5 5"/>)~")->shapes, nullptr);
    // The last d attribute wins.
    auto twice = parseBody(R"~(<path d="M0 0 L1 1" d="M0 0 L7 7"/>)~");
    EXPECT_EQ(endPoint(twice.get()), (std::pair<float, float>{7, 7}));
}

TEST(SvgPaths, Arcs)
{
    // A zero radius draws a straight line.
    auto flat = parseBody(R"~(<path d="M0 0 A0 5 0 0 1 9 3"/>)~");
    EXPECT_EQ(points(flat->shapes->paths), (Points{{0, 0}, {3, 1}, {6, 2}, {9, 3}}));

    // Flags written without separators.
    auto compact = parseBody(R"~(<path d="M0 0 a10 10 0 1110 10"/>)~");
    ASSERT_TRUE(compact && compact->shapes);
    auto end = endPoint(compact.get());
    EXPECT_NEAR(end.first, 10, 1e-4);
    EXPECT_NEAR(end.second, 10, 1e-4);
    // The large arc of a radius-10 circle through both points spans 20 x 20.
    const float* b = compact->shapes->bounds;
    EXPECT_NEAR(b[2] - b[0], 20, 1e-2);
    EXPECT_NEAR(b[3] - b[1], 20, 1e-2);

    auto small = parseBody(R"~(<path d="M0 0 a10 10 0 0110 10"/>)~");
    b = small->shapes->bounds;
    EXPECT_NEAR(b[2] - b[0], 10, 1e-3);
    EXPECT_NEAR(b[3] - b[1], 10, 1e-3);
    // A quarter turn is one or two pieces, depending on the last bit of the angle.
    EXPECT_TRUE(small->shapes->paths->npts == 4 || small->shapes->paths->npts == 7);

    // Radii too small for the chord grow until they reach: a half circle.
    auto grown = parseBody(R"~(<path d="M0 0 a1 1 0 0110 0"/>)~");
    end = endPoint(grown.get());
    EXPECT_NEAR(end.first, 10, 1e-4);
    EXPECT_NEAR(end.second, 0, 1e-4);
    b = grown->shapes->bounds;
    EXPECT_NEAR(b[3] - b[1], 5, 1e-3);
    // Sweep 1 runs clockwise on screen: from (0,0) to (10,0) through y < 0.
    EXPECT_NEAR(b[1], -5, 1e-3);
}

TEST(SvgShapes, Rectangles)
{
    auto plain = parseBody(R"~(<rect x="1" y="2" width="10" height="10"/>)~");
    ASSERT_EQ(shapeCount(plain.get()), 1);
    const NSVGpath* path = plain->shapes->paths;
    EXPECT_TRUE(path->closed);
    ASSERT_EQ(path->npts, 13);
    EXPECT_EQ(points(path)[3], (std::pair<float, float>{11, 2}));
    EXPECT_EQ(points(path)[12], (std::pair<float, float>{1, 2}));

    auto rounded = parseBody(R"~(<rect width="10" height="10" rx="2"/>)~");
    path = rounded->shapes->paths;
    ASSERT_EQ(path->npts, 28);
    const Points p = points(path);
    EXPECT_EQ(p[0], (std::pair<float, float>{2, 0}));
    EXPECT_EQ(p[3], (std::pair<float, float>{8, 0}));
    // The corner's control points lie 0.4477 of the radius from the corner.
    EXPECT_NEAR(p[4].first, 10 - 2 * 0.44771522f, 1e-5);
    EXPECT_EQ(p[6], (std::pair<float, float>{10, 2}));
    EXPECT_EQ(p[27], p[0]);

    struct Case {
        const char* attrs;
        int shapes;
        int npts;
    };
    const Case cases[] = {
        {R"~(width="0" height="10")~", 0, 0},
        {R"~(width="10" height="0")~", 0, 0},
        {R"~(width="10" height="10" rx="-3")~", 1, 28},
        {R"~(width="10" height="10" ry="30")~", 1, 28},      // limited to half the size
        {R"~(width="10" height="10" rx="0.000001")~", 1, 13},
        {R"~(width="50%" height="10%")~", 1, 13},
    };
    for (const Case& c : cases) {
        auto image = parseBody(std::string("<rect ") + c.attrs + "/>");
        ASSERT_EQ(shapeCount(image.get()), c.shapes) << c.attrs;
        if (c.shapes) {
            EXPECT_EQ(image->shapes->paths->npts, c.npts) << c.attrs;
        }
    }
    auto percent = parseBody(R"~(<rect x="10%" width="50%" height="10%"/>)~");
    EXPECT_EQ(percent->shapes->bounds[0], 10.0f);
    EXPECT_EQ(percent->shapes->bounds[2], 60.0f);
    EXPECT_EQ(percent->shapes->bounds[3], 10.0f);
    auto clamped = parseBody(R"~(<rect width="10" height="4" ry="30"/>)~");
    EXPECT_EQ(points(clamped->shapes->paths)[0], (std::pair<float, float>{5, 0}));
}

TEST(SvgShapes, CirclesEllipsesLinesAndPolygons)
{
    EXPECT_EQ(parseBody(R"~(<circle cx="5" cy="5" r="0"/>)~")->shapes, nullptr);
    auto negative = parseBody(R"~(<circle cx="50" cy="40" r="-5"/>)~");
    ASSERT_EQ(shapeCount(negative.get()), 1);
    const float* b = negative->shapes->bounds;
    EXPECT_FLOAT_EQ(b[0], 45);
    EXPECT_FLOAT_EQ(b[1], 35);
    EXPECT_FLOAT_EQ(b[2], 55);
    EXPECT_FLOAT_EQ(b[3], 45);
    EXPECT_EQ(negative->shapes->paths->npts, 16);
    const Points c = points(negative->shapes->paths);
    EXPECT_EQ(c[0], (std::pair<float, float>{55, 40}));
    EXPECT_NEAR(c[1].second, 40 + 5 * 0.5522848f, 1e-5);
    EXPECT_EQ(c[3], (std::pair<float, float>{50, 45}));

    auto ellipse = parseBody(R"~(<ellipse cx="10" cy="10" rx="8" ry="3"/>)~");
    b = ellipse->shapes->bounds;
    EXPECT_FLOAT_EQ(b[2] - b[0], 16);
    EXPECT_FLOAT_EQ(b[3] - b[1], 6);
    EXPECT_EQ(parseBody(R"~(<ellipse rx="8" ry="0"/>)~")->shapes, nullptr);

    auto line = parseBody(R"~(<line x1="1" y1="2" x2="7" y2="8" stroke="red"/>)~");
    ASSERT_EQ(shapeCount(line.get()), 1);
    EXPECT_FALSE(line->shapes->paths->closed);
    EXPECT_EQ(points(line->shapes->paths), (Points{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));

    auto polygon = parseBody(R"~(<polygon points="0,0 10,0 10,10"/>)~");
    ASSERT_EQ(shapeCount(polygon.get()), 1);
    EXPECT_TRUE(polygon->shapes->paths->closed);
    EXPECT_EQ(polygon->shapes->paths->npts, 10);
    auto odd = parseBody(R"~(<polyline points="0 0 10 0 10 10 5"/>)~");
    EXPECT_FALSE(odd->shapes->paths->closed);
    EXPECT_EQ(odd->shapes->paths->npts, 7);
    // A stray character reads as 0.
    auto stray = parseBody(R"~(<polyline points="5 5 x 9"/>)~");
    EXPECT_EQ(points(stray->shapes->paths).back(), (std::pair<float, float>{0, 9}));
}

TEST(SvgShapes, CurveBoundsAreExact)
{
    const float arch[8] = {0, 0, 0, 10, 10, 10, 10, 0};
    float b[4];
    nsvg__curveBounds(b, arch);
    EXPECT_FLOAT_EQ(b[0], 0);
    EXPECT_FLOAT_EQ(b[1], 0);
    EXPECT_FLOAT_EQ(b[2], 10);
    EXPECT_FLOAT_EQ(b[3], 7.5f);
    const float inside[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    nsvg__curveBounds(b, inside);
    EXPECT_FLOAT_EQ(b[2], 3);
    EXPECT_FLOAT_EQ(b[3], 3);
}

TEST(SvgShapes, InverseOfASingularMatrixIsTheIdentity)
{
    const float singular[6] = {2, 0, 0, 0, 5, 6};
    float inv[6] = {9, 9, 9, 9, 9, 9};
    nsvg__xformInverse(inv, singular);
    EXPECT_EQ(std::vector<float>(inv, inv + 6), (std::vector<float>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(singular[0], 2.0f);
    const float m[6] = {2, 0, 0, 4, 10, 20};
    nsvg__xformInverse(inv, m);
    float x, y;
    nsvg__xformPoint(&x, &y, 14, 28, inv);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(y, 2);
}

TEST(SvgShapes, StrokeWidthFollowsTheTransform)
{
    auto image = parseBody(R"~(<path transform="scale(2)" stroke="red" stroke-width="1.5" stroke-dasharray="1 2"
        stroke-dashoffset="3" d="M0 0 L5 5"/><path transform="scale(3 1)" stroke="red" d="M0 0 L5 5"/>)~");
    ASSERT_EQ(shapeCount(image.get()), 2);
    EXPECT_EQ(image->shapes->strokeWidth, 3.0f);
    EXPECT_EQ(image->shapes->strokeDashArray[1], 4.0f);
    EXPECT_EQ(image->shapes->strokeDashOffset, 6.0f);
    EXPECT_EQ(image->shapes->next->strokeWidth, 2.0f);
}

// Gradient parameter at an image pixel: the second coordinate of the
// resolved matrix, as the rasteriser reads it.
float linearParameter(const NSVGpaintGradient* g, float x, float y)
{
    return x * g->xform[1] + y * g->xform[3] + g->xform[5];
}

TEST(SvgGradients, ResolutionAndStops)
{
    auto image = parseBody(R"~(<defs>
        <linearGradient id="base"><stop offset="0.5" stop-color="#0000ff"/><stop offset="0.2" stop-color="red"/>
          <stop offset="0.5" style="stop-color:lime;stop-opacity:0.5"/></linearGradient>
        <linearGradient id="ref" xlink:href="#base" x1="0" x2="1" gradientUnits="userSpaceOnUse"/>
        <linearGradient id="self" xlink:href="#self"/>
        <radialGradient id="round" r="10%" gradientUnits="userSpaceOnUse" cx="50" cy="50" x1="99"><stop /></radialGradient>
      </defs>
      <rect x="10" y="0" width="10" height="10" fill="url(#base)"/>
      <rect x="10" y="0" width="10" height="10" fill="url(#ref)" stroke="url(#self)"/>
      <rect x="10" y="0" width="10" height="10" fill="url(#missing)" stroke="url(#round)"/>
      <rect x="10" y="0" width="10" height="10" transform="scale(2, 0)" fill="url(#base)"/>)~");
    ASSERT_EQ(shapeCount(image.get()), 4);

    const NSVGshape* s = image->shapes;
    ASSERT_EQ(s->fill.type, NSVG_PAINT_LINEAR_GRADIENT);
    const NSVGpaintGradient* g = s->fill.gradient;
    ASSERT_EQ(g->nstops, 3);
    EXPECT_FLOAT_EQ(g->stops[0].offset, 0.2f);
    EXPECT_EQ(g->stops[0].color, 0xFF0000FFu);
    EXPECT_EQ(g->stops[1].color, 0xFFFF0000u);
    EXPECT_EQ(g->stops[2].color, 0x7F00FF00u);
    // Object bounding box: 0 at the shape's left edge, 1 at its right edge.
    EXPECT_NEAR(linearParameter(g, 10, 5), 0.0f, 1e-6);
    EXPECT_NEAR(linearParameter(g, 15, 3), 0.5f, 1e-6);
    EXPECT_NEAR(linearParameter(g, 20, 9), 1.0f, 1e-6);

    s = s->next;
    ASSERT_EQ(s->fill.type, NSVG_PAINT_LINEAR_GRADIENT);
    EXPECT_EQ(s->fill.gradient->nstops, 3); // borrowed through the reference
    EXPECT_NEAR(linearParameter(s->fill.gradient, 0.5f, 0), 0.5f, 1e-6);
    EXPECT_EQ(s->stroke.type, NSVG_PAINT_NONE);

    s = s->next;
    EXPECT_EQ(s->fill.type, NSVG_PAINT_NONE);
    ASSERT_EQ(s->stroke.type, NSVG_PAINT_RADIAL_GRADIENT);
    const NSVGpaintGradient* r = s->stroke.gradient;
    // Radius 10% of the viewBox diagonal / sqrt(2) = 10; centre (50, 50).
    float gx = 60 * r->xform[0] + 50 * r->xform[2] + r->xform[4];
    float gy = 60 * r->xform[1] + 50 * r->xform[3] + r->xform[5];
    EXPECT_NEAR(std::sqrt(gx * gx + gy * gy), 1.0f, 1e-5);
    gx = 50 * r->xform[0] + 50 * r->xform[2] + r->xform[4];
    gy = 50 * r->xform[1] + 50 * r->xform[3] + r->xform[5];
    EXPECT_NEAR(std::sqrt(gx * gx + gy * gy), 0.0f, 1e-5);
    EXPECT_EQ(r->stops[0].color, 0xFF000000u);

    // A singular shape transform: local bounds taken with the identity.
    EXPECT_EQ(image->shapes->next->next->next->fill.type, NSVG_PAINT_LINEAR_GRADIENT);
}

TEST(SvgGradients, ReferenceChainsEndWithin32Steps)
{
    std::string defs = "<defs><linearGradient id=\"g0\"><stop offset=\"0\"/></linearGradient>";
    for (int i = 1; i <= 40; ++i)
        defs += "<linearGradient id=\"g" + std::to_string(i) + "\" xlink:href=\"#g" + std::to_string(i - 1) + "\"/>";
    defs += "</defs>";
    auto image = parseBody(defs + R"~(<rect width="5" height="5" fill="url(#g20)"/>
        <rect width="5" height="5" fill="url(#g40)"/>)~");
    ASSERT_EQ(shapeCount(image.get()), 2);
    EXPECT_EQ(image->shapes->fill.type, NSVG_PAINT_LINEAR_GRADIENT);
    EXPECT_EQ(image->shapes->next->fill.type, NSVG_PAINT_NONE);
}

} // namespace
