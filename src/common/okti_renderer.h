// Vector icons in the OKTI text notation: the icon model, its parser and its
// anti-aliased rasteriser. Icons are drawn on a 64 x 64 unit canvas and
// rendered at any pixel size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"

class OKTIRenderer {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };

    // The in-handle belongs to the segment arriving at the point, the
    // out-handle to the segment leaving it; a corner has both equal to it.
    struct ControlPoint {
        double x = 0;
        double y = 0;
        double inX = 0;
        double inY = 0;
        double outX = 0;
        double outY = 0;
    };

    struct Gradient {
        struct ColorStop {
            unsigned color = 0; // 0xRRGGBBAA
            double offset = 0;  // 0 at the start, 1 at the end
        };

        // Indexed by the gradient type: linear, circular, diamond, conic,
        // xy, sqrt_xy.
        static const char* typeNameStarts[];

        int type = 0;
        const double* transform = nullptr; // sx, shy, shx, sy, tx, ty or null
        const ColorStop* stops = nullptr;
        size_t stopCount = 0;
    };

    struct Transformer {
        enum Type { Affine = 0, Perspective = 1, Contour = 2, Stroke = 3 };
        // Indexed by the type: "a", "p", "c", "s".
        static const char* typeNameStarts[];

        explicit Transformer(int t) : type(t) {}
        virtual ~Transformer() = default;

        int type;
    };

    struct Transform {
        double sx = 0, shy = 0, shx = 0, sy = 0, tx = 0, ty = 0;
    };

    struct AffineTransformer : Transformer, Transform {
        AffineTransformer() : Transformer(Affine) {}
    };

    struct PerspectiveTransformer : Transformer {
        PerspectiveTransformer() : Transformer(Perspective) {}
        double sx = 0, shy = 0, w0 = 0, shx = 0, sy = 0, w1 = 0, tx = 0, ty = 0, w2 = 0;
    };

    // Line joins: 0 miter, 1 miter with revert, 2 round, 3 bevel, 4 miter
    // with round. Caps: 0 butt, 1 square, 2 round.
    struct ContourTransformer : Transformer {
        ContourTransformer() : Transformer(Contour) {}
        double width = 0;
        int lineJoin = 0;
        uint8_t miterLimit = 0;
    };

    struct StrokeTransformer : Transformer {
        StrokeTransformer() : Transformer(Stroke) {}
        double width = 0;
        int lineJoin = 0;
        int lineCap = 0;
        uint8_t miterLimit = 0;
    };

    struct Shape {
        adt::LongString style;
        adt::Array<adt::LongString> paths;
        bool hinting = false;
        const double* transform = nullptr;   // 6 values or null
        const double* translation = nullptr; // 2 values or null
        const double* lod = nullptr;         // minimum and maximum scale, or null
        adt::Array<const Transformer*> transformers;
    };

    struct Internal;

    OKTIRenderer();
    OKTIRenderer(const OKTIRenderer&) = delete;
    OKTIRenderer& operator=(const OKTIRenderer&) = delete;
    virtual ~OKTIRenderer();

    // Adds what the text defines to the model; on failure what was read
    // before stays.
    bool parse(const adt::StringView& text);

    // A name that is taken already keeps its first definition.
    void addStyle(const adt::LongString& name, unsigned colour);
    void addStyle(const adt::LongString& name, const Gradient& gradient);
    void addPath(const adt::LongString& name, const ControlPoint* points, size_t count, bool closed);
    bool addShape(const Shape& shape);

    size_t styleCount() const;
    size_t pathCount() const;

    // Premultiplied pixels, bytes blue, green, red, alpha; a negative
    // stride puts the bottom row first.
    bool renderRGBA(unsigned char* buffer, unsigned size, int stride);

    // The model as the rasteriser sees it.
    Internal& internal() { return *_internal; }

private:
    adt::UniquePtr<Internal> _internal;
};
