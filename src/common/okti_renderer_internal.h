// The model behind OKTIRenderer and the pieces of its rasteriser: the
// vertex-source chain a shape's geometry flows through, and the style
// handler that feeds colours and gradient spans to AGG's compound renderer.
#pragma once

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_conv_contour.h>
#include <agg_dda_line.h>
#include <agg_math.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_gamma_lut.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "adt/adt_hash_tab.h"
#include "common/okti_renderer.h"

// Tokens of the notation.
enum class OktiToken {
    End,
    Error,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Comma,
    String,
    Number,
    Key,
    Word,
    Boolean,
};

struct TokenValue {
    double number = 0;
    adt::StringView text;
};

// Reads tokens one by one from the notation text; comments are skipped.
class OktiTokenizer {
public:
    explicit OktiTokenizer(adt::StringView text) : _p(text.data()), _end(text.data() + text.size()) {}

    OktiToken next(TokenValue& value);

private:
    OktiToken readString(TokenValue& value);
    OktiToken readNumber(TokenValue& value);
    OktiToken readWord(TokenValue& value);

    const char* _p;
    const char* _end;
};

// Scans a number from the start of [p, end); false when the text breaks the
// number rules. *stop is where the number ends.
bool scanOktiNumber(const char* p, const char* end, const char** stop, double& value);

// The low 32 bits of a number truncated to a 64-bit integer; values beyond
// the 64-bit range wrap and NaN gives 0.
uint32_t oktiLow32(double value);

// Line join code of a join name; false for a name that names none.
bool parseOktiLineJoin(adt::StringView text, int& join);

struct OKTIRenderer::Internal {
    // A projective matrix: x' = (sx x + shx y + tx) / d, y' = (shy x + sy y + ty) / d,
    // d = w0 x + w1 y + w2. (AGG's own class can't be included in more than
    // one unit.)
    struct PerspectiveMatrix {
        double sx = 1, shy = 0, w0 = 0, shx = 0, sy = 1, w1 = 0, tx = 0, ty = 0, w2 = 1;

        void transform(double* x, double* y) const;
        // A matrix without an inverse becomes all zeros.
        void invert();
    };

    class VertexSource {
    public:
        virtual ~VertexSource() = default;
        virtual void rewind(unsigned pathId) = 0;
        virtual unsigned vertex(double* x, double* y) = 0;
        virtual bool wantsOpenPaths() const = 0;
        virtual double approximationScale() const = 0;
    };

    class StyleTransformer {
    public:
        virtual ~StyleTransformer() = default;
        virtual void transform(double* x, double* y) const = 0;
        virtual bool isLinear() const { return false; }
        virtual void invertTransform() = 0;
    };

    class Transformable : public StyleTransformer, public agg::trans_affine {
    public:
        Transformable() = default;
        explicit Transformable(const agg::trans_affine& m) : agg::trans_affine(m) {}

        void transform(double* x, double* y) const override { agg::trans_affine::transform(x, y); }
        bool isLinear() const override { return true; }
        void invertTransform() override;
        void translateBy(const OKTIRenderer::Point& offset);
    };

    class CompoundStyleTransformer : public StyleTransformer {
    public:
        void add(StyleTransformer* t) { _list.pushBack(adt::UniquePtr<StyleTransformer>(t)); }
        size_t count() const { return _list.count(); }

        void transform(double* x, double* y) const override;
        bool isLinear() const override;
        void invertTransform() override;

    private:
        adt::Array<adt::UniquePtr<StyleTransformer>> _list;
    };

    struct Path {
        adt::LongString name;
        bool closed = false;
        adt::Array<OKTIRenderer::ControlPoint> points;

        void getAggPathStorage(agg::path_storage& storage) const;
    };

    class Gradient : public Transformable {
    public:
        int type = 0;
        adt::Array<OKTIRenderer::Gradient::ColorStop> stops; // by offset

        bool makeGradient(adt::Array<agg::rgba8>& ramp) const;
    };

    using GammaTable = agg::gamma_lut<unsigned char, unsigned char, 8, 8>;

    struct Style {
        adt::LongString name;
        unsigned color = 0xFFFFFFFF;
        adt::UniquePtr<Gradient> gradient;
        mutable adt::Array<agg::rgba8> ramp;
        mutable adt::Array<agg::rgba8> premultipliedRamp;

        const agg::rgba8* gammaCorrectedColors(const GammaTable& gamma) const;
    };

    // Geometry of one shape: all its paths as flattened curves.
    class PathSource : public VertexSource {
    public:
        explicit PathSource(const adt::Array<const Path*>* paths) : _paths(paths), _curves(_storage) {}

        void rewind(unsigned pathId) override { _curves.rewind(pathId); }
        unsigned vertex(double* x, double* y) override { return _curves.vertex(x, y); }
        bool wantsOpenPaths() const override { return false; }
        double approximationScale() const override { return 1; }

        void updatePaths(bool openPaths, double approximationScale);
        void setGlobalScale(double scale);

    private:
        void applyApproximationScale();

