// SVG icons: the image model the reader builds, the reader's entry points,
// the anti-aliased rasteriser with colour substitution by widget state, and
// the two wrappers the rest of the client uses (SvgIcon, renderSVG).
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_rc.h"

namespace adt {
class LongString;
}

// The state colours of a widget that replace the colour roles an icon marks
// on its shapes. A plain value: the icon image cache compares every field.
struct SvgParameters {
    enum State : uint8_t {
        Normal = 0x4C,
        Hover = 0x67,
        Push = 0xEB,
        Focus = 0xF4,
    };
    // Bits of `set`: which colours the caller's style defines.
    enum : uint8_t {
        ColorSet = 0x01,
        HoverColorSet = 0x02,
        PushColorSet = 0x04,
        FocusColorSet = 0x08,
    };

    // Toolkit colour values 0xRRGGBB00; the low byte is ignored.
    uint32_t color = 0;
    uint32_t hover_color = 0;
    uint32_t push_color = 0;
    uint32_t focus_color = 0;
    State state = Normal;
    uint8_t set = 0;

    // "color", "hover_color", "push_color", "focus_color": the colour when
    // its bit of `set` is on; null otherwise and for any other key.
    const uint32_t* operator[](const char* key) const;

    // The attribute names by which an icon marks a shape's colour roles.
    static const char* const _color;
    static const char* const _hover_color;
    static const char* const _push_color;
    static const char* const _focus_color;
};

// No colour is ever substituted with these.
extern const SvgParameters DefaultParameters;

// True when "<svg" occurs within the first 32 bytes.
bool isSvgContent(const unsigned char* data, size_t size);

namespace nano___ {

enum NSVGpaintType : signed char {
    NSVG_PAINT_UNDEF = -1,
    NSVG_PAINT_NONE = 0,
    NSVG_PAINT_COLOR = 1,
    NSVG_PAINT_LINEAR_GRADIENT = 2,
    NSVG_PAINT_RADIAL_GRADIENT = 3,
};

enum NSVGspreadType { NSVG_SPREAD_PAD = 0, NSVG_SPREAD_REFLECT = 1, NSVG_SPREAD_REPEAT = 2 };
enum NSVGlineJoin { NSVG_JOIN_MITER = 0, NSVG_JOIN_ROUND = 1, NSVG_JOIN_BEVEL = 2 };
enum NSVGlineCap { NSVG_CAP_BUTT = 0, NSVG_CAP_ROUND = 1, NSVG_CAP_SQUARE = 2 };
enum NSVGfillRule { NSVG_FILLRULE_NONZERO = 0, NSVG_FILLRULE_EVENODD = 1 };
enum NSVGflags { NSVG_FLAGS_VISIBLE = 0x01 };

// Colours are 0xAABBGGRR: red in the lowest byte.
struct NSVGstop {
    unsigned int color;
    float offset;
};

struct NSVGpaintGradient {
    float xform[6]; // image pixels to gradient space once parsing is done
    char spread;
    float fx, fy;
    int nstops;
    NSVGstop stops[1]; // nstops entries, allocated with the record
};

struct NSVGpaint {
    signed char type;
    union {
        unsigned int color;
        NSVGpaintGradient* gradient;
    };
};

struct NSVGpath {
    float* pts; // x,y pairs: a start point, then three points per cubic segment
    int npts;   // 1 + 3n
    char closed;
    float bounds[4];
    NSVGpath* next;
};

struct NSVGshape {
    char id[64];
    NSVGpaint fill;
    NSVGpaint stroke;
    float opacity;
    float strokeWidth;
    float strokeDashOffset;
    float strokeDashArray[8];
    signed char strokeDashCount;
    char strokeLineJoin;
    char strokeLineCap;
    float miterLimit;
    char fillRule;
    unsigned char flags;
    float bounds[4];
    char fillGradient[64];
    char strokeGradient[64];
    float xform[6];
    NSVGpath* paths; // in reverse order of definition
    NSVGshape* next;
    char* colorRole;
    char* hoverColorRole;
    char* pushColorRole;
    char* focusColorRole;
};

struct NSVGimage {
    float width;
    float height;
    NSVGshape* shapes;
};

// Parses NUL-terminated text in place (delimiters are overwritten). Null only
// when memory runs out; text that is not SVG gives an image without shapes.
NSVGimage* nsvgParse(char* input, const char* units, float dpi);
NSVGimage* nsvgParseFromFile(const char* filename, const char* units, float dpi);
NSVGpath* nsvgDuplicatePath(NSVGpath* path);
void nsvgDelete(NSVGimage* image);

struct NSVGrasterizer;

NSVGrasterizer* nsvgCreateRasterizer();
void nsvgDeleteRasterizer(NSVGrasterizer* r);
// Paints the image scaled by `scale`, then shifted by (tx, ty), into w x h
// pixels of bytes R, G, B, A with straight alpha; the target is cleared first.
void nsvgRasterize(NSVGrasterizer* r, NSVGimage* image, float tx, float ty, float scale, unsigned char* dst, int w,
                   int h, int stride, const SvgParameters& params);

// Toolkit colour value 0xRRGGBB00.
uint32_t rgb(unsigned char r, unsigned char g, unsigned char b);
// 0xRRGGBB00 to an opaque 0xAABBGGRR.
uint32_t convertRgbToNSVGRgb(uint32_t c);

} // namespace nano___

// A parsed SVG icon that renders at any size.
class SvgIcon {
public:
    struct Internal;

    SvgIcon();
    ~SvgIcon();
    SvgIcon(const SvgIcon&) = delete;
    SvgIcon& operator=(const SvgIcon&) = delete;

    // Consumes the text (the reader writes into it); true when an image resulted.
    bool parse(adt::LongString&& text);
    // Bytes R, G, B, A per pixel; the picture is anchored top-left and scaled
    // to fit the target by the smaller of the two ratios.
    bool renderABGR(unsigned char* dst, unsigned width, unsigned height, int stride,
                    const SvgParameters& params) const;

private:
    adt::UniquePtr<Internal> _internal;
};

// One-shot SVG text to pixels, no colour substitution; consumes the text.
bool renderSVG(adt::LongString&& text, unsigned char* dst, unsigned width, unsigned height, int stride);
