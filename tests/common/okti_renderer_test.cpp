#include "common/okti_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/okti_renderer_internal.h"

namespace {

using Internal = OKTIRenderer::Internal;

// Premultiplied pixels in memory order blue, green, red, alpha.
struct Picture {
    unsigned size;
    std::vector<uint8_t> bytes;

    uint32_t at(int x, int y) const
    {
        const uint8_t* p = &bytes[(size_t(y) * size + size_t(x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint8_t alpha(int x, int y) const { return uint8_t(at(x, y) >> 24); }
};

Picture render(OKTIRenderer& r, unsigned size)
{
    Picture p{size, std::vector<uint8_t>(size_t(size) * size * 4, 0xAB)};
    EXPECT_TRUE(r.renderRGBA(p.bytes.data(), size, int(size) * 4));
    return p;
}

Picture renderText(const std::string& text, unsigned size)
{
    OKTIRenderer r;
    EXPECT_TRUE(r.parse(adt::StringView(text.data(), text.size()))) << text;
    return render(r, size);
}

const char* kExample = R"({
    styles:
    {
        s0: 0xFF0000FF,
        s1:
        {
            type: "linear",
            stop_colors: [ [0xFFFFFFFF, 0], [0x000000FF, 255] ]
        },
    },
    paths:
    {
        p0:
        [
            [true],
            [8, 8], [56, 8], [56, 56], [8, 56],
        ],
    },
    shapes:
    [
        {
            style: "s0",
            paths: ["p0"],
        },
        {
            style: "s1",
            paths: ["p0"],
            transformers:
            [
                ["stroke", 132, "round_join", "round_cap", 4],
            ]
        },
    ]
})";

// A square from a to b units filled with one colour, in notation.
std::string square(double a, double b, const char* colour, const char* extra = "")
{
    char text[512];
    snprintf(text, sizeof text,
             "{styles:{s:%s} paths:{p:[[1][%g,%g][%g,%g][%g,%g][%g,%g]]} shapes:[{style:s paths:[\"p\"] %s}]}",
             colour, a, a, b, a, b, b, a, b, extra);
    return text;
}

// ------------------------------------------------------------- tokenizer

struct TokenCase {
    const char* text;
    std::vector<OktiToken> kinds;
};

std::vector<OktiToken> tokenize(const char* text)
{
    OktiTokenizer t{adt::StringView(text)};
    std::vector<OktiToken> out;
    TokenValue v;
    for (;;) {
        const OktiToken k = t.next(v);
        out.push_back(k);
        if (k == OktiToken::End || k == OktiToken::Error || out.size() > 20)
            return out;
    }
}

TEST(OktiTokenizerTest, KindsOfTokens)
{
    using T = OktiToken;
    const TokenCase cases[] = {
        {"{ } [ ] ,", {T::OpenBrace, T::CloseBrace, T::OpenBracket, T::CloseBracket, T::Comma, T::End}},
        {"  \t\n", {T::End}},
        {"\"abc\" \"\"", {T::String, T::String, T::End}},
        {"\"12\" \"0xFF\" \"1x\" \"12,5\"", {T::Number, T::Number, T::String, T::String, T::End}},
        {"\"a b\"", {T::Error}},
        {"\"a\\b\"", {T::Error}},
        {"\"abc", {T::Error}},
        {"\"\xD0\x96\" \"\xD0\"", {T::String, T::Error}},
        {"\"\xE2\"\"\" ", {T::String, T::End}}, // the sequence swallows the quote
        {"12 -3.5 +.5e-3 0x1F 0X", {T::Number, T::Number, T::Number, T::Number, T::Number, T::End}},
        {"1.2.3", {T::Error}},
        {"1e5e1", {T::Error}},
        {"1e.5", {T::Error}},
        {"1e+-5", {T::Error}},
        {"1e5+", {T::Error}},
        {"5-3", {T::Error}},
        {"-+5", {T::Error}},
        {"12abc", {T::Error}},
        {"12]", {T::Number, T::CloseBracket, T::End}},
        {"word key: key2 : true FALSE ", {T::Word, T::Key, T::Key, T::Boolean, T::Boolean, T::End}},
        {"false", {T::Error}},
        {"true:", {T::Key, T::End}},
        {"word", {T::Error}},
        {"word\xD0\x96 ", {T::Error}},
        {"word; ", {T::Word, T::Error}},
        {"// note\n{ /* a */ } /*/ [", {T::OpenBrace, T::CloseBrace, T::OpenBracket, T::End}},
        {"[ // to the end", {T::OpenBracket, T::End}},
        {"[ /* open", {T::OpenBracket, T::End}},
        {"/x", {T::Error}},
        {"/", {T::Error}},
        {"#", {T::Error}},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(tokenize(c.text), c.kinds) << c.text;
}

TEST(OktiTokenizerTest, Values)
{
    struct Case {
        const char* text;
        OktiToken kind;
        double number;
        const char* tokenText;
    };
    const Case cases[] = {
        {"0xFF0000FF ", OktiToken::Number, 4278190335.0, "0xFF0000FF"},
        {"0x ", OktiToken::Number, 0, "0x"},
        {"-2.5e1,", OktiToken::Number, -25, "-2.5e1"},
        {"1e ", OktiToken::Number, 1, "1e"},
        {"\"255\"", OktiToken::Number, 255, "255"},
        {"\"s0\"", OktiToken::String, 0, "s0"},
        {"styles :", OktiToken::Key, 0, "styles"},
        {"True ", OktiToken::Boolean, 1, "True"},
        {"linear ", OktiToken::Word, 0, "linear"},
    };
    for (const Case& c : cases) {
        OktiTokenizer t{adt::StringView(c.text)};
        TokenValue v;
        EXPECT_EQ(t.next(v), c.kind) << c.text;
        EXPECT_EQ(v.number, c.number) << c.text;
        EXPECT_EQ(std::string(v.text.data(), v.text.size()), c.tokenText) << c.text;
    }
}

TEST(OktiTokenizerTest, LowBitsAndJoins)
{
    EXPECT_EQ(oktiLow32(4278190335.0), 0xFF0000FFu);
    EXPECT_EQ(oktiLow32(-1.0), 0xFFFFFFFFu);
    EXPECT_EQ(oktiLow32(2.9), 2u);
    EXPECT_EQ(oktiLow32(4294967296.0 + 5), 5u);
    EXPECT_EQ(oktiLow32(1e300), 0u);
    EXPECT_EQ(oktiLow32(INFINITY), 0u);

    const std::pair<const char*, int> joins[] = {{"miter_join", 0}, {"miter_join_revert", 1}, {"round_join", 2},
                                                 {"bevel_join", 3}, {"miter_join_round", 4}, {"xroundx", 2}};
    for (const auto& j : joins) {
        int join = -1;
        EXPECT_TRUE(parseOktiLineJoin(j.first, join)) << j.first;
        EXPECT_EQ(join, j.second) << j.first;
    }
    int join = 7;
    EXPECT_FALSE(parseOktiLineJoin("square", join));
    EXPECT_EQ(join, 7);
}

// ------------------------------------------------------------- parser

TEST(OktiParseTest, ExampleBuildsTheModel)
{
    OKTIRenderer r;
    ASSERT_TRUE(r.parse(kExample));
    EXPECT_EQ(r.styleCount(), 2u);
    EXPECT_EQ(r.pathCount(), 1u);
    Internal& in = r.internal();
    ASSERT_EQ(in.shapes.count(), 2u);
    const Internal::Shape& stroke = *in.shapes[1];
    EXPECT_EQ(stroke.transformers.count(), 1u);
    const Internal::Style* s1 = stroke.style;
    ASSERT_TRUE(s1->gradient);
    EXPECT_EQ(s1->color, 0xFFFFFFFFu);
    EXPECT_EQ(s1->gradient->type, 0);
    ASSERT_EQ(s1->gradient->stops.count(), 2u);
    EXPECT_EQ(s1->gradient->stops[1].color, 0x000000FFu);
    EXPECT_EQ(s1->gradient->stops[1].offset, 1.0);
    ASSERT_EQ(stroke.paths.count(), 1u);
    EXPECT_TRUE(stroke.paths[0]->closed);
    EXPECT_EQ(stroke.paths[0]->points.count(), 4u);
    EXPECT_EQ(in.shapes[0]->style->color, 0xFF0000FFu);
}

TEST(OktiParseTest, AcceptedForms)
{
    const char* accepted[] = {
        "{",
        "  {}",
        "{} trailing anything",
        "{,,styles:{a:1,,b:2,},,}",
        // Gradient types by prefix, stops under "colors", unknown keys skipped.
        "{styles:{g:{type:sqrt_xy colors:[[1 0][2 255]] other: transform:[1 0 0 1 0 0]}}}",
        "{styles:{g:{type:\"conic\" stops:[]}}}",
        "{paths:{p:[[1 2][3 4 5 6 7 8][false]]}}",
        "{styles:{s:1} paths:{p:[[0 0][1 1]] true:[[1 1]]} shapes:[{style:s paths:[\"p\" \"p\" true] hinting:1}]}",
        // Sections repeat and come in any order.
        "{paths:{p:[]} styles:{s:1} shape:[{style:s paths:[\"p\"]}] shapes:[{style:s}]}",
        "{styles:{s:1} paths:{p:[]} shapes:[{style:s lod_scale:[0 255] translation:[1 2] transform:[1 0 0 1 0 0]}]}",
        "{styles:{s:1} paths:{p:[]} shapes:[{style:s transformers:[[affine 1 0 0 1 0 0 x 9] [persp 1 0 0 0 1 0 0 0 1 z]"
        " [c 132 bevel 4] [stroke 120 miter_join_revert square 0]]}]}",
        "{ styles: {s:1} } ]",
    };
    for (const char* text : accepted) {
        OKTIRenderer r;
        EXPECT_TRUE(r.parse(text)) << text;
    }
}

TEST(OktiParseTest, MalformedInputIsRejected)
{
    const char* rejected[] = {
        "",
        "   ",
        "[",
        "x{}",
        "// c\n{}",
        "{ foo: {} }",
        "{ styles: [] }",
        "{ styles: { a: \"red\" } }",
        "{ styles: { a: true } }",
        "{ styles: { 1 } }",
        "{ styles: { g: { stops: [] } } }",
        "{ styles: { g: { type: linear } } }",
        "{ styles: { g: { type: radial stops: [] } } }",
        "{ styles: { g: { type: 5 stops: [] } } }",
        "{ styles: { g: { type: linear stops: [[1]] } } }",
        "{ styles: { g: { type: linear stops: [[1 2 3]] } } }",
        "{ styles: { g: { type: linear stops: [[1 true]] } } }",
        "{ styles: { g: { type: linear stops: [] transform: [1 0 0 1 0] } } }",
        "{ styles: { g: { type: linear stops: [] transform: [1 0 0 1 0 0 0] } } }",
        "{ styles: { g: { type: linear stops: [] other: 5 } } }",
        "{ styles: { g: { type: linear stops: [] }",
        "{ paths: { p: [[1 2 3]] } }",
        "{ paths: { p: [[1 2 3 4 5 6 7]] } }",
        "{ paths: { p: [[true] [false]] } }",
        "{ paths: { p: [[\"a\" 1]] } }",
        "{ paths: { p: [1 2] } }",
        "{ paths: { p: [[1 2]",
        "{ styles: {s:1} paths: {p:[]} shapes: [] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{paths:[p]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:\"\"}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:t}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s paths:[q]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s paths:[p] colour:1}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s paths:[p]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s hinting:yes}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transform:[1 0 0 1 0]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s translation:[1]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s lod:[1 2 3]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[x]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[1 2]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[affine 1 x]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[affine true]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[affine 1 2 3 4 5 6 true]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[contour 256]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[contour -1]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[contour 130 square]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[contour 130 round 4 1]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[stroke 130 round x]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[stroke 130 round round 300]]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s transformers:[[stroke 130 round round 4 4]]}] }",
        "/* lead */ {styles:{s:1}}",
        "{ styles: {s:1} ]",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s lod:[10 5]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:s lod:[0 256]}] }",
        "{ styles: {s:1} paths: {p:[]} shapes: [{style:\"3\"}] }",
        "{ styles: {s:1} paths: {p:[[1 2 true]]} }",
        "{ paths: {p:[]} shapes: [{style:s}] styles: {s:1} }",
        "{ styles: {s:12:} }",
        "{ styles: {s:12x} }",
        "{ styles: {s:1 #} }",
    };
    for (const char* text : rejected) {
        OKTIRenderer r;
        EXPECT_FALSE(r.parse(text)) << text;
    }
}

TEST(OktiParseTest, PartialDocuments)
{
    // Without its closing brace a document still counts, and so does one
    // without shapes; a failure keeps what was read before it.
    OKTIRenderer open;
    EXPECT_TRUE(open.parse("{ styles: { s: 0x0000FF80 }"));
    EXPECT_EQ(open.styleCount(), 1u);
    EXPECT_EQ((*open.internal().styles.find(adt::StringView("s")))->color, 0x0000FF80u);
    std::vector<uint8_t> pixels(16 * 16 * 4, 1);
    EXPECT_TRUE(open.renderRGBA(pixels.data(), 16, 64));
    EXPECT_EQ(std::vector<uint8_t>(pixels.size(), 0), pixels);

    OKTIRenderer broken;
    EXPECT_FALSE(broken.parse("{ styles: { a: 1 b: 2 } paths: { p: [[0 0][1 1]] q: [[1 2 3]] } }"));
    EXPECT_EQ(broken.styleCount(), 2u);
    EXPECT_EQ(broken.pathCount(), 1u);
    // And a later parse adds to the model.
    EXPECT_TRUE(broken.parse("{ styles: { c: 3 } }"));
    EXPECT_EQ(broken.styleCount(), 3u);
}

TEST(OktiParseTest, TransformerParameters)
{
    OKTIRenderer r;
    ASSERT_TRUE(r.parse("{styles:{s:1} paths:{p:[]} shapes:[{style:s transformers:["
                        "[perspective 1 0 0 0 1 0 0 0 1] [perspective 2 0 0.5 0 1 0 0 0 1]]}]}"));
    const Internal::Shape& shape = *r.internal().shapes[0];
    ASSERT_EQ(shape.transformers.count(), 2u);
    auto* identity = dynamic_cast<Internal::PerspectiveTransformer*>(shape.transformers[0].get());
    auto* projective = dynamic_cast<Internal::PerspectiveTransformer*>(shape.transformers[1].get());
    ASSERT_TRUE(identity && projective);
    double x = 3, y = 4;
    identity->transform(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // Order sx, shy, w0, shx, sy, w1, tx, ty, w2: d = 0.5 x + 1.
    x = 2;
    y = 4;
    projective->transform(&x, &y);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);
}

TEST(OktiParseTest, ShapeDetailsReachTheModel)
{
    OKTIRenderer r;
    ASSERT_TRUE(r.parse("{styles:{s:0x11223344 s:5} paths:{p:[[0 0][1 1]] q:[] p:[]}"
                        " shapes:[{style:s paths:[\"q\" \"p\" \"q\"] hinting:true lod:[16 255]"
                        " transform:[2 0 0 3 1 1] translation:[10 20]"
                        " transformers:[[stroke 132 round_join round_cap 4] [contour 120 bevel 2] [affine 1 0 0 1 5 5]]}]}"));
    EXPECT_EQ(r.styleCount(), 1u);
    EXPECT_EQ(r.pathCount(), 2u);
    const Internal::Shape& s = *r.internal().shapes[0];
    EXPECT_EQ(s.style->color, 0x11223344u);
    ASSERT_EQ(s.paths.count(), 3u);
    EXPECT_EQ(s.paths[0], s.paths[2]);
    EXPECT_EQ(s.paths[1]->points.count(), 2u); // the first "p" stays
    EXPECT_TRUE(s.hinting);
    EXPECT_DOUBLE_EQ(s.lodMin, 16 / 63.75);
    EXPECT_DOUBLE_EQ(s.lodMax, 4);
    // The translation comes after the transform.
    EXPECT_EQ(s.sx, 2);
    EXPECT_EQ(s.sy, 3);
    EXPECT_EQ(s.tx, 11);
    EXPECT_EQ(s.ty, 21);
    EXPECT_EQ(s.transformers.count(), 3u);
}

// ------------------------------------------------------------- model

TEST(OktiModelTest, AddShapeChecksItsReferences)
{
    OKTIRenderer r;
    OKTIRenderer::Shape shape;
    shape.style = "s";
    EXPECT_FALSE(r.addShape(shape)); // no styles at all
    r.addStyle("s", 0xFF0000FFu);
    EXPECT_FALSE(r.addShape(shape)); // no paths at all
    const OKTIRenderer::ControlPoint pts[2] = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}};
    r.addPath("p", pts, 2, false);
    EXPECT_TRUE(r.addShape(shape));
    shape.paths.pushBack("missing");
    EXPECT_FALSE(r.addShape(shape));
    shape.paths.clear();
    shape.style = "t";
    EXPECT_FALSE(r.addShape(shape));

    shape.style = "s";
    OKTIRenderer::Transformer unknown(4);
    shape.transformers.pushBack(&unknown);
    EXPECT_FALSE(r.addShape(shape));
    OKTIRenderer::Transformer later(9);
    shape.transformers[0] = &later;
    EXPECT_TRUE(r.addShape(shape));
    EXPECT_EQ(r.internal().shapes[1]->transformers.count(), 0u);
    OKTIRenderer::StrokeTransformer badCap;
    badCap.lineCap = 7;
    shape.transformers[0] = &badCap;
    EXPECT_FALSE(r.addShape(shape));
    EXPECT_EQ(r.internal().shapes.count(), 2u);
}