        const adt::Array<const Path*>* _paths;
        agg::path_storage _storage;
        agg::conv_curve<agg::path_storage> _curves;
        double _globalScale = 1;
        double _chainScale = 1;
    };

    class PathTransformer : public VertexSource {
    public:
        virtual void setSource(VertexSource* source) { _source = source; }
        void rewind(unsigned pathId) override { _source->rewind(pathId); }
        unsigned vertex(double* x, double* y) override { return _source->vertex(x, y); }
        bool wantsOpenPaths() const override { return _source->wantsOpenPaths(); }
        double approximationScale() const override { return _source->approximationScale(); }

    protected:
        VertexSource* source() const { return _source; }
        VertexSource* _source = nullptr;
    };

    class Transformer {
    public:
        virtual ~Transformer() = default;
        virtual Transformer* clone() const = 0;
        // The link of the vertex-source chain this transformer is.
        virtual PathTransformer& link() = 0;
    };

    class AffineTransformer : public Transformer, public PathTransformer {
    public:
        explicit AffineTransformer(const agg::trans_affine& m);
        AffineTransformer(const AffineTransformer& other);

        Transformer* clone() const override { return new AffineTransformer(*this); }
        PathTransformer& link() override { return *this; }
        void rewind(unsigned pathId) override { _conv.rewind(pathId); }
        unsigned vertex(double* x, double* y) override { return _conv.vertex(x, y); }
        void setSource(VertexSource* source) override;
        double approximationScale() const override;

    private:
        agg::trans_affine _matrix;
        agg::conv_transform<VertexSource, agg::trans_affine> _conv;
    };

    class PerspectiveTransformer : public Transformer, public PathTransformer, public StyleTransformer {
    public:
        explicit PerspectiveTransformer(const PerspectiveMatrix& m);
        PerspectiveTransformer(const PerspectiveTransformer& other);

        Transformer* clone() const override { return new PerspectiveTransformer(*this); }
        PathTransformer& link() override { return *this; }
        void rewind(unsigned pathId) override { _conv.rewind(pathId); }
        unsigned vertex(double* x, double* y) override { return _conv.vertex(x, y); }
        void setSource(VertexSource* source) override;
        double approximationScale() const override;
        void transform(double* x, double* y) const override { _matrix.transform(x, y); }
        void invertTransform() override { _matrix.invert(); }

    private:
        PerspectiveMatrix _matrix;
        agg::conv_transform<VertexSource, PerspectiveMatrix> _conv;
    };

    class ContourTransformer : public Transformer, public PathTransformer {
    public:
        ContourTransformer(double width, int lineJoin, unsigned miterLimit);
        ContourTransformer(const ContourTransformer& other);

        Transformer* clone() const override { return new ContourTransformer(*this); }
        PathTransformer& link() override { return *this; }
        void rewind(unsigned pathId) override { _conv.rewind(pathId); }
        unsigned vertex(double* x, double* y) override { return _conv.vertex(x, y); }
        void setSource(VertexSource* source) override;
        double approximationScale() const override;

    private:
        void setup();

        double _width;
        int _lineJoin;
        unsigned _miterLimit;
        agg::conv_contour<VertexSource> _conv;
    };

    class StrokeTransformer : public Transformer, public PathTransformer {
    public:
        StrokeTransformer(double width, int lineJoin, int lineCap, unsigned miterLimit);
        StrokeTransformer(const StrokeTransformer& other);

        Transformer* clone() const override { return new StrokeTransformer(*this); }
        PathTransformer& link() override { return *this; }
        void rewind(unsigned pathId) override { _conv.rewind(pathId); }
        unsigned vertex(double* x, double* y) override { return _conv.vertex(x, y); }
        void setSource(VertexSource* source) override;
        bool wantsOpenPaths() const override { return true; }
        double approximationScale() const override;

    private:
        void setup();

        double _width;
        int _lineJoin;
        int _lineCap;
        unsigned _miterLimit;
        agg::conv_stroke<VertexSource> _conv;
    };

    class Shape : public Transformable {
    public:
        Shape() : pathSource(&paths) {}

        bool isVisible(double scale) const { return scale >= lodMin && (scale <= lodMax || lodMax >= 4); }
        VertexSource* vertexSource();

        const Style* style = nullptr;
        adt::Array<const Path*> paths;
        bool hinting = false;
        double lodMin = 0;
        double lodMax = 4;
        adt::Array<adt::UniquePtr<Transformer>> transformers;
        PathSource pathSource;
        bool needsRebuild = true;
    };

    class StyleHandler {
    public:
        struct StyleItem {
            const Style* style = nullptr;
            adt::UniquePtr<StyleTransformer> transformer;
        };

        explicit StyleHandler(const GammaTable& gamma) : _gamma(&gamma) {}

        void addStyle(const Style* style, const Transformable& matrix,
                      const adt::Array<adt::UniquePtr<Transformer>>& transformers);

        bool is_solid(unsigned style) const;
        const agg::rgba8& color(unsigned style);
        void generate_span(agg::rgba8* span, int x, int y, unsigned len, unsigned style);

