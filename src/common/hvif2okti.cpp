#include "common/hvif2okti.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "common/okti_renderer.h"

namespace {

const char* const kGradientNames[] = {"linear", "circular", "diamond", "conic", "xy", "sqrt_xy"};
const char* const kJoinNames[] = {"miter_join", "miter_join_revert", "round_join", "bevel_join", "miter_join_round"};
const char* const kCapNames[] = {"butt_cap", "square_cap", "round_cap"};

enum : uint8_t {
    StyleRgba = 1,
    StyleGradient = 2,
    StyleRgb = 3,
    StyleGrayAlpha = 4,
    StyleGray = 5,
};
enum : uint8_t {
    GradientTransform = 0x02,
    GradientNoAlpha = 0x04,
    GradientGrays = 0x10,
};
enum : uint8_t {
    PathClosed = 0x02,
    PathCommands = 0x04,
    PathNoCurves = 0x08,
};
enum : uint8_t {
    ShapePath = 10,
    ShapeTransform = 0x02,
    ShapeHinting = 0x04,
    ShapeLod = 0x08,
    ShapeTransformers = 0x10,
    ShapeTranslation = 0x20,
};
enum : uint8_t {
    TransformerAffine = 20,
    TransformerContour = 21,
    TransformerPerspective = 22,
    TransformerStroke = 23,
};

// Streams may hand out less than asked while more is coming; only the end
// of the data makes a read short.
bool readExact(adt::InputStream& in, void* buf, unsigned len)
{
    auto* p = static_cast<uint8_t*>(buf);
    while (len > 0) {
        const unsigned n = in.Read(p, len);
        if (n == 0 || n > len)
            return false;
        p += n;
        len -= n;
    }
    return true;
}

bool readByte(adt::InputStream& in, uint8_t& v) { return readExact(in, &v, 1); }

// A block to pass over must be there in full: a truncated one is a short
// read like any other.
bool skipBlock(adt::InputStream& in)
{
    uint8_t len[2];
    if (!readExact(in, len, 2))
        return false;
    unsigned left = unsigned(len[0]) | unsigned(len[1]) << 8;
    uint8_t scratch[256];
    while (left > 0) {
        const unsigned n = left < sizeof scratch ? left : unsigned(sizeof scratch);
        if (!readExact(in, scratch, n))
            return false;
        left -= n;
    }
    return true;
}

bool read_coord(adt::InputStream& in, float& value)
{
    uint8_t v;
    if (!readByte(in, v))
        return false;
    if (v < 128) {
        value = float(int(v) - 32);
        return true;
    }
    uint8_t w;
    if (!readByte(in, w))
        return false;
    value = float(double((unsigned(v & 0x7F) << 8) + w) / 102.0 - 128.0);
    return true;
}

bool readFloat24(adt::InputStream& in, float& value)
{
    uint8_t b[3];
    if (!readExact(in, b, 3))
        return false;
    const uint32_t u = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
    if (u == 0) {
        value = 0;
        return true;
    }
    const uint32_t sign = (u >> 23) & 1;
    const uint32_t exponent = (u >> 17) & 0x3F;
    const uint32_t mantissa = u & 0x1FFFF;
    const uint32_t bits = sign << 31 | (exponent + 95) << 23 | mantissa << 6;
    memcpy(&value, &bits, sizeof value);
    return true;
}

void appendNumber(adt::StringBuffer& out, double v)
{
    char text[400];
    int n = snprintf(text, sizeof text, "%f", v);
    if (n <= 0 || n >= int(sizeof text))
        n = snprintf(text, sizeof text, "%g", v);
    if (memchr(text, '.', size_t(n))) {
        while (n > 1 && text[n - 1] == '0')
            --n;
        if (n > 1 && text[n - 1] == '.')
            --n;
    }
    out.Append(text, size_t(n));
}

void appendColor(adt::StringBuffer& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    char text[16];
    snprintf(text, sizeof text, "0x%02X%02X%02X%02X", r, g, b, a);
    out.Append(text);
}

void appendQuoted(adt::StringBuffer& out, const char* text)
{
    out << '"';
    out.Append(text);
    out << '"';
}

bool parseColorStyle(adt::InputStream& in, bool hasAlpha, bool isGray, adt::StringBuffer& out)
{
    uint8_t c[4];
    uint8_t r, g, b, a = 0xFF;
    if (isGray) {
        if (!readExact(in, c, hasAlpha ? 2 : 1))
            return false;
        r = g = b = c[0];
        if (hasAlpha)
            a = c[1];
    } else {
        if (!readExact(in, c, hasAlpha ? 4 : 3))
            return false;
        r = c[0];
        g = c[1];
        b = c[2];
        if (hasAlpha)
            a = c[3];
    }
    appendColor(out, r, g, b, a);
    return true;
}

bool parseTransform(adt::InputStream& in, adt::StringBuffer& out)
{
    out << '[';
    for (int i = 0; i < 6; ++i) {
        float v;
        if (!readFloat24(in, v))
            return false;
        if (i)
            out.Append(", ");
        appendNumber(out, v);
    }
    out << ']';
    return true;
}

void addStopPoint(float x, float y, float inX, float inY, float outX, float outY, adt::StringBuffer& out)
{
    out.Append("\n            [");
    appendNumber(out, x);
    out.Append(", ");
    appendNumber(out, y);
    if (!(inX == x && inY == y && outX == x && outY == y)) {
        for (float v : {inX, inY, outX, outY}) {
            out.Append(", ");
            appendNumber(out, v);
        }
    }
    out.Append("], ");
}

bool parseGradient(adt::InputStream& in, adt::StringBuffer& out)
{
    uint8_t head[3];
    if (!readExact(in, head, 3))
        return false;
    const uint8_t type = head[0], flags = head[1], stops = head[2];
    if (type > 5)
        return false;
    out.Append("\n        {");
    out.Append("\n            type: ");
    appendQuoted(out, kGradientNames[type]);
    out << ',';
    if (flags & GradientTransform) {
        out.Append("\n            transform: ");
        if (!parseTransform(in, out))
            return false;
        out << ',';
    }
    out.Append("\n            stop_colors: [");
    for (unsigned i = 0; i < stops; ++i) {
        uint8_t offset;
        if (!readByte(in, offset))
            return false;
        if (i)
            out << ',';
        out.Append(" [");
        if (!parseColorStyle(in, !(flags & GradientNoAlpha), (flags & GradientGrays) != 0, out))
            return false;
        out.Append(", ");
        out << unsigned(offset);
        out << ']';
    }
    out.Append(" ]");
    out.Append("\n        }");
    return true;
}

bool parseStyles(adt::InputStream& in, adt::StringBuffer& out, uint8_t& count)
{
    if (!readByte(in, count) || count == 0)
        return false;
    out.Append("\n    styles:");
    out.Append("\n    {");
    for (unsigned i = 0; i < count; ++i) {
        uint8_t type;
        if (!readByte(in, type))
            return false;
        if (type < StyleRgba || type > StyleGray) {
            // The notation has no value for a style of unknown kind: the
            // entry is left out, and a shape that uses it fails the icon.
            if (!skipBlock(in))
                return false;
            continue;
        }
        out.Append("\n        s");
        out << i;
        out.Append(": ");
        bool ok;
        switch (type) {
        case StyleRgba: ok = parseColorStyle(in, true, false, out); break;
        case StyleGradient: ok = parseGradient(in, out); break;
        case StyleRgb: ok = parseColorStyle(in, false, false, out); break;
        case StyleGrayAlpha: ok = parseColorStyle(in, true, true, out); break;
        default: ok = parseColorStyle(in, false, true, out); break;
        }
        if (!ok)
            return false;
        out << ',';
    }
    out.Append("\n    },");
    return true;
}

bool parsePath(adt::InputStream& in, adt::StringBuffer& out)
{
    uint8_t head[2];
    if (!readExact(in, head, 2))
        return false;
    const uint8_t flags = head[0], points = head[1];
    out.Append("\n        [");
    out.Append("\n            [");
    out.Append((flags & PathClosed) ? "true" : "false");
    out.Append("],");
    if (flags & PathNoCurves) {
        for (unsigned i = 0; i < points; ++i) {
            float x, y;
            if (!read_coord(in, x) || !read_coord(in, y))
                return false;
            out.Append("\n            [");
            appendNumber(out, x);
            out.Append(", ");
            appendNumber(out, y);
            out.Append("], ");
        }
    } else if (flags & PathCommands) {
        uint8_t commands[64];
        if (!readExact(in, commands, (unsigned(points) + 3) / 4))
            return false;
        float px = 0, py = 0;
        for (unsigned i = 0; i < points; ++i) {
            const unsigned command = (commands[i / 4] >> ((i % 4) * 2)) & 3;
            float x = px, y = py;
            switch (command) {
            case 0:
                if (!read_coord(in, x))
                    return false;
                addStopPoint(x, y, x, y, x, y, out);
                break;
            case 1:
                if (!read_coord(in, y))
                    return false;
                addStopPoint(x, y, x, y, x, y, out);
                break;
            case 2:
                if (!read_coord(in, x) || !read_coord(in, y))
                    return false;
                addStopPoint(x, y, x, y, x, y, out);
                break;
            default: {
                float inX, inY, outX, outY;
                if (!read_coord(in, x) || !read_coord(in, y) || !read_coord(in, inX) || !read_coord(in, inY) ||
                    !read_coord(in, outX) || !read_coord(in, outY))
                    return false;
                addStopPoint(x, y, inX, inY, outX, outY, out);
                break;
            }
            }
            px = x;
            py = y;
        }
    } else {
        for (unsigned i = 0; i < points; ++i) {
            float v[6];
            for (float& c : v)
                if (!read_coord(in, c))
                    return false;
            addStopPoint(v[0], v[1], v[2], v[3], v[4], v[5], out);
        }
    }
    out.Append("\n        ],");
    return true;
}

bool parsePaths(adt::InputStream& in, adt::StringBuffer& out, uint8_t& count)
{
    if (!readByte(in, count) || count == 0)
        return false;
    out.Append("\n    paths:");
    out.Append("\n    {");
    for (unsigned i = 0; i < count; ++i) {
        out.Append("\n        p");
        out << i;
        out.Append(": ");
        if (!parsePath(in, out))
            return false;
    }
    out.Append("\n    },");
    return true;
}

bool parseTransformer(adt::InputStream& in, adt::StringBuffer& out)
{
    uint8_t type;
    if (!readByte(in, type))
        return false;
    switch (type) {
    case TransformerAffine: {
        out.Append("\n                [");
        appendQuoted(out, "affine");
        for (int i = 0; i < 6; ++i) {
            uint8_t b[4];
            if (!readExact(in, b, 4))
                return false;
            const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            float v;
            memcpy(&v, &bits, sizeof v);
            out.Append(", ");
            appendNumber(out, v);
        }
        break;
    }
    case TransformerContour: {
        uint8_t b[3];
        if (!readExact(in, b, 3) || b[1] > 4)
            return false;
        out.Append("\n                [");
        appendQuoted(out, "contour");
        out.Append(", ");
        out << unsigned(b[0]);
        out.Append(", ");
        appendQuoted(out, kJoinNames[b[1]]);
        out.Append(", ");
        out << unsigned(b[2]);
        break;
    }
    case TransformerPerspective: {
        out.Append("\n                [");
        appendQuoted(out, "perspective");
        for (int i = 0; i < 9; ++i) {
            float v;
            if (!readFloat24(in, v))
                return false;
            out.Append(", ");
            appendNumber(out, v);
        }
        break;
    }
    case TransformerStroke: {
        uint8_t b[3];
        if (!readExact(in, b, 3))
            return false;
        const unsigned join = b[1] & 0x0F, cap = b[1] >> 4;
        if (join > 4 || cap > 2)
            return false;
        out.Append("\n                [");
        appendQuoted(out, "stroke");
        out.Append(", ");
        out << unsigned(b[0]);
        out.Append(", ");
        appendQuoted(out, kJoinNames[join]);
        out.Append(", ");
        appendQuoted(out, kCapNames[cap]);
        out.Append(", ");
        out << unsigned(b[2]);
        break;
    }
    default:
        return skipBlock(in);
    }
    out.Append("],");
    return true;
}

bool parseShape(adt::InputStream& in, unsigned styleCount, unsigned pathCount, adt::StringBuffer& out)
{
    uint8_t head[2];
    if (!readExact(in, head, 2) || head[0] >= styleCount)
        return false;
    out.Append("\n        {");
    out.Append("\n            style: \"s");
    out << unsigned(head[0]);
    out.Append("\",");
    out.Append("\n            paths: [");
    for (unsigned i = 0; i < head[1]; ++i) {
        uint8_t path;
        if (!readByte(in, path) || path >= pathCount)
            return false;
        if (i)
            out.Append(", ");
        out.Append("\"p");
        out << unsigned(path);
        out << '"';
    }
    out.Append("],");
    uint8_t flags;
    if (!readByte(in, flags))
        return false;
    if (flags & ShapeHinting)
        out.Append("\n            hinting: true,");
    if (flags & ShapeTransform) {
        out.Append("\n            transform: ");
        if (!parseTransform(in, out))
            return false;
        out << ',';
    } else if (flags & ShapeTranslation) {
        float x, y;
        if (!read_coord(in, x) || !read_coord(in, y))
            return false;
        out.Append("\n            translation: [");
        appendNumber(out, x);
        out.Append(", ");
        appendNumber(out, y);
        out.Append("],");
    }
    if (flags & ShapeLod) {
        uint8_t lod[2];
        if (!readExact(in, lod, 2))
            return false;
        out.Append("\n            lod_scale: [");
        out << unsigned(lod[0]);
        out.Append(", ");
        out << unsigned(lod[1]);
        out.Append("],");
    }
    if (flags & ShapeTransformers) {
        uint8_t count;
        if (!readByte(in, count))
            return false;
        out.Append("\n            transformers:");
        out.Append("\n            [");
        for (unsigned i = 0; i < count; ++i)
            if (!parseTransformer(in, out))
                return false;
        out.Append("\n            ]");
    }
    out.Append("\n        },");
    return true;
}

} // namespace

