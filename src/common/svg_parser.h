// The SVG reader's document side: parser state, tokenizer, presentation
// attributes, style classes, colours, units and transforms. Shared with the
// geometry half (svg_shapes) and open to tests; callers use svg_renderer.h.
#pragma once

#include "common/svg_renderer.h"

namespace nano___ {

enum NSVGunits {
    NSVG_UNITS_USER = 0,
    NSVG_UNITS_PX,
    NSVG_UNITS_PT,
    NSVG_UNITS_PC,
    NSVG_UNITS_MM,
    NSVG_UNITS_CM,
    NSVG_UNITS_IN,
    NSVG_UNITS_PERCENT,
    NSVG_UNITS_EM,
    NSVG_UNITS_EX,
};

enum { NSVG_ALIGN_MIN = 0, NSVG_ALIGN_MID = 1, NSVG_ALIGN_MAX = 2 };
enum { NSVG_ALIGN_NONE = 0, NSVG_ALIGN_MEET = 1, NSVG_ALIGN_SLICE = 2 };
enum { NSVG_USER_SPACE = 0, NSVG_OBJECT_SPACE = 1 };

constexpr int NSVG_MAX_ATTR = 128;
constexpr int NSVG_MAX_DASHES = 8;
constexpr int NSVG_XML_MAX_ATTRIBS = 127;

struct NSVGcoordinate {
    float value;
    int units;
};

struct NSVGstyleState {
    char id[64];
    float xform[6];
    unsigned int fillColor;
    unsigned int strokeColor;
    float opacity;
    float fillOpacity;
    float strokeOpacity;
    char fillGradient[64];
    char strokeGradient[64];
    float strokeWidth;
    float strokeDashOffset;
    float strokeDashArray[NSVG_MAX_DASHES];
    int strokeDashCount;
    char strokeLineJoin;
    char strokeLineCap;
    float miterLimit;
    char fillRule;
    float fontSize;
    unsigned int stopColor;
    float stopOpacity;
    float stopOffset;
    char hasFill;   // 0 none, 1 colour, 2 gradient reference
    char hasStroke; // likewise
    char visible;
    char* colorRole;
    char* hoverColorRole;
    char* pushColorRole;
    char* focusColorRole;
};

struct NSVGstyleClass {
    char* selector;     // with its leading '.'
    char* declarations; // null when no block followed; points into a shared block
    NSVGstyleClass* next;
};

// The text of one declaration block, shared by the selectors listed before it.
struct NSVGstyleBlock {
    NSVGstyleBlock* next;
    char text[1];
};

struct NSVGgradientDef {
    char id[64];
    char ref[64];
    signed char type;
    // Linear: x1, y1, x2, y2; radial: cx, cy, r, fx, fy.
    NSVGcoordinate coords[5];
    char spread;
    char units;
    float xform[6];
    int nstops;
    NSVGstop* stops;
    NSVGgradientDef* next;
};

struct NSVGparser {
    NSVGstyleState attr[NSVG_MAX_ATTR];
    int attrHead;
    float* pts;
    int npts;
    int cpts;
    NSVGpath* plist;
    NSVGimage* image;
    NSVGstyleClass* classes;
    NSVGstyleBlock* styleBlocks;
    NSVGgradientDef* gradients;
    NSVGshape* shapesTail;
    float viewMinx, viewMiny, viewWidth, viewHeight;
    int alignX, alignY, alignType;
    float dpi;
    char defsFlag;
    char styleFlag;
    int classDepth; // class rules being applied, so a rule cannot apply itself
};

// Tokenizer and its callbacks.
void nsvg__parseXML(char* input, NSVGparser* p);
void nsvg__parseElement(char* s, NSVGparser* p);
void nsvg__startElement(NSVGparser* p, const char* el, const char** attr);
void nsvg__endElement(NSVGparser* p, const char* el);
void nsvg__content(NSVGparser* p, const char* s);

// Style state.
NSVGstyleState* nsvg__getAttr(NSVGparser* p);
void nsvg__pushAttr(NSVGparser* p);
void nsvg__popAttr(NSVGparser* p);
// True when the name is a known presentation attribute or style property.
bool nsvg__parseAttr(NSVGparser* p, const char* name, const char* value);
void nsvg__parseStyle(NSVGparser* p, const char* str);
void nsvg__parseAttribs(NSVGparser* p, const char** attr);

// Numbers, units, colours, transforms.
bool nsvg__isspace(char c);
bool nsvg__isdigit(char c);
const char* nsvg__parseNumber(const char* s, char* it, int size);
double nsvg__atof(const char* s);
NSVGcoordinate nsvg__parseCoordinateRaw(const char* str);
float nsvg__convertToPixels(NSVGparser* p, NSVGcoordinate c, float orig, float length);
float nsvg__parseCoordinate(NSVGparser* p, const char* str, float orig, float length);
unsigned int nsvg__parseColor(const char* str);
void nsvg__parseTransform(float* xform, const char* str);
float nsvg__actualOrigX(NSVGparser* p);
float nsvg__actualOrigY(NSVGparser* p);
float nsvg__actualWidth(NSVGparser* p);
float nsvg__actualHeight(NSVGparser* p);
float nsvg__actualLength(NSVGparser* p);

// Matrices [a b c d e f] map (x, y) to (a x + c y + e, b x + d y + f).
void nsvg__xformIdentity(float* t);
void nsvg__xformSetTranslation(float* t, float tx, float ty);
void nsvg__xformSetScale(float* t, float sx, float sy);
// t becomes "t, then s".
void nsvg__xformMultiply(float* t, const float* s);
// t becomes "s, then t".
void nsvg__xformPremultiply(float* t, const float* s);
void nsvg__xformPoint(float* dx, float* dy, float x, float y, const float* t);
void nsvg__xformVec(float* dx, float* dy, float x, float y, const float* t);

} // namespace nano___