TEST(OktiModelTest, GradientStopsAreOrderedStably)
{
    OKTIRenderer r;
    const OKTIRenderer::Gradient::ColorStop stops[] = {{1, 0.5}, {2, 0.2}, {3, 0.5}, {4, 0.0}, {5, 0.2}};
    OKTIRenderer::Gradient g;
    g.type = 2;
    g.stops = stops;
    g.stopCount = 5;
    r.addStyle("g", g);
    r.addStyle("g", 0x12345678u);
    const Internal::Style& style = **r.internal().styles.find(adt::StringView("g"));
    ASSERT_TRUE(style.gradient);
    const unsigned expected[] = {4, 2, 5, 1, 3};
    ASSERT_EQ(style.gradient->stops.count(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(style.gradient->stops[i].color, expected[i]) << i;
    EXPECT_EQ(style.gradient->type, 2);
    EXPECT_TRUE(style.gradient->is_identity());
}

// ------------------------------------------------------------- ramps

agg::rgba8 rampEntry(const std::vector<OKTIRenderer::Gradient::ColorStop>& stops, int index,
                     adt::Array<agg::rgba8>* out = nullptr)
{
    Internal::Gradient g;
    for (const auto& s : stops)
        g.stops.pushBack(s);
    adt::Array<agg::rgba8> ramp;
    EXPECT_TRUE(g.makeGradient(ramp));
    EXPECT_EQ(ramp.count(), 256u);
    if (out)
        *out = ramp;
    return ramp[size_t(index)];
}

void expectColour(agg::rgba8 c, int r, int g, int b, int a, const char* what)
{
    EXPECT_EQ(int(c.r), r) << what;
    EXPECT_EQ(int(c.g), g) << what;
    EXPECT_EQ(int(c.b), b) << what;
    EXPECT_EQ(int(c.a), a) << what;
}

TEST(OktiRampTest, SmoothInterpolationBetweenStops)
{
    const std::vector<OKTIRenderer::Gradient::ColorStop> redBlue = {{0xFF0000FF, 0}, {0x0000FFFF, 1}};
    expectColour(rampEntry(redBlue, 0), 255, 0, 0, 255, "entry 0");
    expectColour(rampEntry(redBlue, 255), 0, 0, 255, 255, "entry 255");
    // u = 128/256 = 0.5: w = 0.5, lround(127.5) = 128.
    expectColour(rampEntry(redBlue, 127), 128, 0, 128, 255, "entry 127");
    // u = 64/256: w = 2 * 0.25^2 = 0.125.
    expectColour(rampEntry(redBlue, 63), 223, 0, 32, 255, "entry 63");

    // The first stop's position uses 256, the later ones 255; before the
    // first stop and after the last the colour stays.
    const std::vector<OKTIRenderer::Gradient::ColorStop> middle = {{0x000000FF, 0.25}, {0xFFFFFFFF, 0.5}};
    adt::Array<agg::rgba8> ramp;
    rampEntry(middle, 0, &ramp);
    expectColour(ramp[63], 0, 0, 0, 255, "before the first stop");
    // Entries 64 ... 128 (lround(127.5) = 128): n = 65.
    const double u = 1.0 / 65, w = 2 * u * u;
    const int v = int(std::lround(255 * w));
    expectColour(ramp[64], v, v, v, 255, "first blended entry");
    expectColour(ramp[128], 255, 255, 255, 255, "second stop");
    expectColour(ramp[255], 255, 255, 255, 255, "after the last stop");

    // A stop 2 or more beyond the first is never taken.
    const std::vector<OKTIRenderer::Gradient::ColorStop> far = {{0xFF0000FF, 0}, {0x00FF00FF, 3}};
    expectColour(rampEntry(far, 255), 255, 0, 0, 255, "far stop ignored");

    // Offsets below 0 stay inside the ramp.
    const std::vector<OKTIRenderer::Gradient::ColorStop> negative = {
        {0xFF0000FF, -0.5}, {0x00FF00FF, -0.2}, {0x0000FFFF, 1}};
    expectColour(rampEntry(negative, 0), 0, 255, 0, 255, "negative offsets");
    expectColour(rampEntry(negative, 255), 0, 0, 255, 255, "negative offsets");

    Internal::Gradient none;
    adt::Array<agg::rgba8> empty;
    EXPECT_FALSE(none.makeGradient(empty));
}

TEST(OktiRampTest, PremultipliedCopyIsKept)
{
    Internal::Style style;
    style.gradient = adt::UniquePtr<Internal::Gradient>(new Internal::Gradient);
    style.gradient->stops.pushBack({0xFF808080, 0});
    const Internal::GammaTable gamma(1.0);
    const agg::rgba8* colours = style.gammaCorrectedColors(gamma);
    ASSERT_NE(colours, nullptr);
    // 0xFF * 0x80 >> 8 = 127, 0x80 * 0x80 >> 8 = 64.
    expectColour(colours[200], 127, 64, 64, 128, "premultiplied");
    EXPECT_EQ(style.gammaCorrectedColors(gamma), colours);

    Internal::Style solid;
    EXPECT_EQ(solid.gammaCorrectedColors(gamma), nullptr);
}

// ------------------------------------------------------------- transforms

TEST(OktiTransformTest, CompoundInversesUndoTheComposition)
{
    Internal::CompoundStyleTransformer c;
    c.add(new Internal::Transformable(agg::trans_affine(2, 0, 0, 3, 5, 7)));
    c.add(new Internal::PerspectiveTransformer(Internal::PerspectiveMatrix{1, 0.1, 0.001, 0.2, 1, 0.002, 3, 4, 1}));
    c.add(new Internal::Transformable(agg::trans_affine_rotation(0.3)));
    EXPECT_FALSE(c.isLinear());
    double x = 1.5, y = -2.25;
    c.transform(&x, &y);
    c.invertTransform();
    c.transform(&x, &y);
    EXPECT_NEAR(x, 1.5, 1e-9);
    EXPECT_NEAR(y, -2.25, 1e-9);

    Internal::CompoundStyleTransformer linear;
    EXPECT_TRUE(linear.isLinear());
    Internal::Transformable identity;
    identity.invertTransform();
    EXPECT_TRUE(identity.sx == 1 && identity.shy == 0 && identity.shx == 0 && identity.sy == 1 &&
                identity.tx == 0 && identity.ty == 0);

    Internal::PerspectiveTransformer flat(Internal::PerspectiveMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0});
    flat.invertTransform();
    double px = 3, py = 4;
    flat.transform(&px, &py);
    EXPECT_TRUE(std::isnan(px));
}

TEST(OktiTransformTest, LevelOfDetail)
{
    Internal::Shape s;
    s.lodMin = 16 / 63.75;
    s.lodMax = 4;
    EXPECT_FALSE(s.isVisible(15.0 / 64));
    EXPECT_TRUE(s.isVisible(23.0 / 64));
    EXPECT_TRUE(s.isVisible(100));
    s.lodMax = 1;
    EXPECT_FALSE(s.isVisible(1.5));
    EXPECT_TRUE(s.isVisible(1));
}

TEST(OktiTransformTest, PathStorageFromControlPoints)
{
    const OKTIRenderer::ControlPoint pts[] = {{0, 0, 0, 0, 1, 2}, {10, 0, 9, 1, 10, 0}};
    agg::path_storage storage;
    getPathStorage(storage, pts, 1, true);
    EXPECT_EQ(storage.total_vertices(), 0u);
    getPathStorage(storage, pts, 2, true);
    // move, curve (3 vertices), closing curve (3 vertices), end of polygon.
    ASSERT_EQ(storage.total_vertices(), 8u);
    double x, y;
    EXPECT_EQ(storage.vertex(0, &x, &y), unsigned(agg::path_cmd_move_to));
    EXPECT_EQ(storage.vertex(1, &x, &y), unsigned(agg::path_cmd_curve4));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    storage.vertex(2, &x, &y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 1);
    storage.vertex(4, &x, &y); // the closing curve leaves point 1 by its out-handle
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(storage.vertex(7, &x, &y), unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close));
}