    private:
        adt::Array<StyleItem> _items;
        const GammaTable* _gamma;
        agg::rgba8 _default{0, 0, 0, 0};
        agg::rgba8 _color;
    };

    struct NameTraits {
        using Key = adt::StringView;
        static size_t hash(const Key& key) { return adt::MemoryHashCode(key.data(), int(key.size())); }
        static bool equal(const Key& a, const Key& b)
        {
            return a.size() == b.size() && (a.size() == 0 || memcmp(a.data(), b.data(), a.size()) == 0);
        }
    };
    struct StyleTraits : NameTraits {
        using Value = adt::UniquePtr<Style>;
        static Key key(const Value& v) { return adt::StringView(v->name); }
    };
    struct PathTraits : NameTraits {
        using Value = adt::UniquePtr<Path>;
        static Key key(const Value& v) { return adt::StringView(v->name); }
    };

    adt::HashTab<StyleTraits> styles;
    adt::HashTab<PathTraits> paths;
    adt::Array<adt::UniquePtr<Shape>> shapes;
};

// The premultiplication of the rasteriser: channel * alpha >> 8.
agg::rgba8 oktiPremultiply(agg::rgba8 c);

OKTIRenderer::Internal::CompoundStyleTransformer* mergeTransformers(
    const OKTIRenderer::Internal::Gradient* gradient,
    const adt::Array<adt::UniquePtr<OKTIRenderer::Internal::Transformer>>& transformers,
    const OKTIRenderer::Internal::Transformable& matrix);

void getPathStorage(agg::path_storage& storage, const OKTIRenderer::ControlPoint* points, size_t count, bool closed);

// AGG's gradient functions, with the products widened: gradient space
// coordinates of a strongly scaled gradient overflow them in int.
struct OktiGradientX {
    static int64_t calculate(int64_t x, int64_t, int64_t) { return x; }
};
struct OktiGradientRadial {
    static int64_t calculate(int64_t x, int64_t y, int64_t)
    {
        const uint64_t s = uint64_t(x * x + y * y);
        return s <= 0xFFFFFFFFu ? int64_t(agg::fast_sqrt(unsigned(s))) : int64_t(std::sqrt(double(s)));
    }
};
struct OktiGradientDiamond {
    static int64_t calculate(int64_t x, int64_t y, int64_t)
    {
        return std::max(x < 0 ? -x : x, y < 0 ? -y : y);
    }
};
struct OktiGradientConic {
    static int64_t calculate(int64_t x, int64_t y, int64_t d)
    {
        return int64_t(agg::uround(std::fabs(std::atan2(double(y), double(x))) * double(d) / agg::pi));
    }
};
struct OktiGradientXY {
    static int64_t calculate(int64_t x, int64_t y, int64_t d) { return (x < 0 ? -x : x) * (y < 0 ? -y : y) / d; }
};
struct OktiGradientSqrtXY {
    static int64_t calculate(int64_t x, int64_t y, int64_t)
    {
        const uint64_t s = uint64_t((x < 0 ? -x : x) * (y < 0 ? -y : y));
        return s <= 0xFFFFFFFFu ? int64_t(agg::fast_sqrt(unsigned(s))) : int64_t(std::sqrt(double(s)));
    }
};

// Coordinate in 1/256 pixel, rounded half away from zero; far and broken
// values are held where the gradient functions stay exact.
inline int oktiSubpixel(double v)
{
    v *= 256;
    if (!(v == v))
        return 0;
    v = std::clamp(v, -536870912.0, 536870912.0);
    return agg::iround(v);
}

template <class GradientF>
void generateGradient(agg::rgba8* span, int x, int y, unsigned len, GradientF function, int d1, int d2,
                      const agg::rgba8* colors, const OKTIRenderer::Internal::StyleTransformer& transformer)
{
    const int64_t D1 = agg::iround(d1 * 16.0);
    const int64_t D2 = agg::iround(d2 * 16.0);
    const int64_t dd = std::max<int64_t>(D2 - D1, 1);
    auto put = [&](int X, int Y) {
        const int64_t d = function.calculate(X >> 4, Y >> 4, D2);
        const int64_t index = std::clamp<int64_t>(((d - D1) * 256) / dd, 0, 255);
        *span++ = colors[index];
    };
    if (len == 0)
        return;
    if (transformer.isLinear()) {
        double x1 = x + 0.5, y1 = y + 0.5, x2 = x + 0.5 + len, y2 = y + 0.5;
        transformer.transform(&x1, &y1);
        transformer.transform(&x2, &y2);
        agg::dda2_line_interpolator li_x(oktiSubpixel(x1), oktiSubpixel(x2), int(len));
        agg::dda2_line_interpolator li_y(oktiSubpixel(y1), oktiSubpixel(y2), int(len));
        for (unsigned k = 0; k < len; ++k, ++li_x, ++li_y)
            put(li_x.y(), li_y.y());
    } else {
        for (unsigned k = 0; k < len; ++k) {
            double px = x + 0.5 + k, py = y + 0.5;
            transformer.transform(&px, &py);
            put(oktiSubpixel(px), oktiSubpixel(py));
        }
    }
}

