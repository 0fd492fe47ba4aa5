#include "common/okti_renderer.h"

#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_compound_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/okti_renderer_internal.h"

const char* OKTIRenderer::Gradient::typeNameStarts[] = {"li", "ci", "di", "co", "xy", "sq", nullptr};
const char* OKTIRenderer::Transformer::typeNameStarts[] = {"a", "p", "c", "s", nullptr};

using Internal = OKTIRenderer::Internal;

// ---------------------------------------------------------------- tokenizer

namespace {

bool isSpace(unsigned char c) { return c <= 0x20; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isWordByte(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool startsUtf8Sequence(unsigned char c) { return c >= 0xC0 && c <= 0xF7; }
bool endsDecimal(unsigned char c)
{
    return isSpace(c) || c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"';
}
int hexDigit(unsigned char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool scanOktiNumber(const char* p, const char* end, const char** stop, double& value)
{
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        uint64_t v = 0;
        const char* q = p + 2;
        for (int d; q < end && (d = hexDigit(static_cast<unsigned char>(*q))) >= 0; ++q)
            v = v * 16 + uint64_t(d);
        *stop = q;
        value = double(v);
        return true;
    }
    const char* q = p;
    bool exponent = false, dot = false, digit = false, sign = false;
    bool expDigit = false, expSign = false;
    for (; q < end && !endsDecimal(static_cast<unsigned char>(*q)); ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (isDigit(c)) {
            (exponent ? expDigit : digit) = true;
        } else if (c == 'e' || c == 'E') {
            if (exponent)
                return false;
            exponent = true;
        } else if (c == '.') {
            if (dot || exponent)
                return false;
            dot = true;
        } else if (c == '+' || c == '-') {
            if (exponent) {
                if (expDigit || expSign)
                    return false;
                expSign = true;
            } else {
                if (digit || sign)
                    return false;
                sign = true;
            }
        } else {
            return false;
        }
    }
    *stop = q;
    // strtod wants a terminated text.
    const std::string text(p, q);
    value = strtod(text.c_str(), nullptr);
    return true;
}

uint32_t oktiLow32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    if (t > -9.2e18 && t < 9.2e18)
        return uint32_t(uint64_t(int64_t(t)));
    // Beyond 2^63 every double is an integer: wrap modulo 2^64.
    double m = std::fmod(t, 18446744073709551616.0);
    if (m < 0)
        m += 18446744073709551616.0;
    return m >= 18446744073709551615.0 ? 0 : uint32_t(uint64_t(m));
}

OktiToken OktiTokenizer::next(TokenValue& value)
{
    value = TokenValue();
    for (;;) {
        while (_p < _end && isSpace(static_cast<unsigned char>(*_p)))
            ++_p;
        if (_p >= _end)
            return OktiToken::End;
        const unsigned char c = static_cast<unsigned char>(*_p);
        if (c != '/')
            break;
        if (_end - _p < 2)
            return OktiToken::Error;
        if (_p[1] == '/') {
            const char* lf = static_cast<const char*>(memchr(_p, '\n', size_t(_end - _p)));
            _p = lf ? lf + 1 : _end;
        } else if (_p[1] == '*') {
            // The close is searched from the opening itself, so "/*/" is a
            // whole comment.
            const char* close = adt::StringView(_p, size_t(_end - _p)).find("*/");
            _p = close ? close + 2 : _end;
        } else {
            return OktiToken::Error;
        }
    }
    const char c = *_p;
    switch (c) {
    case '{': ++_p; return OktiToken::OpenBrace;
    case '}': ++_p; return OktiToken::CloseBrace;
    case '[': ++_p; return OktiToken::OpenBracket;
    case ']': ++_p; return OktiToken::CloseBracket;
    case ',': ++_p; return OktiToken::Comma;
    case '"': return readString(value);
    default: break;
    }
    if (c == '+' || c == '-' || c == '.' || isDigit(static_cast<unsigned char>(c)))
        return readNumber(value);
    if (isWordByte(static_cast<unsigned char>(c)))
        return readWord(value);
    return OktiToken::Error;
}

OktiToken OktiTokenizer::readString(TokenValue& value)
{
    const char* start = _p + 1;
    const char* q = start;
    for (;;) {
        if (q >= _end)
            return OktiToken::Error;
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '"')
            break;
        if (c <= 0x20 || c == '\\')
            return OktiToken::Error;
        if (startsUtf8Sequence(c)) {
            const ptrdiff_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (_end - q < len)
                return OktiToken::Error;
            q += len;
        } else {
            ++q;
        }
    }
    _p = q + 1;
    value.text = adt::StringView(start, size_t(q - start));
    if (q > start && isDigit(static_cast<unsigned char>(*start))) {
        const char* stop;
        double number;
        if (scanOktiNumber(start, q, &stop, number) && stop == q) {
            value.number = number;
            return OktiToken::Number;
        }
    }
    return OktiToken::String;
}

OktiToken OktiTokenizer::readNumber(TokenValue& value)
{
    const char* stop;
    if (!scanOktiNumber(_p, _end, &stop, value.number))
        return OktiToken::Error;
    value.text = adt::StringView(_p, size_t(stop - _p));
    _p = stop;
    return OktiToken::Number;
}

OktiToken OktiTokenizer::readWord(TokenValue& value)
{
    const char* start = _p;
    const char* q = _p;
    while (q < _end && isWordByte(static_cast<unsigned char>(*q)))
        ++q;
    if (q >= _end || startsUtf8Sequence(static_cast<unsigned char>(*q)))
        return OktiToken::Error;
    value.text = adt::StringView(start, size_t(q - start));
    const char* after = q;
    while (after < _end && isSpace(static_cast<unsigned char>(*after)))
        ++after;
    if (after < _end && *after == ':') {
        _p = after + 1;
        return OktiToken::Key;
    }
    _p = q;
    if (value.text.equalsIgnoreCase("true")) {
        value.number = 1;
        return OktiToken::Boolean;
    }
    if (value.text.equalsIgnoreCase("false"))
        return OktiToken::Boolean;
    return OktiToken::Word;
}

bool parseOktiLineJoin(adt::StringView text, int& join)
{
    auto has = [&text](const char* word) { return text.find(word) != nullptr; };
    if (has("revert"))
        join = 1;
    else if (has("round"))
        join = has("miter") ? 4 : 2;
    else if (has("miter"))
        join = 0;
    else if (has("bevel"))
        join = 3;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- parser

namespace {

bool startOrdinal(adt::StringView text, const char** names, int& index)
{
    if (text.empty())
        return false;
    for (int i = 0; names[i]; ++i) {
        if (text.startsWith(names[i])) {
            index = i;
            return true;
        }
    }
    return false;
}

class OktiParser {
public:
    OktiParser(OKTIRenderer& renderer, adt::StringView text) : _renderer(renderer), _tokens(text) {}

    bool document();

private:
    // The next token that is not a comma.
    OktiToken item()
    {
        OktiToken t;
        do
            t = _tokens.next(_value);
        while (t == OktiToken::Comma);
        return t;
    }
    OktiToken token() { return _tokens.next(_value); }

    bool styles();
    bool gradient(const adt::LongString& name);
    bool paths();
    bool shapes();
    bool shape();
    bool transformer(OKTIRenderer::Shape& shape);
    bool numbers(double* out, size_t count);
    bool numbersToClose(double* out, size_t count);

    OKTIRenderer& _renderer;
    OktiTokenizer _tokens;
    TokenValue _value;
    adt::Array<adt::UniquePtr<OKTIRenderer::Transformer>> _transformers;
};

bool OktiParser::document()
{
    if (token() != OktiToken::OpenBrace)
        return false;
    for (;;) {
        switch (item()) {
        case OktiToken::CloseBrace:
        case OktiToken::End:
            return true;
        case OktiToken::Key:
            if (_value.text.startsWith("style")) {
                if (!styles())
                    return false;
            } else if (_value.text.startsWith("path")) {
                if (!paths())
                    return false;
            } else if (_value.text.startsWith("shape")) {
                if (!shapes())
                    return false;
            } else {
                return false;
            }
            break;
        default:
            return false;
        }
    }
}

bool OktiParser::styles()
{
    if (token() != OktiToken::OpenBrace)
        return false;
    for (;;) {
        const OktiToken t = item();
        if (t == OktiToken::CloseBrace)
            return true;
        if (t != OktiToken::Key)
            return false;
        const adt::LongString name(_value.text);
        const OktiToken v = token();
        if (v == OktiToken::Number)
            _renderer.addStyle(name, oktiLow32(_value.number));
        else if (v != OktiToken::OpenBrace || !gradient(name))
            return false;
    }
}

bool OktiParser::gradient(const adt::LongString& name)
{
    OKTIRenderer::Gradient g;
    double matrix[6];
    adt::Array<OKTIRenderer::Gradient::ColorStop> stops;
    bool hasType = false, hasStops = false;
    for (;;) {
        const OktiToken t = item();
        if (t == OktiToken::CloseBrace)
            break;
        if (t != OktiToken::Key)
            return false;
        const adt::StringView key = _value.text;
        if (key.startsWith("type")) {
            const OktiToken v = token();
            if ((v != OktiToken::String && v != OktiToken::Word) ||
                !startOrdinal(_value.text, OKTIRenderer::Gradient::typeNameStarts, g.type))
                return false;
            hasType = true;
        } else if (key.startsWith("transform")) {
            if (!numbers(matrix, 6))
                return false;
            g.transform = matrix;
        } else if (key.startsWith("stop") || key.startsWith("colors")) {
            if (token() != OktiToken::OpenBracket)
                return false;
            stops.clear();
            for (;;) {
                const OktiToken s = item();
                if (s == OktiToken::CloseBracket)
                    break;
                double pair[2];
                if (s != OktiToken::OpenBracket || !numbersToClose(pair, 2))
                    return false;
                stops.pushBack({oktiLow32(pair[0]), oktiLow32(pair[1]) / 255.0});
            }
            hasStops = true;
        }
    }
    if (!hasType || !hasStops)
        return false;
    g.stops = stops.data();
    g.stopCount = stops.count();
    _renderer.addStyle(name, g);
    return true;
}

// Exactly `count` numbers up to the closing bracket; the opening bracket
// has been read.
bool OktiParser::numbersToClose(double* out, size_t count)
{
    size_t n = 0;
    for (;;) {
        const OktiToken t = item();
        if (t == OktiToken::CloseBracket)
            return n == count;
        if (t != OktiToken::Number || n == count)
            return false;
        out[n++] = _value.number;
    }
}

bool OktiParser::numbers(double* out, size_t count)
{
    return token() == OktiToken::OpenBracket && numbersToClose(out, count);
}

bool OktiParser::paths()
{
    if (token() != OktiToken::OpenBrace)
        return false;
    for (;;) {
        OktiToken t = item();
        if (t == OktiToken::CloseBrace)
            return true;
        if (t != OktiToken::Key)
            return false;
        const adt::LongString name(_value.text);
        if (token() != OktiToken::OpenBracket)
            return false;
        adt::Array<OKTIRenderer::ControlPoint> points;
        bool closed = false, hasClosed = false;
        for (;;) {
            t = item();
            if (t == OktiToken::CloseBracket)
                break;
            if (t != OktiToken::OpenBracket)
                return false;
            double v[6];
            size_t n = 0;
            for (;;) {
                t = item();
                if (t == OktiToken::CloseBracket)
                    break;
                if ((t != OktiToken::Number && t != OktiToken::Boolean) || n == 6)
                    return false;
                v[n++] = _value.number;
            }
            if (n == 1) {
                if (hasClosed)
                    return false;
                hasClosed = true;
                closed = std::trunc(v[0]) != 0;
            } else if (n == 2) {
                points.pushBack({v[0], v[1], v[0], v[1], v[0], v[1]});
            } else if (n == 6) {
                points.pushBack({v[0], v[1], v[2], v[3], v[4], v[5]});
            } else {
                return false;
            }
        }
        _renderer.addPath(name, points.data(), points.count(), closed);
    }
}

bool OktiParser::shapes()
{
    if (token() != OktiToken::OpenBracket)
        return false;
    size_t count = 0;
    for (;;) {
        const OktiToken t = item();
        if (t == OktiToken::CloseBracket)
            return count > 0;
        if (t != OktiToken::OpenBrace || !shape())
            return false;
        ++count;
    }
}

bool OktiParser::shape()
{
    OKTIRenderer::Shape s;
    double transform[6], translation[2], lod[2];
    _transformers.clear();
    for (;;) {
        OktiToken t = item();
        if (t == OktiToken::CloseBrace)
            break;
        if (t != OktiToken::Key)
            return false;
        const adt::StringView key = _value.text;
        if (key.startsWith("style")) {
            t = token();
            if (t != OktiToken::String && t != OktiToken::Word)
                return false;
            s.style = adt::LongString(_value.text);
        } else if (key.startsWith("paths")) {
            if (token() != OktiToken::OpenBracket)
                return false;
            s.paths.clear();
            for (;;) {
                t = item();
                if (t == OktiToken::CloseBracket)
                    break;
                if (t != OktiToken::String && t != OktiToken::Number && t != OktiToken::Boolean)
                    return false;
                s.paths.pushBack(adt::LongString(_value.text));
            }
        } else if (key.startsWith("hinting")) {
            t = token();
            if (t != OktiToken::Number && t != OktiToken::Boolean)
                return false;
            s.hinting = std::trunc(_value.number) != 0;
        } else if (key.startsWith("transformers")) {
            if (token() != OktiToken::OpenBracket)
                return false;
            for (;;) {
                t = item();
                if (t == OktiToken::CloseBracket)
                    break;
                if (t != OktiToken::OpenBracket || !transformer(s))
                    return false;
            }
        } else if (key.startsWith("transform")) {
            if (!numbers(transform, 6))
                return false;
            s.transform = transform;
        } else if (key.startsWith("translation")) {
            if (!numbers(translation, 2))
                return false;
            s.translation = translation;
        } else if (key.startsWith("lod")) {
            double range[2];
            if (!numbers(range, 2))
                return false;
            const uint32_t lo = oktiLow32(range[0]), hi = oktiLow32(range[1]);
            if (lo > 255 || hi > 255 || lo > hi)
                return false;
            lod[0] = lo / 63.75;
            lod[1] = hi / 63.75;
            s.lod = lod;
        } else {
            return false;
        }
    }
    if (s.style.Length() == 0)
        return false;
    return _renderer.addShape(s);
}

bool OktiParser::transformer(OKTIRenderer::Shape& shape)
{
    OktiToken t = item();
    int type = -1;
    if ((t != OktiToken::String && t != OktiToken::Word) ||
        !startOrdinal(_value.text, OKTIRenderer::Transformer::typeNameStarts, type))
        return false;
    OKTIRenderer::AffineTransformer* affine = nullptr;
    OKTIRenderer::PerspectiveTransformer* perspective = nullptr;
    OKTIRenderer::ContourTransformer* contour = nullptr;
    OKTIRenderer::StrokeTransformer* stroke = nullptr;
    OKTIRenderer::Transformer* made;
    switch (type) {
    case OKTIRenderer::Transformer::Affine: made = affine = new OKTIRenderer::AffineTransformer; break;
    case OKTIRenderer::Transformer::Perspective:
        made = perspective = new OKTIRenderer::PerspectiveTransformer;
        break;
    case OKTIRenderer::Transformer::Contour: made = contour = new OKTIRenderer::ContourTransformer; break;
    default: made = stroke = new OKTIRenderer::StrokeTransformer; break;
    }
    _transformers.pushBack(adt::UniquePtr<OKTIRenderer::Transformer>(made));
    shape.transformers.pushBack(made);

    auto number = [this](OktiToken tok, double& out) {
        if (tok != OktiToken::Number)
            return false;
        out = _value.number;
        return true;
    };
    auto byte = [this](OktiToken tok, double& out) {
        if (tok != OktiToken::Number || !(_value.number >= 0 && _value.number <= 255))
            return false;
        out = _value.number;
        return true;
    };
    auto join = [this](OktiToken tok, int& out) {
        return (tok == OktiToken::String || tok == OktiToken::Word) && parseOktiLineJoin(_value.text, out);
    };
    auto cap = [this](OktiToken tok, int& out) {
        if ((tok != OktiToken::String && tok != OktiToken::Word) || _value.text.empty())
            return false;
        switch (_value.text.data()[0]) {
        case 'r': out = 2; return true;
        case 's': out = 1; return true;
        case 'b': out = 0; return true;
        default: return false;
        }
    };

    for (int position = 1;; ++position) {
        t = item();
        if (t == OktiToken::CloseBracket)
            return true;
        if (t == OktiToken::Boolean || t == OktiToken::End || t == OktiToken::Error)
            return false;
        double v = 0;
        bool ok = true;
        if (affine) {
            double* slots[] = {&affine->sx, &affine->shy, &affine->shx, &affine->sy, &affine->tx, &affine->ty};
            if (position <= 6)
                ok = number(t, *slots[position - 1]);
            else
                ok = t == OktiToken::Number || t == OktiToken::String || t == OktiToken::Word;
        } else if (perspective) {
            double* slots[] = {&perspective->sx, &perspective->shy, &perspective->w0,
                               &perspective->shx, &perspective->sy, &perspective->w1,
                               &perspective->tx, &perspective->ty, &perspective->w2};
            if (position <= 9)
                ok = number(t, *slots[position - 1]);
            else
                ok = t == OktiToken::Number || t == OktiToken::String || t == OktiToken::Word;
        } else if (contour) {
            switch (position) {
            case 1: ok = byte(t, v); contour->width = v - 128; break;
            case 2: ok = join(t, contour->lineJoin); break;
            case 3: ok = byte(t, v); contour->miterLimit = uint8_t(v); break;
            default: ok = false; break;
            }
        } else {
            switch (position) {
            case 1: ok = byte(t, v); stroke->width = v - 128; break;
            case 2: ok = join(t, stroke->lineJoin); break;
            case 3: ok = cap(t, stroke->lineCap); break;
            case 4: ok = byte(t, v); stroke->miterLimit = uint8_t(v); break;
            default: ok = false; break;
            }
        }
        if (!ok)
            return false;
    }
}

} // namespace

bool OKTIRenderer::parse(const adt::StringView& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isSpace(static_cast<unsigned char>(*p)))
        ++p;
    if (p >= end || *p != '{')
        return false;
    OktiParser parser(*this, adt::StringView(p, size_t(end - p)));
    return parser.document();
}

// ---------------------------------------------------------------- model

OKTIRenderer::OKTIRenderer() : _internal(new Internal) {}

OKTIRenderer::~OKTIRenderer() = default;

void OKTIRenderer::addStyle(const adt::LongString& name, unsigned colour)
{
    if (_internal->styles.find(adt::StringView(name)))
        return;
    adt::UniquePtr<Internal::Style> style(new Internal::Style);
    style->name = name;
    style->color = colour;
    const adt::StringView key(style->name);
    _internal->styles.emplace(key, std::move(style));
}

void OKTIRenderer::addStyle(const adt::LongString& name, const Gradient& gradient)
{
    if (_internal->styles.find(adt::StringView(name)))
        return;
    adt::UniquePtr<Internal::Gradient> g(new Internal::Gradient);
    g->type = gradient.type;
    if (gradient.transform) {
        const double* m = gradient.transform;
        *static_cast<agg::trans_affine*>(g.get()) = agg::trans_affine(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    for (size_t i = 0; i < gradient.stopCount; ++i) {
        const Gradient::ColorStop& stop = gradient.stops[i];
        size_t at = 0;
        while (at < g->stops.count() && !(g->stops[at].offset > stop.offset))
            ++at;
        g->stops.insert(at, stop);
    }
    adt::UniquePtr<Internal::Style> style(new Internal::Style);
    style->name = name;
    style->color = 0xFFFFFFFF;
    style->gradient = std::move(g);
    const adt::StringView key(style->name);
    _internal->styles.emplace(key, std::move(style));
}

void OKTIRenderer::addPath(const adt::LongString& name, const ControlPoint* points, size_t count, bool closed)
{
    if (_internal->paths.find(adt::StringView(name)))
        return;
    adt::UniquePtr<Internal::Path> path(new Internal::Path);
    path->name = name;
    path->closed = closed;
    if (count)
        path->points = adt::Array<ControlPoint>(points, count);
    const adt::StringView key(path->name);
    _internal->paths.emplace(key, std::move(path));
}

bool OKTIRenderer::addShape(const Shape& shape)
{
    Internal& in = *_internal;
    if (in.styles.count() == 0 || in.paths.count() == 0)
        return false;
    const adt::UniquePtr<Internal::Style>* style = in.styles.find(adt::StringView(shape.style));
    if (!style)
        return false;
    adt::UniquePtr<Internal::Shape> made(new Internal::Shape);
    made->style = style->get();
    for (const adt::LongString& name : shape.paths) {
        const adt::UniquePtr<Internal::Path>* path = in.paths.find(adt::StringView(name));
        if (!path)
            return false;
        made->paths.pushBack(path->get());
    }
    made->hinting = shape.hinting;
    if (shape.lod) {
        made->lodMin = shape.lod[0];
        made->lodMax = shape.lod[1];
    }
    if (shape.transform) {
        const double* m = shape.transform;
        *static_cast<agg::trans_affine*>(made.get()) = agg::trans_affine(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    if (shape.translation)
        made->translateBy({shape.translation[0], shape.translation[1]});
    for (const Transformer* t : shape.transformers) {
        if (!t)
            continue;
        Internal::Transformer* link = nullptr;
        switch (t->type) {
        case Transformer::Affine: {
            auto* a = dynamic_cast<const AffineTransformer*>(t);
            if (!a)
                return false;
            link = new Internal::AffineTransformer(agg::trans_affine(a->sx, a->shy, a->shx, a->sy, a->tx, a->ty));
            break;
        }
        case Transformer::Perspective: {
            auto* p = dynamic_cast<const PerspectiveTransformer*>(t);
            if (!p)
                return false;
            link = new Internal::PerspectiveTransformer(
                Internal::PerspectiveMatrix{p->sx, p->shy, p->w0, p->shx, p->sy, p->w1, p->tx, p->ty, p->w2});
            break;
        }
        case Transformer::Contour: {
            auto* c = dynamic_cast<const ContourTransformer*>(t);
            // Join codes outside AGG's enumeration would reach it as values
            // it has no case for.
            if (!c || c->lineJoin < 0 || c->lineJoin > 4)
                return false;
            link = new Internal::ContourTransformer(c->width, c->lineJoin, c->miterLimit);
            break;
        }
        case Transformer::Stroke: {
            auto* s = dynamic_cast<const StrokeTransformer*>(t);
            if (!s || s->lineJoin < 0 || s->lineJoin > 4 || s->lineCap < 0 || s->lineCap > 2)
                return false;
            link = new Internal::StrokeTransformer(s->width, s->lineJoin, s->lineCap, s->miterLimit);
            break;
        }
        case 4:
            return false;
        default:
            continue;
        }
        made->transformers.pushBack(adt::UniquePtr<Internal::Transformer>(link));
        made->needsRebuild = true;
    }
    in.shapes.pushBack(std::move(made));
    return true;
}

size_t OKTIRenderer::styleCount() const { return _internal->styles.count(); }

size_t OKTIRenderer::pathCount() const { return _internal->paths.count(); }

// ---------------------------------------------------------------- transforms

void Internal::Transformable::invertTransform()
{
    if (sx == 1 && shy == 0 && shx == 0 && sy == 1 && tx == 0 && ty == 0)
        return;
    invert();
}

void Internal::Transformable::translateBy(const OKTIRenderer::Point& offset)
{
    multiply(agg::trans_affine_translation(offset.x, offset.y));
}

void Internal::CompoundStyleTransformer::transform(double* x, double* y) const
{
    for (const adt::UniquePtr<StyleTransformer>& t : _list)
        t->transform(x, y);
}

bool Internal::CompoundStyleTransformer::isLinear() const
{
    for (const adt::UniquePtr<StyleTransformer>& t : _list)
        if (!t->isLinear())
            return false;
    return true;
}

void Internal::CompoundStyleTransformer::invertTransform()
{
    const size_t n = _list.count();
    for (size_t i = 0; i < n / 2; ++i) {
        StyleTransformer* a = _list[i].release();
        StyleTransformer* b = _list[n - 1 - i].release();
        _list[i] = b;
        _list[n - 1 - i] = a;
    }
    for (adt::UniquePtr<StyleTransformer>& t : _list)
        t->invertTransform();
}

namespace {

// Stands for the source of a transformer not yet linked into a chain.
class NoVertices : public OKTIRenderer::Internal::VertexSource {
public:
    void rewind(unsigned) override {}
    unsigned vertex(double*, double*) override { return agg::path_cmd_stop; }
    bool wantsOpenPaths() const override { return false; }
    double approximationScale() const override { return 1; }
};

NoVertices noVertices;

double matrixScale(double sx, double shy, double shx, double sy)
{
    const double x = (sx + shx) * 0.707106781;
    const double y = (shy + sy) * 0.707106781;
    return std::sqrt(x * x + y * y);
}

double widthScale(double source, double width)
{
    const double w = std::fabs(width);
    return w > 1 ? source * w : source;
}

} // namespace

Internal::AffineTransformer::AffineTransformer(const agg::trans_affine& m) : _matrix(m), _conv(noVertices, _matrix) {}

Internal::AffineTransformer::AffineTransformer(const AffineTransformer& other)
    : Transformer(), PathTransformer(), _matrix(other._matrix), _conv(noVertices, _matrix)
{
    if (other._source)
        setSource(other._source);
}

void Internal::AffineTransformer::setSource(VertexSource* source)
{
    _source = source;
    _conv.attach(*source);
}

double Internal::AffineTransformer::approximationScale() const
{
    return std::fabs(_source->approximationScale() * _matrix.scale());
}

void Internal::PerspectiveMatrix::transform(double* px, double* py) const
{
    const double x = *px, y = *py;
    const double m = 1.0 / (x * w0 + y * w1 + w2);
    *px = m * (x * sx + y * shx + tx);
    *py = m * (x * shy + y * sy + ty);
}

void Internal::PerspectiveMatrix::invert()
{
    const double d0 = sy * w2 - w1 * ty;
    const double d1 = w0 * ty - shy * w2;
    const double d2 = shy * w1 - w0 * sy;
    double d = sx * d0 + shx * d1 + tx * d2;
    if (d == 0.0) {
        *this = PerspectiveMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0};
        return;
    }
    d = 1.0 / d;
    const PerspectiveMatrix a = *this;
    sx = d * d0;
    shy = d * d1;
    w0 = d * d2;
    shx = d * (a.w1 * a.tx - a.shx * a.w2);
    sy = d * (a.sx * a.w2 - a.w0 * a.tx);
    w1 = d * (a.w0 * a.shx - a.sx * a.w1);
    tx = d * (a.shx * a.ty - a.sy * a.tx);
    ty = d * (a.shy * a.tx - a.sx * a.ty);
    w2 = d * (a.sx * a.sy - a.shy * a.shx);
}

Internal::PerspectiveTransformer::PerspectiveTransformer(const PerspectiveMatrix& m)
    : _matrix(m), _conv(noVertices, _matrix)
{
}

Internal::PerspectiveTransformer::PerspectiveTransformer(const PerspectiveTransformer& other)
    : Transformer(), PathTransformer(), StyleTransformer(), _matrix(other._matrix), _conv(noVertices, _matrix)
{
    if (other._source)
        setSource(other._source);
}

void Internal::PerspectiveTransformer::setSource(VertexSource* source)
{
    _source = source;
    _conv.attach(*source);
}

double Internal::PerspectiveTransformer::approximationScale() const
{
    return _source->approximationScale() * matrixScale(_matrix.sx, _matrix.shy, _matrix.shx, _matrix.sy);
}

Internal::ContourTransformer::ContourTransformer(double width, int lineJoin, unsigned miterLimit)
    : _width(width), _lineJoin(lineJoin), _miterLimit(miterLimit), _conv(noVertices)
{
    setup();
}

Internal::ContourTransformer::ContourTransformer(const ContourTransformer& other)
    : Transformer(), PathTransformer(), _width(other._width), _lineJoin(other._lineJoin),
      _miterLimit(other._miterLimit), _conv(noVertices)
{
    setup();
    if (other._source)
        setSource(other._source);
}

void Internal::ContourTransformer::setup()
{
    _conv.width(_width);
    _conv.line_join(agg::line_join_e(_lineJoin));
    _conv.miter_limit(_miterLimit);
}

void Internal::ContourTransformer::setSource(VertexSource* source)
{
    _source = source;
    _conv.attach(*source);
}

double Internal::ContourTransformer::approximationScale() const
{
    return widthScale(_source->approximationScale(), _width);
}

Internal::StrokeTransformer::StrokeTransformer(double width, int lineJoin, int lineCap, unsigned miterLimit)
    : _width(width), _lineJoin(lineJoin), _lineCap(lineCap), _miterLimit(miterLimit), _conv(noVertices)
{
    setup();
}

Internal::StrokeTransformer::StrokeTransformer(const StrokeTransformer& other)
    : Transformer(), PathTransformer(), _width(other._width), _lineJoin(other._lineJoin),
      _lineCap(other._lineCap), _miterLimit(other._miterLimit), _conv(noVertices)
{
    setup();
    if (other._source)
        setSource(other._source);
}

void Internal::StrokeTransformer::setup()
{
    _conv.width(_width);
    _conv.line_join(agg::line_join_e(_lineJoin));
    _conv.line_cap(agg::line_cap_e(_lineCap));
    _conv.miter_limit(_miterLimit);
}

void Internal::StrokeTransformer::setSource(VertexSource* source)
{
    _source = source;
    _conv.attach(*source);
}

double Internal::StrokeTransformer::approximationScale() const
{
    return widthScale(_source->approximationScale(), _width);
}

// ---------------------------------------------------------------- geometry

namespace {

// Curves are flattened until they lie within a fraction of a pixel; one of
// a huge extent would split to AGG's full recursion depth (2^32 points).
// Nothing this far off the 64-unit canvas can show, so such coordinates are
// held here.
constexpr double kMaxCoordinate = 1e5;

double pathCoordinate(double v)
{
    if (!(v == v))
        return 0;
    return std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}

} // namespace

void getPathStorage(agg::path_storage& storage, const OKTIRenderer::ControlPoint* points, size_t count, bool closed)
{
    if (count < 2)
        return;
    auto curve = [&storage](const OKTIRenderer::ControlPoint& a, const OKTIRenderer::ControlPoint& b) {
        storage.curve4(pathCoordinate(a.outX), pathCoordinate(a.outY), pathCoordinate(b.inX), pathCoordinate(b.inY),
                       pathCoordinate(b.x), pathCoordinate(b.y));
    };
    storage.move_to(pathCoordinate(points[0].x), pathCoordinate(points[0].y));
    for (size_t k = 1; k < count; ++k)
        curve(points[k - 1], points[k]);
    if (closed) {
        curve(points[count - 1], points[0]);
        storage.close_polygon();
    }
}

void Internal::Path::getAggPathStorage(agg::path_storage& storage) const
{
    getPathStorage(storage, points.data(), points.count(), closed);
}

namespace {

// Curves flatten to about 0.5 / scale pixels; past this scale the points
// would only multiply (a huge scale lets a single curve split 2^32 times).
constexpr double kMaxCurveScale = 4096;

double curveScale(double s)
{
    return std::isfinite(s) ? std::min(std::fabs(s), kMaxCurveScale) : kMaxCurveScale;
}

} // namespace

void Internal::PathSource::updatePaths(bool openPaths, double approximationScale)
{
    _storage.remove_all();
    for (const Path* path : *_paths) {
        path->getAggPathStorage(_storage);
        if (!openPaths)
            _storage.close_polygon();
    }
    _chainScale = approximationScale;
    applyApproximationScale();
}

void Internal::PathSource::setGlobalScale(double scale)
{
    _globalScale = scale;
    applyApproximationScale();
}

void Internal::PathSource::applyApproximationScale()
{
    _curves.approximation_scale(curveScale(_globalScale * _chainScale));
}

Internal::VertexSource* Internal::Shape::vertexSource()
{
    VertexSource* last = &pathSource;
    for (adt::UniquePtr<Transformer>& t : transformers) {
        PathTransformer& link = t->link();
        link.setSource(last);
        last = &link;
    }
    if (needsRebuild) {
        pathSource.updatePaths(last->wantsOpenPaths(), last->approximationScale());
        needsRebuild = false;
    }
    return last;
}

// ---------------------------------------------------------------- colours

agg::rgba8 oktiPremultiply(agg::rgba8 c)
{
    if (c.a == 255)
        return c;
    if (c.a == 0)
        return agg::rgba8(0, 0, 0, 0);
    c.r = agg::int8u((unsigned(c.r) * c.a) >> 8);
    c.g = agg::int8u((unsigned(c.g) * c.a) >> 8);
    c.b = agg::int8u((unsigned(c.b) * c.a) >> 8);
    return c;
}

namespace {

agg::rgba8 fromOkti(unsigned c) { return agg::rgba8(c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

constexpr int kRampSize = 256;

// lround of a ramp position; offsets far outside the ramp stay far outside
// without overflowing the conversion.
long rampPosition(double v)
{
    if (!(v > -1e6))
        return -1000000;
    if (v > 1e6)
        return 1000000;
    return std::lround(v);
}

} // namespace

bool Internal::Gradient::makeGradient(adt::Array<agg::rgba8>& ramp) const
{
    if (stops.count() == 0)
        return false;
    ramp.setCount(kRampSize);
    const OKTIRenderer::Gradient::ColorStop& first = stops[0];
    long start = std::clamp(rampPosition(first.offset * kRampSize), 0L, long(kRampSize));
    agg::rgba8 p = fromOkti(first.color);
    for (long i = 0; i < start; ++i)
        ramp[size_t(i)] = p;
    for (size_t s = 1; s < stops.count(); ++s) {
        if (stops[s].offset >= first.offset + 2)
            break;
        const agg::rgba8 q = fromOkti(stops[s].color);
        long end = rampPosition(stops[s].offset * (kRampSize - 1));
        if (end >= kRampSize)
            end = kRampSize - 1;
        if (end >= start) {
            const long n = end - start + 1;
            for (long k = 0; k < n; ++k) {
                const double u = double(k + 1) / double(n);
                const double w = u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
                auto mix = [w](unsigned a, unsigned b) { return agg::int8u(std::lround(a * w + b * (1 - w))); };
                ramp[size_t(start + k)] = agg::rgba8(mix(q.r, p.r), mix(q.g, p.g), mix(q.b, p.b), mix(q.a, p.a));
            }
        }
        // Offsets below 0 (only from callers of addStyle) must not move the
        // start back out of the ramp.
        start = std::max(start, end + 1);
        p = q;
    }
    for (long i = start; i < kRampSize; ++i)
        ramp[size_t(i)] = p;
    return true;
}

const agg::rgba8* Internal::Style::gammaCorrectedColors(const GammaTable& gamma) const
{
    if (ramp.count() == 0) {
        if (!gradient)
            return nullptr;
        if (!gradient->makeGradient(ramp)) {
            ramp.clear();
            return nullptr;
        }
    }
    if (premultipliedRamp.count() == 0) {
        premultipliedRamp.setCount(ramp.count());
        for (size_t i = 0; i < ramp.count(); ++i) {
            agg::rgba8 c = ramp[i];
            c.r = gamma.dir(c.r);
            c.g = gamma.dir(c.g);
            c.b = gamma.dir(c.b);
            premultipliedRamp[i] = oktiPremultiply(c);
        }
    }
    return premultipliedRamp.data();
}

// ---------------------------------------------------------------- styles

Internal::CompoundStyleTransformer* mergeTransformers(const Internal::Gradient* gradient,
                                                     const adt::Array<adt::UniquePtr<Internal::Transformer>>& transformers,
                                                     const Internal::Transformable& matrix)
{
    auto* compound = new Internal::CompoundStyleTransformer;
    if (gradient)
        compound->add(new Internal::Transformable(*gradient));
    for (const adt::UniquePtr<Internal::Transformer>& t : transformers) {
        // Only perspective moves a gradient; affine, contour and stroke
        // transformers change the outline alone.
        if (!dynamic_cast<const Internal::StyleTransformer*>(t.get()))
            continue;
        Internal::Transformer* copy = t->clone();
        compound->add(dynamic_cast<Internal::StyleTransformer*>(copy));
    }
    compound->add(new Internal::Transformable(matrix));
    return compound;
}

void Internal::StyleHandler::addStyle(const Style* style, const Transformable& matrix,
                                      const adt::Array<adt::UniquePtr<Transformer>>& transformers)
{
    StyleItem item;
    item.style = style;
    CompoundStyleTransformer* t = mergeTransformers(style->gradient.get(), transformers, matrix);
    t->invertTransform();
    item.transformer = adt::UniquePtr<StyleTransformer>(t);
    _items.pushBack(std::move(item));
}

bool Internal::StyleHandler::is_solid(unsigned style) const
{
    return style >= _items.count() || !_items[style].style->gradient;
}

const agg::rgba8& Internal::StyleHandler::color(unsigned style)
{
    if (style >= _items.count())
        return _default;
    const unsigned c = _items[style].style->color;
    agg::rgba8 rgba = fromOkti(c);
    rgba.r = _gamma->dir(rgba.r);
    rgba.g = _gamma->dir(rgba.g);
    rgba.b = _gamma->dir(rgba.b);
    _color = oktiPremultiply(rgba);
    return _color;
}

void Internal::StyleHandler::generate_span(agg::rgba8* span, int x, int y, unsigned len, unsigned style)
{
    const agg::rgba8* colors = nullptr;
    if (style < _items.count() && _items[style].style->gradient)
        colors = _items[style].style->gammaCorrectedColors(*_gamma);
    if (!colors) {
        // A gradient without stops paints nothing.
        for (unsigned k = 0; k < len; ++k)
            span[k] = agg::rgba8(0, 0, 0, 0);
        return;
    }
    const StyleTransformer& t = *_items[style].transformer;
    switch (_items[style].style->gradient->type) {
    case 0: generateGradient(span, x, y, len, OktiGradientX(), -64, 64, colors, t); break;
    case 1: generateGradient(span, x, y, len, OktiGradientRadial(), 0, 64, colors, t); break;
    case 2: generateGradient(span, x, y, len, OktiGradientDiamond(), 0, 64, colors, t); break;
    case 3: generateGradient(span, x, y, len, OktiGradientConic(), 0, 64, colors, t); break;
    case 4: generateGradient(span, x, y, len, OktiGradientXY(), 0, 64, colors, t); break;
    case 5: generateGradient(span, x, y, len, OktiGradientSqrtXY(), 0, 64, colors, t); break;
    default:
        for (unsigned k = 0; k < len; ++k)
            span[k] = agg::rgba8(0, 0, 0, 0);
        break;
    }
}

// ---------------------------------------------------------------- rendering

namespace {

// Vertices far outside the picture are held at a distance the clipper
// handles exactly; NaN (a degenerate perspective) counts as 0.
double sane(double v)
{
    if (!(v == v))
        return 0;
    return std::clamp(v, -1e9, 1e9);
}

} // namespace

bool OKTIRenderer::renderRGBA(unsigned char* buffer, unsigned size, int stride)
{
    using PixelFormat = agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<agg::rgba8, agg::order_bgra>,
                                                     agg::rendering_buffer>;
    using BaseRenderer = agg::renderer_base<PixelFormat>;

    agg::rendering_buffer rbuf(buffer, size, size, stride);
    PixelFormat pixf(rbuf);
    BaseRenderer ren(pixf);
    for (unsigned y = 0; y < size; ++y)
        memset(rbuf.row_ptr(int(y)), 0, size_t(size) * 4);

    const double g = (double(size) - 1) / 64;
    const agg::trans_affine global = agg::trans_affine_scaling(g, g);
    const double lodScale = global.scale();

    agg::rasterizer_compound_aa<agg::rasterizer_sl_clip_dbl> ras;
    ras.filling_rule(agg::fill_non_zero);
    ras.layer_order(agg::layer_direct);
    // The picture's own edge plus a pixel: outside geometry only costs
    // cells, and the clipper keeps the coverage inside exact.
    ras.clip_box(-1, -1, double(size) + 1, double(size) + 1);
    agg::scanline_u8 slAa;
    agg::scanline_bin slBin;
    agg::span_allocator<agg::rgba8> alloc;
    const Internal::GammaTable gamma(1.0);
    Internal::StyleHandler handler(gamma);

    int index = 0;
    bool pending = false;
    for (adt::UniquePtr<Internal::Shape>& shape : _internal->shapes) {
        if (!shape->isVisible(lodScale))
            continue;
        Internal::Transformable m(*shape);
        m.multiply(global);
        handler.addStyle(shape->style, m, shape->transformers);
        if (pending) {
            agg::render_scanlines_compound(ras, slAa, slBin, ren, alloc, handler);
            ras.reset();
        }
        ras.styles(index, -1);
        shape->pathSource.setGlobalScale(std::max(1.0, m.scale()));
        Internal::VertexSource* source = shape->vertexSource();
        source->rewind(0);
        double x, y;
        unsigned cmd;
        while (!agg::is_stop(cmd = source->vertex(&x, &y))) {
            if (agg::is_vertex(cmd)) {
                m.agg::trans_affine::transform(&x, &y);
                if (shape->hinting) {
                    x = std::floor(x + 0.5);
                    y = std::floor(y + 0.5);
                }
                x = sane(x);
                y = sane(y);
            }
            ras.add_vertex(x, y, cmd);
        }
        pending = true;
        ++index;
    }
    agg::render_scanlines_compound(ras, slAa, slBin, ren, alloc, handler);
    return true;
}