// ------------------------------------------------------------- gradient spans

TEST(OktiGradientSpanTest, LinearGradientRunsFromMinus64To64)
{
    agg::rgba8 colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = agg::rgba8(agg::int8u(i), 0, 0, 255);
    // Pixel centres shifted onto whole units: pixel k samples x = k.
    Internal::Transformable shift(agg::trans_affine_translation(-0.5, -0.5));
    agg::rgba8 span[200];
    generateGradient(span, -80, 0, 200, OktiGradientX(), -64, 64, colours, shift);
    // x = -80 and -64 clamp to 0; x = 0 is entry 128; x = 64 and beyond 255.
    EXPECT_EQ(int(span[0].r), 0);
    EXPECT_EQ(int(span[16].r), 0);
    EXPECT_EQ(int(span[80].r), 128);
    EXPECT_EQ(int(span[80 + 32].r), 192);
    EXPECT_EQ(int(span[80 + 63].r), 254);
    EXPECT_EQ(int(span[80 + 64].r), 255);
    EXPECT_EQ(int(span[199].r), 255);
}

// ------------------------------------------------------------- rendering

TEST(OktiRenderTest, EmptyModelClearsTheBuffer)
{
    OKTIRenderer r;
    const Picture p = render(r, 16);
    for (uint8_t b : p.bytes)
        ASSERT_EQ(b, 0);
}