bool hvif2okti(adt::InputStream& in, adt::LongString& out)
{
    uint8_t magic[4];
    if (!readExact(in, magic, 4) || memcmp(magic, "ncif", 4) != 0)
        return false;
    adt::StringBuffer text;
    text << '{';
    uint8_t styleCount, pathCount, shapeCount;
    if (!parseStyles(in, text, styleCount) || !parsePaths(in, text, pathCount))
        return false;
    if (!readByte(in, shapeCount) || shapeCount == 0)
        return false;
    text.Append("\n    shapes:");
    text.Append("\n    [");
    for (unsigned i = 0; i < shapeCount; ++i) {
        uint8_t type;
        if (!readByte(in, type))
            return false;
        if (type != ShapePath) {
            if (!skipBlock(in))
                return false;
            continue;
        }
        if (!parseShape(in, styleCount, pathCount, text))
            return false;
    }
    text.Append("\n    ]");
    text.Append("\n}");

    // Text the notation would refuse (no shape left, a shape on a style of
    // unknown kind, a number the notation can't spell) is no conversion.
    OKTIRenderer check;
    if (!check.parse(adt::StringView(text)))
        return false;
    out = adt::LongString(text);
    return true;
}

bool hvif2okti(const adt::MemoryBuffer& data, adt::LongString& out)
{
    adt::SeekableMemoryInputStream in(data);
    return hvif2okti(in, out);
}