TEST(OktiRenderTest, ExampleFillAndGradientStroke)
{
    const Picture p = renderText(kExample, 65);
    // Scale 1: the fill covers 8 ... 56 whole pixels, opaque red.
    EXPECT_EQ(p.at(32, 32), 0xFFFF0000u);
    EXPECT_EQ(p.at(20, 44), 0xFFFF0000u);
    // The stroke of width 4 reaches 2 units out; outside it nothing.
    EXPECT_EQ(p.at(2, 2), 0u);
    EXPECT_EQ(p.at(5, 32), 0u);
    // On the stroke the linear gradient (white at x = -64, black at 64)
    // paints an opaque grey.
    const uint32_t left = p.at(7, 32);
    EXPECT_EQ(left >> 24, 0xFFu);
    const uint32_t g = left & 0xFF;
    EXPECT_EQ((left >> 8) & 0xFF, g);
    EXPECT_EQ((left >> 16) & 0xFF, g);
    EXPECT_GT(g, 40u);
    EXPECT_LT(g, 215u);
}

TEST(OktiRenderTest, CanvasEndsOnePixelBeforeTheEdge)
{
    // Unit 64 lands on the left edge of pixel size - 1.
    const Picture p = renderText(square(0, 64, "0x00FF00FF"), 64);
    EXPECT_EQ(p.at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(p.at(62, 62), 0xFF00FF00u);
    EXPECT_EQ(p.at(63, 10), 0u);
    EXPECT_EQ(p.at(10, 63), 0u);
    EXPECT_EQ(p.at(63, 63), 0u);
}

TEST(OktiRenderTest, LevelOfDetailHidesSmallRenderings)
{
    const std::string text = square(0, 64, "0xFF0000FF", "lod:[16 255]");
    EXPECT_EQ(renderText(text, 16).at(5, 5), 0u);
    EXPECT_EQ(renderText(text, 24).at(5, 5), 0xFFFF0000u);
}

TEST(OktiRenderTest, HintingRoundsMappedVertices)
{
    // At size 65 a unit is a pixel: the left edge at 10.4 covers 60% of
    // pixel 10 unhinted and moves to 10 hinted; 20.5 moves to 21.
    const Picture soft = renderText(square(10.4, 20.5, "0xFF0000FF"), 65);
    const Picture hinted = renderText(square(10.4, 20.5, "0xFF0000FF", "hinting:true"), 65);
    EXPECT_NEAR(soft.alpha(10, 15), 153, 2);
    EXPECT_EQ(hinted.at(10, 15), 0xFFFF0000u);
    EXPECT_EQ(hinted.at(9, 15), 0u);
    EXPECT_EQ(hinted.at(20, 15), 0xFFFF0000u);
    EXPECT_EQ(hinted.at(21, 15), 0u);
    EXPECT_EQ(hinted.at(15, 10), 0xFFFF0000u);
    const Picture edge = renderText(square(-0.5, 5.2, "0xFF0000FF", "hinting:1"), 65);
    EXPECT_EQ(edge.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(edge.at(4, 4), 0xFFFF0000u);
    EXPECT_EQ(edge.at(5, 4), 0u);
}

TEST(OktiRenderTest, NegativeStrideWritesBottomRowFirst)
{
    OKTIRenderer r;
    ASSERT_TRUE(r.parse(square(0, 8, "0x0000FFFF").c_str()));
    const unsigned size = 33;
    std::vector<uint8_t> bytes(size * size * 4, 0x55);
    const int stride = int(size) * 4;
    ASSERT_TRUE(r.renderRGBA(bytes.data(), size, -stride));
    // Row 0 of the picture is the last row of memory.
    const uint8_t* top = &bytes[(size - 1) * size * 4];
    EXPECT_EQ(top[0], 0xFF); // blue
    EXPECT_EQ(top[3], 0xFF); // alpha
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 0);
}

TEST(OktiRenderTest, TranslucentColoursArePremultipliedAndComposited)
{
    // 0x80808080 blends as red, green, blue 64 and alpha 128.
    const Picture half = renderText(square(0, 64, "0x80808080"), 33);
    EXPECT_EQ(half.at(10, 10), 0x80404040u);

    // The same style twice: two passes, the second over the first with
    // premultiplied source-over (d = s + d * (255 - sa) / 255, rounded).
    const Picture twice = renderText(
        "{styles:{s:0x0000FF80} paths:{p:[[1][0 0][64 0][64 64][0 64]]}"
        " shapes:[{style:s paths:[\"p\"]} {style:s paths:[\"p\"]}]}",
        33);
    // Blue: (255 * 128) >> 8 = 127; 127 + 127 - 127 * 128 / 255 = 190.
    // Alpha: 128 + 128 - 128 * 128 / 255 = 192.
    EXPECT_EQ(twice.at(10, 10), 0xC00000BEu);
}

TEST(OktiRenderTest, StrokeKeepsPathsOpenFillClosesThem)
{
    const char* l = "{styles:{s:0xFFFFFFFF} paths:{p:[[10 10][50 10][50 50]]} shapes:[{style:s paths:[\"p\"] %s}]}";
    char fill[256], butt[256], round[256];
    snprintf(fill, sizeof fill, l, "");
    snprintf(butt, sizeof butt, l, "transformers:[[stroke 132 miter_join butt_cap 4]]");
    snprintf(round, sizeof round, l, "transformers:[[stroke 132 miter_join round_cap 4]]");
    const Picture f = renderText(fill, 65), b = renderText(butt, 65), r = renderText(round, 65);
    // Filled, the corner path is closed into a triangle.
    EXPECT_EQ(f.alpha(40, 20), 255);
    EXPECT_EQ(f.alpha(20, 40), 0);
    // Stroked, only the two drawn sides show; the closing diagonal does not.
    EXPECT_EQ(b.alpha(40, 20), 0);
    EXPECT_EQ(b.alpha(30, 30), 0);
    EXPECT_EQ(b.alpha(30, 10), 255);
    EXPECT_EQ(b.alpha(50, 30), 255);
    // The open start: a butt cap ends at x = 10, a round one reaches 8.
    EXPECT_EQ(b.alpha(9, 10), 0);
    EXPECT_EQ(r.alpha(9, 10), 255);
    EXPECT_EQ(r.alpha(7, 10), 0);
    // Past the open end at y = 50 the same.
    EXPECT_EQ(b.alpha(49, 50), 0);
    EXPECT_EQ(r.alpha(49, 50), 255);
}

TEST(OktiRenderTest, TransformersChangeTheOutline)
{
    const std::string plain = square(16, 48, "0xFF0000FF");
    const std::string grown = square(16, 48, "0xFF0000FF", "transformers:[[contour 132 miter_join 4]]");
    const std::string moved = square(16, 48, "0xFF0000FF", "transformers:[[affine 0.5 0 0 0.5 0 0]]");
    const std::string shifted = square(16, 48, "0xFF0000FF", "translation:[8 0]");
    EXPECT_EQ(renderText(plain, 65).alpha(14, 32), 0);
    EXPECT_EQ(renderText(grown, 65).alpha(14, 32), 255);
    const Picture half = renderText(moved, 65);
    EXPECT_EQ(half.alpha(10, 10), 255);
    EXPECT_EQ(half.alpha(30, 30), 0);
    const Picture right = renderText(shifted, 65);
    EXPECT_EQ(right.alpha(20, 32), 0);
    EXPECT_EQ(right.alpha(52, 32), 255);
}

TEST(OktiRenderTest, GradientSpansFollowTheRamp)
{
    // Grey ramp from black to white along x; icon x = 0 is ramp entry 128,
    // whatever the size; x beyond 64 stays at the last entry.
    const char* text = "{styles:{g:{type:linear stops:[[0x000000FF 0][0xFFFFFFFF 255]]}}"
                       " paths:{p:[[1][-64 0][64 0][64 64][-64 64]]} shapes:[{style:g paths:[\"p\"]}]}";
    for (unsigned size : {33u, 65u, 129u}) {
        OKTIRenderer r;
        ASSERT_TRUE(r.parse(text));
        const Picture p = render(r, size);
        const Internal::Style& g = **r.internal().styles.find(adt::StringView("g"));
        ASSERT_EQ(g.ramp.count(), 256u);
        // Entry 128 of the smooth ramp: u = 129/256, w = 1 - 2 (127/256)^2.
        const double u = 129.0 / 256, w = 1 - 2 * (1 - u) * (1 - u);
        const uint32_t v = uint32_t(std::lround(255 * w));
        EXPECT_EQ(g.ramp[128].r, v);
        // Pixel 0 samples x = 0.5 pixel, slightly right of entry 128.
        const uint32_t first = p.at(0, 5) & 0xFF;
        EXPECT_GE(first, v) << size;
        EXPECT_LE(first, v + 4) << size;
        EXPECT_EQ(p.at(int(size) - 2, 5), 0xFFFFFFFFu) << size;
    }
}

TEST(OktiRenderTest, EveryGradientTypeRenders)
{
    struct Far {
        const char* type;
        int x, y;
    };
    // A pixel far from the gradient's start for each type, so blue.
    const Far cases[] = {{"linear", 63, 32}, {"circular", 63, 63}, {"diamond", 63, 63},
                         {"conic", 1, 33},   {"xy", 63, 63},       {"sqrt_xy", 63, 63}};
    for (const Far& c : cases) {
        const char* type = c.type;
        char text[512];
        snprintf(text, sizeof text,
                 "{styles:{g:{type:%s transform:[0.25 0 0 0.25 32 32] stops:[[0xFF0000FF 0][0x0000FFFF 255]]}}"
                 " paths:{p:[[1][0 0][64 0][64 64][0 64]]} shapes:[{style:g paths:[\"p\"]}]}",
                 type);
        const Picture p = renderText(text, 65);
        EXPECT_EQ(p.at(c.x, c.y), 0xFF0000FFu) << type;
    }
    // A perspective transformer moves the gradient with the outline: the
    // square's left part, shifted by 32, shows the gradient's middle.
    const Picture p = renderText(
        "{styles:{g:{type:linear stops:[[0xFF0000FF 0][0x0000FFFF 255]]}} paths:{p:[[1][0 0][64 0][64 64][0 64]]}"
        " shapes:[{style:g paths:[\"p\"] transformers:[[perspective 1 0 0 0 1 0 32 0 1]]}]}",
        65);
    EXPECT_EQ(p.at(31, 10), 0u);
    const int red = int((p.at(33, 10) >> 16) & 0xFF), blue = int(p.at(33, 10) & 0xFF);
    // Pixel 33 samples gradient x = 1.5: entry (1.5 * 16 + 1024) * 256 / 2048
    // = 131, u = 132 / 256, w = 1 - 2 (124 / 256)^2.
    const double w = 1 - 2 * (124.0 / 256) * (124.0 / 256);
    EXPECT_EQ(red, int(std::lround(255 * (1 - w))));
    EXPECT_EQ(blue, int(std::lround(255 * w)));
    // The affine transformer moves the outline only.
    const Picture a = renderText(
        "{styles:{g:{type:linear stops:[[0xFF0000FF 0][0x0000FFFF 255]]}} paths:{p:[[1][0 0][64 0][64 64][0 64]]}"
        " shapes:[{style:g paths:[\"p\"] transformers:[[affine 1 0 0 1 32 0]]}]}",
        65);
    EXPECT_GT(int(a.at(33, 10) & 0xFF), 200);
}

TEST(OktiRenderTest, BrokenGeometryStaysInside)
{
    // Huge, infinite and degenerate numbers must neither crash nor hang.
    const char* texts[] = {
        "{styles:{s:0xFF0000FF} paths:{p:[[1][0 0][1e300 0][0 1e300]]} shapes:[{style:s paths:[\"p\"]}]}",
        "{styles:{s:0xFF0000FF} paths:{p:[[1][0 0 9e307 9e307 -9e307 1][64 0][0 64 1 1 1e999 1]]}"
        " shapes:[{style:s paths:[\"p\"] transformers:[[affine 1e300 0 0 1e300 0 0][stroke 255 round round 255]]}]}",
        "{styles:{g:{type:xy transform:[0 0 0 0 0 0] stops:[[1 0]]}} paths:{p:[[1][0 0][64 0][0 64]]}"
        " shapes:[{style:g paths:[\"p\"] transformers:[[perspective 0 0 0 0 0 0 0 0 0]]}]}",
        "{styles:{g:{type:conic transform:[1e-9 0 0 1e-9 0 0] stops:[]}} paths:{p:[[1][0 0][64 0][0 64]]}"
        " shapes:[{style:g paths:[\"p\"]}]}",
    };
    for (const char* text : texts) {
        OKTIRenderer r;
        ASSERT_TRUE(r.parse(text)) << text;
        const Picture p = render(r, 32);
        EXPECT_EQ(p.bytes.size(), 32u * 32 * 4);
    }
    // A gradient without stops paints nothing.
    const Picture none = renderText(texts[3], 32);
    for (uint8_t b : none.bytes)
        ASSERT_EQ(b, 0);
}

TEST(OktiRenderTest, RendersAgainAtAnotherSize)
{
    OKTIRenderer r;
    ASSERT_TRUE(r.parse(kExample));
    const Picture big = render(r, 129);
    const Picture small = render(r, 17);
    const Picture again = render(r, 129);
    EXPECT_EQ(big.bytes, again.bytes);
    EXPECT_EQ(small.at(8, 8), 0xFFFF0000u);
    EXPECT_EQ(big.at(64, 64), 0xFFFF0000u);
}

} // namespace
