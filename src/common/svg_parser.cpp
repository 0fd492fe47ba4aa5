#include "common/svg_parser.h"

#include "adt/adt_string_view.h"
#include "common/svg_shapes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool isSvgContent(const unsigned char* data, size_t size)
{
    if (!data)
        return false;
    const adt::StringView head(reinterpret_cast<const char*>(data), size < 32 ? size : 32);
    return head.find("<svg") != nullptr;
}

namespace nano___ {

namespace {

constexpr unsigned int NSVG_RGB(unsigned r, unsigned g, unsigned b)
{
    return r | (g << 8) | (b << 16);
}

const unsigned int kGrey = NSVG_RGB(128, 128, 128);

struct NSVGnamedColor {
    const char* name;
    unsigned int color;
};

// The SVG 1.1 colour keywords; the commonest first.
const NSVGnamedColor nsvg__colors[] = {
    {"red", NSVG_RGB(255, 0, 0)},
    {"green", NSVG_RGB(0, 128, 0)},
    {"blue", NSVG_RGB(0, 0, 255)},
    {"yellow", NSVG_RGB(255, 255, 0)},
    {"cyan", NSVG_RGB(0, 255, 255)},
    {"magenta", NSVG_RGB(255, 0, 255)},
    {"black", NSVG_RGB(0, 0, 0)},
    {"grey", NSVG_RGB(128, 128, 128)},
    {"gray", NSVG_RGB(128, 128, 128)},
    {"white", NSVG_RGB(255, 255, 255)},
    {"aliceblue", NSVG_RGB(240, 248, 255)},
    {"antiquewhite", NSVG_RGB(250, 235, 215)},
    {"aqua", NSVG_RGB(0, 255, 255)},
    {"aquamarine", NSVG_RGB(127, 255, 212)},
    {"azure", NSVG_RGB(240, 255, 255)},
    {"beige", NSVG_RGB(245, 245, 220)},
    {"bisque", NSVG_RGB(255, 228, 196)},
    {"blanchedalmond", NSVG_RGB(255, 235, 205)},
    {"blueviolet", NSVG_RGB(138, 43, 226)},
    {"brown", NSVG_RGB(165, 42, 42)},
    {"burlywood", NSVG_RGB(222, 184, 135)},
    {"cadetblue", NSVG_RGB(95, 158, 160)},
    {"chartreuse", NSVG_RGB(127, 255, 0)},
    {"chocolate", NSVG_RGB(210, 105, 30)},
    {"coral", NSVG_RGB(255, 127, 80)},
    {"cornflowerblue", NSVG_RGB(100, 149, 237)},
    {"cornsilk", NSVG_RGB(255, 248, 220)},
    {"crimson", NSVG_RGB(220, 20, 60)},
    {"darkblue", NSVG_RGB(0, 0, 139)},
    {"darkcyan", NSVG_RGB(0, 139, 139)},
    {"darkgoldenrod", NSVG_RGB(184, 134, 11)},
    {"darkgray", NSVG_RGB(169, 169, 169)},
    {"darkgreen", NSVG_RGB(0, 100, 0)},
    {"darkgrey", NSVG_RGB(169, 169, 169)},
    {"darkkhaki", NSVG_RGB(189, 183, 107)},
    {"darkmagenta", NSVG_RGB(139, 0, 139)},
    {"darkolivegreen", NSVG_RGB(85, 107, 47)},
    {"darkorange", NSVG_RGB(255, 140, 0)},
    {"darkorchid", NSVG_RGB(153, 50, 204)},
    {"darkred", NSVG_RGB(139, 0, 0)},
    {"darksalmon", NSVG_RGB(233, 150, 122)},
    {"darkseagreen", NSVG_RGB(143, 188, 143)},
    {"darkslateblue", NSVG_RGB(72, 61, 139)},
    {"darkslategray", NSVG_RGB(47, 79, 79)},
    {"darkslategrey", NSVG_RGB(47, 79, 79)},
    {"darkturquoise", NSVG_RGB(0, 206, 209)},
    {"darkviolet", NSVG_RGB(148, 0, 211)},
    {"deeppink", NSVG_RGB(255, 20, 147)},
    {"deepskyblue", NSVG_RGB(0, 191, 255)},
    {"dimgray", NSVG_RGB(105, 105, 105)},
    {"dimgrey", NSVG_RGB(105, 105, 105)},
    {"dodgerblue", NSVG_RGB(30, 144, 255)},
    {"firebrick", NSVG_RGB(178, 34, 34)},
    {"floralwhite", NSVG_RGB(255, 250, 240)},
    {"forestgreen", NSVG_RGB(34, 139, 34)},
    {"fuchsia", NSVG_RGB(255, 0, 255)},
    {"gainsboro", NSVG_RGB(220, 220, 220)},
    {"ghostwhite", NSVG_RGB(248, 248, 255)},
    {"gold", NSVG_RGB(255, 215, 0)},
    {"goldenrod", NSVG_RGB(218, 165, 32)},
    {"greenyellow", NSVG_RGB(173, 255, 47)},
    {"honeydew", NSVG_RGB(240, 255, 240)},
    {"hotpink", NSVG_RGB(255, 105, 180)},
    {"indianred", NSVG_RGB(205, 92, 92)},
    {"indigo", NSVG_RGB(75, 0, 130)},
    {"ivory", NSVG_RGB(255, 255, 240)},
    {"khaki", NSVG_RGB(240, 230, 140)},
    {"lavender", NSVG_RGB(230, 230, 250)},
    {"lavenderblush", NSVG_RGB(255, 240, 245)},
    {"lawngreen", NSVG_RGB(124, 252, 0)},
    {"lemonchiffon", NSVG_RGB(255, 250, 205)},
    {"lightblue", NSVG_RGB(173, 216, 230)},
    {"lightcoral", NSVG_RGB(240, 128, 128)},
    {"lightcyan", NSVG_RGB(224, 255, 255)},
    {"lightgoldenrodyellow", NSVG_RGB(250, 250, 210)},
    {"lightgray", NSVG_RGB(211, 211, 211)},
    {"lightgreen", NSVG_RGB(144, 238, 144)},
    {"lightgrey", NSVG_RGB(211, 211, 211)},
    {"lightpink", NSVG_RGB(255, 182, 193)},
    {"lightsalmon", NSVG_RGB(255, 160, 122)},
    {"lightseagreen", NSVG_RGB(32, 178, 170)},
    {"lightskyblue", NSVG_RGB(135, 206, 250)},
    {"lightslategray", NSVG_RGB(119, 136, 153)},
    {"lightslategrey", NSVG_RGB(119, 136, 153)},
    {"lightsteelblue", NSVG_RGB(176, 196, 222)},
    {"lightyellow", NSVG_RGB(255, 255, 224)},
    {"lime", NSVG_RGB(0, 255, 0)},
    {"limegreen", NSVG_RGB(50, 205, 50)},
    {"linen", NSVG_RGB(250, 240, 230)},
    {"maroon", NSVG_RGB(128, 0, 0)},
    {"mediumaquamarine", NSVG_RGB(102, 205, 170)},
    {"mediumblue", NSVG_RGB(0, 0, 205)},
    {"mediumorchid", NSVG_RGB(186, 85, 211)},
    {"mediumpurple", NSVG_RGB(147, 112, 219)},
    {"mediumseagreen", NSVG_RGB(60, 179, 113)},
    {"mediumslateblue", NSVG_RGB(123, 104, 238)},
    {"mediumspringgreen", NSVG_RGB(0, 250, 154)},
    {"mediumturquoise", NSVG_RGB(72, 209, 204)},
    {"mediumvioletred", NSVG_RGB(199, 21, 133)},
    {"midnightblue", NSVG_RGB(25, 25, 112)},
    {"mintcream", NSVG_RGB(245, 255, 250)},
    {"mistyrose", NSVG_RGB(255, 228, 225)},
    {"moccasin", NSVG_RGB(255, 228, 181)},
    {"navajowhite", NSVG_RGB(255, 222, 173)},
    {"navy", NSVG_RGB(0, 0, 128)},
    {"oldlace", NSVG_RGB(253, 245, 230)},
    {"olive", NSVG_RGB(128, 128, 0)},
    {"olivedrab", NSVG_RGB(107, 142, 35)},
    {"orange", NSVG_RGB(255, 165, 0)},
    {"orangered", NSVG_RGB(255, 69, 0)},
    {"orchid", NSVG_RGB(218, 112, 214)},
    {"palegoldenrod", NSVG_RGB(238, 232, 170)},
    {"palegreen", NSVG_RGB(152, 251, 152)},
    {"paleturquoise", NSVG_RGB(175, 238, 238)},
    {"palevioletred", NSVG_RGB(219, 112, 147)},
    {"papayawhip", NSVG_RGB(255, 239, 213)},
    {"peachpuff", NSVG_RGB(255, 218, 185)},
    {"peru", NSVG_RGB(205, 133, 63)},
    {"pink", NSVG_RGB(255, 192, 203)},
    {"plum", NSVG_RGB(221, 160, 221)},
    {"powderblue", NSVG_RGB(176, 224, 230)},
    {"purple", NSVG_RGB(128, 0, 128)},
    {"rosybrown", NSVG_RGB(188, 143, 143)},
    {"royalblue", NSVG_RGB(65, 105, 225)},
    {"saddlebrown", NSVG_RGB(139, 69, 19)},
    {"salmon", NSVG_RGB(250, 128, 114)},
    {"sandybrown", NSVG_RGB(244, 164, 96)},
    {"seagreen", NSVG_RGB(46, 139, 87)},
    {"seashell", NSVG_RGB(255, 245, 238)},
    {"sienna", NSVG_RGB(160, 82, 45)},
    {"silver", NSVG_RGB(192, 192, 192)},
    {"skyblue", NSVG_RGB(135, 206, 235)},
    {"slateblue", NSVG_RGB(106, 90, 205)},
    {"slategray", NSVG_RGB(112, 128, 144)},
    {"slategrey", NSVG_RGB(112, 128, 144)},
    {"snow", NSVG_RGB(255, 250, 250)},
    {"springgreen", NSVG_RGB(0, 255, 127)},
    {"steelblue", NSVG_RGB(70, 130, 180)},
    {"tan", NSVG_RGB(210, 180, 140)},
    {"teal", NSVG_RGB(0, 128, 128)},
    {"thistle", NSVG_RGB(216, 191, 216)},
    {"tomato", NSVG_RGB(255, 99, 71)},
    {"turquoise", NSVG_RGB(64, 224, 208)},
    {"violet", NSVG_RGB(238, 130, 238)},
    {"wheat", NSVG_RGB(245, 222, 179)},
    {"whitesmoke", NSVG_RGB(245, 245, 245)},
    {"yellowgreen", NSVG_RGB(154, 205, 50)},
};

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

char* duplicateString(const char* s)
{
    if (!s)
        return nullptr;
    const size_t n = strlen(s) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy)
        memcpy(copy, s, n);
    return copy;
}

void copyId(char* dest, const char* src)
{
    strncpy(dest, src, 63);
    dest[63] = '\0';
}

void freeRoles(NSVGstyleState* s)
{
    free(s->colorRole);
    free(s->hoverColorRole);
    free(s->pushColorRole);
    free(s->focusColorRole);
    s->colorRole = s->hoverColorRole = s->pushColorRole = s->focusColorRole = nullptr;
}

// ---- Parser lifetime -------------------------------------------------------

NSVGparser* createParser()
{
    NSVGparser* p = static_cast<NSVGparser*>(calloc(1, sizeof(NSVGparser)));
    if (!p)
        return nullptr;
    p->image = static_cast<NSVGimage*>(calloc(1, sizeof(NSVGimage)));
    if (!p->image) {
        free(p);
        return nullptr;
    }
    NSVGstyleState* a = &p->attr[0];
    nsvg__xformIdentity(a->xform);
    a->fillColor = NSVG_RGB(0, 0, 0);
    a->strokeColor = NSVG_RGB(0, 0, 0);
    a->opacity = 1;
    a->fillOpacity = 1;
    a->strokeOpacity = 1;
    a->stopOpacity = 1;
    a->strokeWidth = 1;
    a->strokeLineJoin = NSVG_JOIN_MITER;
    a->strokeLineCap = NSVG_CAP_BUTT;
    a->miterLimit = 4;
    a->fillRule = NSVG_FILLRULE_NONZERO;
    a->hasFill = 1;
    a->visible = 1;
    return p;
}

void deletePaths(NSVGpath* path)
{
    while (path) {
        NSVGpath* next = path->next;
        free(path->pts);
        free(path);
        path = next;
    }
}

void deleteParser(NSVGparser* p)
{
    if (!p)
        return;
    for (int i = 0; i < NSVG_MAX_ATTR; ++i)
        freeRoles(&p->attr[i]);
    for (NSVGstyleClass* c = p->classes; c;) {
        NSVGstyleClass* next = c->next;
        free(c->selector);
        free(c);
        c = next;
    }
    for (NSVGstyleBlock* b = p->styleBlocks; b;) {
        NSVGstyleBlock* next = b->next;
        free(b);
        b = next;
    }
    deletePaths(p->plist);
    nsvg__deleteGradientDefs(p->gradients);
    nsvgDelete(p->image);
    free(p->pts);
    free(p);
}

// ---- Attribute values ------------------------------------------------------

float parseOpacity(const char* str)
{
    return clampf(static_cast<float>(nsvg__atof(str)), 0.0f, 1.0f);
}

float parseMiterLimit(const char* str)
{
    const float v = static_cast<float>(nsvg__atof(str));
    return v < 0 ? 0.0f : v;
}

int parseLineCap(const char* str)
{
    if (strcmp(str, "round") == 0)
        return NSVG_CAP_ROUND;
    if (strcmp(str, "square") == 0)
        return NSVG_CAP_SQUARE;
    return NSVG_CAP_BUTT;
}

int parseLineJoin(const char* str)
{
    if (strcmp(str, "round") == 0)
        return NSVG_JOIN_ROUND;
    if (strcmp(str, "bevel") == 0)
        return NSVG_JOIN_BEVEL;
    return NSVG_JOIN_MITER;
}

char parseFillRule(const char* str)
{
    return strcmp(str, "evenodd") == 0 ? NSVG_FILLRULE_EVENODD : NSVG_FILLRULE_NONZERO;
}

void parseUrl(char* id, const char* str)
{
    int i = 0;
    str += 4; // "url("
    if (*str == '#')
        ++str;
    while (i < 63 && *str && *str != ')')
        id[i++] = *str++;
    id[i] = '\0';
}

const char* getNextDashItem(const char* s, char* it)
{
    int n = 0;
    it[0] = '\0';
    while (*s && (nsvg__isspace(*s) || *s == ','))
        ++s;
    while (*s && !nsvg__isspace(*s) && *s != ',') {
        if (n < 63)
            it[n++] = *s;
        ++s;
    }
    it[n] = '\0';
    return s;
}

int parseStrokeDashArray(NSVGparser* p, const char* str, float* dashes)
{
    if (str[0] == 'n')
        return 0;
    char item[64];
    int count = 0;
    while (*str) {
        str = getNextDashItem(str, item);
        if (!*item)
            break;
        if (count < NSVG_MAX_DASHES)
            dashes[count++] = fabsf(nsvg__parseCoordinate(p, item, 0.0f, nsvg__actualLength(p)));
    }
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += dashes[i];
    return sum <= 1e-6f ? 0 : count;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    return unsigned(c - 'A' + 10);
}

unsigned int parseColorHex(const char* str)
{
    const char* h = str + 1;
    int n = 0;
    while (n < 6 && isHex(h[n]))
        ++n;
    if (n == 6) {
        return NSVG_RGB(hexValue(h[0]) * 16 + hexValue(h[1]), hexValue(h[2]) * 16 + hexValue(h[3]),
                        hexValue(h[4]) * 16 + hexValue(h[5]));
    }
    if (n >= 3)
        return NSVG_RGB(hexValue(h[0]) * 17, hexValue(h[1]) * 17, hexValue(h[2]) * 17);
    return kGrey;
}

unsigned int parseColorRGB(const char* str)
{
    unsigned int rgbi[3];
    if (sscanf(str, "rgb(%u, %u, %u)", &rgbi[0], &rgbi[1], &rgbi[2]) != 3) {
        const char delimiter[3] = {',', ',', ')'};
        float rgbf[3] = {0, 0, 0};
        int i;
        str += 4; // "rgb("
        for (i = 0; i < 3; ++i) {
            while (*str && nsvg__isspace(*str))
                ++str;
            if (*str == '+')
                ++str;
            const char* start = str;
            while (nsvg__isdigit(*str))
                ++str;
            if (*str == '.') {
                ++str;
                if (!nsvg__isdigit(*str))
                    break;
                while (nsvg__isdigit(*str))
                    ++str;
            }
            if (str == start)
                break;
            rgbf[i] = static_cast<float>(nsvg__atof(start));
            if (*str != '%')
                break;
            ++str;
            while (nsvg__isspace(*str))
                ++str;
            if (*str != delimiter[i])
                break;
            ++str;
        }
        if (i != 3)
            return kGrey;
        for (int k = 0; k < 3; ++k)
            rgbi[k] = static_cast<unsigned int>(roundf(clampf(rgbf[k], 0.0f, 100.0f) * 2.55f));
    }
    for (unsigned int& c : rgbi) {
        if (c > 255)
            c = 255;
    }
    return NSVG_RGB(rgbi[0], rgbi[1], rgbi[2]);
}

unsigned int parseColorName(const char* str)
{
    for (const NSVGnamedColor& c : nsvg__colors) {
        if (strcmp(c.name, str) == 0)
            return c.color;
    }
    return kGrey;
}

// ---- Transforms ------------------------------------------------------------

// Reads the numbers between the parentheses; the length to the ')' or 1 when
// a parenthesis is missing, 0 when there are more numbers than allowed.
int parseTransformArgs(const char* str, float* args, int maxNa, int* na)
{
    *na = 0;
    const char* ptr = str;
    while (*ptr && *ptr != '(')
        ++ptr;
    if (!*ptr)
        return 1;
    const char* end = ptr;
    while (*end && *end != ')')
        ++end;
    if (!*end)
        return 1;
    char it[64];
    while (ptr < end) {
        if (*ptr == '-' || *ptr == '+' || *ptr == '.' || nsvg__isdigit(*ptr)) {
            if (*na >= maxNa)
                return 0;
            ptr = nsvg__parseNumber(ptr, it, 64);
            args[(*na)++] = static_cast<float>(nsvg__atof(it));
        } else {
            ++ptr;
        }
    }
    return static_cast<int>(end - str);
}

// A function given fewer numbers than it needs contributes the identity.
int parseMatrix(float* xform, const char* str)
{
    float t[6];
    int na = 0;
    const int len = parseTransformArgs(str, t, 6, &na);
    nsvg__xformIdentity(xform);
    if (na == 6)
        memcpy(xform, t, sizeof(t));
    return len;
}

int parseTranslate(float* xform, const char* str)
{
    float args[2];
    int na = 0;
    const int len = parseTransformArgs(str, args, 2, &na);
    nsvg__xformIdentity(xform);
    if (na >= 1)
        nsvg__xformSetTranslation(xform, args[0], na == 1 ? 0.0f : args[1]);
    return len;
}

int parseScale(float* xform, const char* str)
{
    float args[2];
    int na = 0;
    const int len = parseTransformArgs(str, args, 2, &na);
    nsvg__xformIdentity(xform);
    if (na >= 1)
        nsvg__xformSetScale(xform, args[0], na == 1 ? args[0] : args[1]);
    return len;
}

const float kPi = 3.1415927f;

int parseSkew(float* xform, const char* str, bool alongX)
{
    float args[1];
    int na = 0;
    const int len = parseTransformArgs(str, args, 1, &na);
    nsvg__xformIdentity(xform);
    if (na == 1) {
        const float t = tanf(args[0] / 180.0f * kPi);
        if (alongX)
            xform[2] = t;
        else
            xform[1] = t;
    }
    return len;
}

int parseRotate(float* xform, const char* str)
{
    float args[3];
    int na = 0;
    const int len = parseTransformArgs(str, args, 3, &na);
    nsvg__xformIdentity(xform);
    if (na != 1 && na != 3)
        return len;
    const float a = args[0] / 180.0f * kPi;
    float t[6];
    if (na == 3) {
        nsvg__xformSetTranslation(t, -args[1], -args[2]);
        nsvg__xformMultiply(xform, t);
    }
    const float cs = cosf(a), sn = sinf(a);
    t[0] = cs;
    t[1] = sn;
    t[2] = -sn;
    t[3] = cs;
    t[4] = 0;
    t[5] = 0;
    nsvg__xformMultiply(xform, t);
    if (na == 3) {
        nsvg__xformSetTranslation(t, args[1], args[2]);
        nsvg__xformMultiply(xform, t);
    }
    return len;
}

// ---- Style declarations ----------------------------------------------------

bool parseNameValue(NSVGparser* p, const char* start, const char* end)
{
    char name[512];
    char value[512];
    const char* str = start;
    while (str < end && *str != ':')
        ++str;
    const char* val = str;
    const char* nameEnd = str;
    while (nameEnd > start && nsvg__isspace(nameEnd[-1]))
        --nameEnd;
    int n = static_cast<int>(nameEnd - start);
    if (n > 511)
        n = 511;
    if (n)
        memcpy(name, start, size_t(n));
    name[n] = '\0';
    if (val < end)
        ++val; // the ':'
    while (val < end && nsvg__isspace(*val))
        ++val;
    const char* valEnd = end;
    while (valEnd > val && nsvg__isspace(valEnd[-1]))
        --valEnd;
    n = static_cast<int>(valEnd - val);
    if (n > 511)
        n = 511;
    if (n)
        memcpy(value, val, size_t(n));
    value[n] = '\0';
    return nsvg__parseAttr(p, name, value);
}

bool setRole(char** slot, const char* value)
{
    if (!value[0])
        return false;
    char* copy = duplicateString(value);
    if (!copy)
        return true;
    free(*slot);
    *slot = copy;
    return true;
}

void applyClass(NSVGparser* p, const char* value)
{
    // A rule whose declarations name a class again would otherwise recurse
    // without end; classes apply one level deep.
    if (p->classDepth > 0)
        return;
    ++p->classDepth;
    for (NSVGstyleClass* c = p->classes; c; c = c->next) {
        if (c->declarations && strcmp(c->selector + 1, value) == 0)
            nsvg__parseStyle(p, c->declarations);
    }
    --p->classDepth;
}

void addStyleClass(NSVGparser* p, const char* start, const char* end)
{
    NSVGstyleClass* c = static_cast<NSVGstyleClass*>(calloc(1, sizeof(NSVGstyleClass)));
    if (!c)
        return;
    const size_t n = size_t(end - start);
    c->selector = static_cast<char*>(malloc(n + 1));
    if (!c->selector) {
        free(c);
        return;
    }
    memcpy(c->selector, start, n);
    c->selector[n] = '\0';
    c->next = p->classes;
    p->classes = c;
}

// ---- The svg element and the final scaling ---------------------------------

void parseSVG(NSVGparser* p, const char** attr)
{
    for (int i = 0; attr[i]; i += 2) {
        if (nsvg__parseAttr(p, attr[i], attr[i + 1]))
            continue;
        if (strcmp(attr[i], "width") == 0) {
            p->image->width = nsvg__parseCoordinate(p, attr[i + 1], 0.0f, 0.0f);
        } else if (strcmp(attr[i], "height") == 0) {
            p->image->height = nsvg__parseCoordinate(p, attr[i + 1], 0.0f, 0.0f);
        } else if (strcmp(attr[i], "viewBox") == 0) {
            float* fields[4] = {&p->viewMinx, &p->viewMiny, &p->viewWidth, &p->viewHeight};
            const char* s = attr[i + 1];
            char buf[64];
            for (int k = 0; k < 4; ++k) {
                while (*s && (nsvg__isspace(*s) || *s == '%' || *s == ','))
                    ++s;
                if (!*s)
                    break;
                const char* next = nsvg__parseNumber(s, buf, 64);
                *fields[k] = static_cast<float>(nsvg__atof(buf));
                // A character no number starts with still has to be passed.
                s = next == s ? s + 1 : next;
            }
        } else if (strcmp(attr[i], "preserveAspectRatio") == 0) {
            const char* v = attr[i + 1];
            if (strstr(v, "none")) {
                p->alignType = NSVG_ALIGN_NONE;
            } else {
                if (strstr(v, "xMin"))
                    p->alignX = NSVG_ALIGN_MIN;
                else if (strstr(v, "xMid"))
                    p->alignX = NSVG_ALIGN_MID;
                else if (strstr(v, "xMax"))
                    p->alignX = NSVG_ALIGN_MAX;
                // The attribute writes the y part with a capital (xMidYMid).
                if (strstr(v, "YMin") || strstr(v, "yMin"))
                    p->alignY = NSVG_ALIGN_MIN;
                else if (strstr(v, "YMid") || strstr(v, "yMid"))
                    p->alignY = NSVG_ALIGN_MID;
                else if (strstr(v, "YMax") || strstr(v, "yMax"))
                    p->alignY = NSVG_ALIGN_MAX;
                p->alignType = strstr(v, "slice") ? NSVG_ALIGN_SLICE : NSVG_ALIGN_MEET;
            }
        }
    }
}

void imageBounds(NSVGparser* p, float* bounds)
{
    NSVGshape* shape = p->image->shapes;
    if (!shape) {
        bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0;
        return;
    }
    memcpy(bounds, shape->bounds, 4 * sizeof(float));
    for (shape = shape->next; shape; shape = shape->next) {
        bounds[0] = fminf(bounds[0], shape->bounds[0]);
        bounds[1] = fminf(bounds[1], shape->bounds[1]);
        bounds[2] = fmaxf(bounds[2], shape->bounds[2]);
        bounds[3] = fmaxf(bounds[3], shape->bounds[3]);
    }
}

float viewAlign(float content, float container, int type)
{
    if (type == NSVG_ALIGN_MIN)
        return 0;
    if (type == NSVG_ALIGN_MAX)
        return container - content;
    return (container - content) * 0.5f;
}

void scaleGradient(NSVGpaintGradient* grad, float tx, float ty, float sx, float sy)
{
    float t[6];
    nsvg__xformSetTranslation(t, tx, ty);
    nsvg__xformMultiply(grad->xform, t);
    nsvg__xformSetScale(t, sx, sy);
    nsvg__xformMultiply(grad->xform, t);
    float m[6];
    memcpy(m, grad->xform, sizeof(m));
    nsvg__xformInverse(grad->xform, m);
}

void scaleToViewbox(NSVGparser* p, const char* units)
{
    float bounds[4];
    imageBounds(p, bounds);
    NSVGimage* image = p->image;
    if (p->viewWidth == 0) {
        if (image->width > 0) {
            p->viewWidth = image->width;
        } else {
            p->viewMinx = bounds[0];
            p->viewWidth = bounds[2] - bounds[0];
        }
    }
    if (p->viewHeight == 0) {
        if (image->height > 0) {
            p->viewHeight = image->height;
        } else {
            p->viewMiny = bounds[1];
            p->viewHeight = bounds[3] - bounds[1];
        }
    }
    if (image->width == 0)
        image->width = p->viewWidth;
    if (image->height == 0)
        image->height = p->viewHeight;

    float tx = -p->viewMinx;
    float ty = -p->viewMiny;
    float sx = p->viewWidth > 0 ? image->width / p->viewWidth : 0;
    float sy = p->viewHeight > 0 ? image->height / p->viewHeight : 0;
    NSVGcoordinate unit;
    unit.value = 1.0f;
    unit.units = nsvg__parseCoordinateRaw(units).units;
    const float us = 1.0f / nsvg__convertToPixels(p, unit, 0.0f, 1.0f);

    if (p->alignType == NSVG_ALIGN_MEET || p->alignType == NSVG_ALIGN_SLICE) {
        const float s = p->alignType == NSVG_ALIGN_MEET ? fminf(sx, sy) : fmaxf(sx, sy);
        sx = sy = s;
        if (s != 0) {
            tx += viewAlign(p->viewWidth * s, image->width, p->alignX) / s;
            ty += viewAlign(p->viewHeight * s, image->height, p->alignY) / s;
        }
    }

    sx *= us;
    sy *= us;
    const float avgs = (sx + sy) / 2.0f;
    for (NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        shape->bounds[0] = (shape->bounds[0] + tx) * sx;
        shape->bounds[1] = (shape->bounds[1] + ty) * sy;
        shape->bounds[2] = (shape->bounds[2] + tx) * sx;
        shape->bounds[3] = (shape->bounds[3] + ty) * sy;
        for (NSVGpath* path = shape->paths; path; path = path->next) {
            path->bounds[0] = (path->bounds[0] + tx) * sx;
            path->bounds[1] = (path->bounds[1] + ty) * sy;
            path->bounds[2] = (path->bounds[2] + tx) * sx;
            path->bounds[3] = (path->bounds[3] + ty) * sy;
            for (int i = 0; i < path->npts; ++i) {
                float* pt = &path->pts[i * 2];
                pt[0] = (pt[0] + tx) * sx;
                pt[1] = (pt[1] + ty) * sy;
            }
        }
        if (shape->fill.type == NSVG_PAINT_LINEAR_GRADIENT || shape->fill.type == NSVG_PAINT_RADIAL_GRADIENT)
            scaleGradient(shape->fill.gradient, tx, ty, sx, sy);
        if (shape->stroke.type == NSVG_PAINT_LINEAR_GRADIENT || shape->stroke.type == NSVG_PAINT_RADIAL_GRADIENT)
            scaleGradient(shape->stroke.gradient, tx, ty, sx, sy);
        shape->strokeWidth *= avgs;
        shape->strokeDashOffset *= avgs;
        for (int i = 0; i < shape->strokeDashCount; ++i)
            shape->strokeDashArray[i] *= avgs;
    }
}

} // namespace

// ---- Characters and numbers ------------------------------------------------

bool nsvg__isspace(char c)
{
    return strchr(" \t\n\v\f\r", c) != nullptr && c != 0;
}

bool nsvg__isdigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* nsvg__parseNumber(const char* s, char* it, int size)
{
    const int last = size - 1;
    int i = 0;
    auto take = [&]() {
        if (i < last)
            it[i++] = *s;
        ++s;
    };
    if (*s == '-' || *s == '+')
        take();
    while (nsvg__isdigit(*s))
        take();
    if (*s == '.') {
        take();
        while (nsvg__isdigit(*s))
            take();
    }
    // "em" and "ex" after a number are units, not an exponent.
    if ((*s == 'e' || *s == 'E') && s[1] != 'm' && s[1] != 'x') {
        take();
        if (*s == '-' || *s == '+')
            take();
        while (nsvg__isdigit(*s))
            take();
    }
    it[i] = '\0';
    return s;
}

double nsvg__atof(const char* s)
{
    const char* cur = s;
    double res = 0.0, sign = 1.0;
    bool hasIntPart = false, hasFracPart = false;
    if (*cur == '+') {
        ++cur;
    } else if (*cur == '-') {
        sign = -1.0;
        ++cur;
    }
    while (nsvg__isdigit(*cur)) {
        res = res * 10.0 + (*cur - '0');
        hasIntPart = true;
        ++cur;
    }
    if (*cur == '.') {
        ++cur;
        double frac = 0.0;
        int count = 0;
        while (nsvg__isdigit(*cur)) {
            frac = frac * 10.0 + (*cur - '0');
            ++count;
            hasFracPart = true;
            ++cur;
        }
        if (count)
            res += frac / pow(10.0, count);
    }
    if (!hasIntPart && !hasFracPart)
        return 0.0;
    if (*cur == 'e' || *cur == 'E') {
        ++cur;
        char* end = nullptr;
        const long expPart = strtol(cur, &end, 10);
        if (end != cur)
            res *= pow(10.0, static_cast<double>(expPart));
    }
    return res * sign;
}

NSVGcoordinate nsvg__parseCoordinateRaw(const char* str)
{
    char buf[64];
    const char* u = nsvg__parseNumber(str, buf, 64);
    NSVGcoordinate coord;
    coord.value = static_cast<float>(nsvg__atof(buf));
    coord.units = NSVG_UNITS_USER;
    static const struct {
        char a, b;
        int units;
    } kUnits[] = {{'p', 'x', NSVG_UNITS_PX}, {'p', 't', NSVG_UNITS_PT}, {'p', 'c', NSVG_UNITS_PC},
                  {'m', 'm', NSVG_UNITS_MM}, {'c', 'm', NSVG_UNITS_CM}, {'i', 'n', NSVG_UNITS_IN},
                  {'e', 'm', NSVG_UNITS_EM}, {'e', 'x', NSVG_UNITS_EX}};
    if (u[0] == '%') {
        coord.units = NSVG_UNITS_PERCENT;
    } else if (u[0]) {
        for (const auto& k : kUnits) {
            if (u[0] == k.a && u[1] == k.b) {
                coord.units = k.units;
                break;
            }
        }
    }
    return coord;
}

float nsvg__convertToPixels(NSVGparser* p, NSVGcoordinate c, float orig, float length)
{
    const NSVGstyleState* attr = nsvg__getAttr(p);
    switch (c.units) {
    case NSVG_UNITS_USER:
    case NSVG_UNITS_PX:
        return c.value;
    case NSVG_UNITS_PT:
        return c.value / 72.0f * p->dpi;
    case NSVG_UNITS_PC:
        return c.value / 6.0f * p->dpi;
    case NSVG_UNITS_MM:
        return c.value / 25.4f * p->dpi;
    case NSVG_UNITS_CM:
        return c.value / 2.54f * p->dpi;
    case NSVG_UNITS_IN:
        return c.value * p->dpi;
    case NSVG_UNITS_EM:
        return c.value * attr->fontSize;
    case NSVG_UNITS_EX:
        return c.value * attr->fontSize * 0.52f;
    case NSVG_UNITS_PERCENT:
        return orig + c.value / 100.0f * length;
    default:
        return c.value;
    }
}

float nsvg__parseCoordinate(NSVGparser* p, const char* str, float orig, float length)
{
    return nsvg__convertToPixels(p, nsvg__parseCoordinateRaw(str), orig, length);
}

unsigned int nsvg__parseColor(const char* str)
{
    while (*str == ' ')
        ++str;
    if (*str == '#')
        return parseColorHex(str);
    if (strncmp(str, "rgb(", 4) == 0)
        return parseColorRGB(str);
    return parseColorName(str);
}

float nsvg__actualOrigX(NSVGparser* p)
{
    return p->viewMinx;
}

float nsvg__actualOrigY(NSVGparser* p)
{
    return p->viewMiny;
}

float nsvg__actualWidth(NSVGparser* p)
{
    return p->viewWidth;
}

float nsvg__actualHeight(NSVGparser* p)
{
    return p->viewHeight;
}

float nsvg__actualLength(NSVGparser* p)
{
    const float w = nsvg__actualWidth(p), h = nsvg__actualHeight(p);
    return sqrtf(w * w + h * h) / sqrtf(2.0f);
}

// ---- Matrices --------------------------------------------------------------

void nsvg__xformIdentity(float* t)
{
    t[0] = 1.0f;
    t[1] = 0.0f;
    t[2] = 0.0f;
    t[3] = 1.0f;
    t[4] = 0.0f;
    t[5] = 0.0f;
}

void nsvg__xformSetTranslation(float* t, float tx, float ty)
{
    nsvg__xformIdentity(t);
    t[4] = tx;
    t[5] = ty;
}

void nsvg__xformSetScale(float* t, float sx, float sy)
{
    nsvg__xformIdentity(t);
    t[0] = sx;
    t[3] = sy;
}

void nsvg__xformMultiply(float* t, const float* s)
{
    const float t0 = t[0] * s[0] + t[1] * s[2];
    const float t2 = t[2] * s[0] + t[3] * s[2];
    const float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = t0;
    t[2] = t2;
    t[4] = t4;
}

void nsvg__xformPremultiply(float* t, const float* s)
{
    float s2[6];
    memcpy(s2, s, sizeof(s2));
    nsvg__xformMultiply(s2, t);
    memcpy(t, s2, sizeof(s2));
}

void nsvg__xformPoint(float* dx, float* dy, float x, float y, const float* t)
{
    *dx = x * t[0] + y * t[2] + t[4];
    *dy = x * t[1] + y * t[3] + t[5];
}

void nsvg__xformVec(float* dx, float* dy, float x, float y, const float* t)
{
    *dx = x * t[0] + y * t[2];
    *dy = x * t[1] + y * t[3];
}

void nsvg__parseTransform(float* xform, const char* str)
{
    nsvg__xformIdentity(xform);
    while (*str) {
        float t[6];
        int len;
        if (strncmp(str, "matrix", 6) == 0)
            len = parseMatrix(t, str);
        else if (strncmp(str, "translate", 9) == 0)
            len = parseTranslate(t, str);
        else if (strncmp(str, "scale", 5) == 0)
            len = parseScale(t, str);
        else if (strncmp(str, "rotate", 6) == 0)
            len = parseRotate(t, str);
        else if (strncmp(str, "skewX", 5) == 0)
            len = parseSkew(t, str, true);
        else if (strncmp(str, "skewY", 5) == 0)
            len = parseSkew(t, str, false);
        else {
            ++str;
            continue;
        }
        if (len == 0) {
            ++str;
            continue;
        }
        str += len;
        nsvg__xformPremultiply(xform, t);
    }
}

// ---- Style state -----------------------------------------------------------

NSVGstyleState* nsvg__getAttr(NSVGparser* p)
{
    return &p->attr[p->attrHead];
}

void nsvg__pushAttr(NSVGparser* p)
{
    if (p->attrHead >= NSVG_MAX_ATTR - 1)
        return;
    NSVGstyleState* top = &p->attr[p->attrHead];
    NSVGstyleState* slot = &p->attr[p->attrHead + 1];
    freeRoles(slot);
    memcpy(slot, top, sizeof(NSVGstyleState));
    slot->colorRole = duplicateString(top->colorRole);
    slot->hoverColorRole = duplicateString(top->hoverColorRole);
    slot->pushColorRole = duplicateString(top->pushColorRole);
    slot->focusColorRole = duplicateString(top->focusColorRole);
    ++p->attrHead;
}

void nsvg__popAttr(NSVGparser* p)
{
    if (p->attrHead > 0)
        --p->attrHead;
}

bool nsvg__parseAttr(NSVGparser* p, const char* name, const char* value)
{
    NSVGstyleState* attr = nsvg__getAttr(p);
    if (strcmp(name, "style") == 0) {
        nsvg__parseStyle(p, value);
    } else if (strcmp(name, "display") == 0) {
        if (strcmp(value, "none") == 0)
            attr->visible = 0;
    } else if (strcmp(name, "fill") == 0) {
        if (strcmp(value, "none") == 0) {
            attr->hasFill = 0;
        } else if (strncmp(value, "url(", 4) == 0) {
            attr->hasFill = 2;
            parseUrl(attr->fillGradient, value);
        } else {
            attr->hasFill = 1;
            attr->fillColor = nsvg__parseColor(value);
        }
    } else if (strcmp(name, "opacity") == 0) {
        attr->opacity = parseOpacity(value);
    } else if (strcmp(name, "fill-opacity") == 0) {
        attr->fillOpacity = parseOpacity(value);
    } else if (strcmp(name, "stroke") == 0) {
        if (strcmp(value, "none") == 0) {
            attr->hasStroke = 0;
        } else if (strncmp(value, "url(", 4) == 0) {
            attr->hasStroke = 2;
            parseUrl(attr->strokeGradient, value);
        } else {
            attr->hasStroke = 1;
            attr->strokeColor = nsvg__parseColor(value);
        }
    } else if (strcmp(name, "stroke-width") == 0) {
        attr->strokeWidth = nsvg__parseCoordinate(p, value, 0.0f, nsvg__actualLength(p));
    } else if (strcmp(name, "stroke-dasharray") == 0) {
        attr->strokeDashCount = parseStrokeDashArray(p, value, attr->strokeDashArray);
    } else if (strcmp(name, "stroke-dashoffset") == 0) {
        attr->strokeDashOffset = nsvg__parseCoordinate(p, value, 0.0f, nsvg__actualLength(p));
    } else if (strcmp(name, "stroke-opacity") == 0) {
        attr->strokeOpacity = parseOpacity(value);
    } else if (strcmp(name, "stroke-linecap") == 0) {
        attr->strokeLineCap = static_cast<char>(parseLineCap(value));
    } else if (strcmp(name, "stroke-linejoin") == 0) {
        attr->strokeLineJoin = static_cast<char>(parseLineJoin(value));
    } else if (strcmp(name, "stroke-miterlimit") == 0) {
        attr->miterLimit = parseMiterLimit(value);
    } else if (strcmp(name, "fill-rule") == 0) {
        attr->fillRule = parseFillRule(value);
    } else if (strcmp(name, "font-size") == 0) {
        attr->fontSize = nsvg__parseCoordinate(p, value, 0.0f, nsvg__actualLength(p));
    } else if (strcmp(name, "transform") == 0) {
        float xform[6];
        nsvg__parseTransform(xform, value);
        nsvg__xformPremultiply(attr->xform, xform);
    } else if (strcmp(name, "stop-color") == 0) {
        attr->stopColor = nsvg__parseColor(value);
    } else if (strcmp(name, "stop-opacity") == 0) {
        attr->stopOpacity = parseOpacity(value);
    } else if (strcmp(name, "offset") == 0) {
        attr->stopOffset = nsvg__parseCoordinate(p, value, 0.0f, 1.0f);
    } else if (strcmp(name, "id") == 0) {
        copyId(attr->id, value);
    } else if (strcmp(name, "class") == 0) {
        applyClass(p, value);
    } else if (strcmp(name, SvgParameters::_color) == 0) {
        return setRole(&attr->colorRole, value);
    } else if (strcmp(name, SvgParameters::_hover_color) == 0) {
        return setRole(&attr->hoverColorRole, value);
    } else if (strcmp(name, SvgParameters::_push_color) == 0) {
        return setRole(&attr->pushColorRole, value);
    } else if (strcmp(name, SvgParameters::_focus_color) == 0) {
        return setRole(&attr->focusColorRole, value);
    } else {
        return false;
    }
    return true;
}

void nsvg__parseStyle(NSVGparser* p, const char* str)
{
    while (*str) {
        while (*str && nsvg__isspace(*str))
            ++str;
        const char* start = str;
        while (*str && *str != ';')
            ++str;
        const char* end = str;
        while (end > start && nsvg__isspace(end[-1]))
            --end;
        parseNameValue(p, start, end);
        if (*str)
            ++str;
    }
}

void nsvg__parseAttribs(NSVGparser* p, const char** attr)
{
    for (int i = 0; attr[i]; i += 2) {
        if (strcmp(attr[i], "style") == 0)
            nsvg__parseStyle(p, attr[i + 1]);
        else
            nsvg__parseAttr(p, attr[i], attr[i + 1]);
    }
}

// ---- Tokenizer and elements ------------------------------------------------

void nsvg__parseXML(char* input, NSVGparser* p)
{
    enum State { Content, Tag };
    State state = Content;
    char* s = input;
    char* mark = s;
    while (*s) {
        if (*s == '<' && state == Content) {
            *s++ = '\0';
            char* text = mark;
            while (*text && nsvg__isspace(*text))
                ++text;
            if (*text)
                nsvg__content(p, text);
            mark = s;
            state = Tag;
        } else if (*s == '>' && state == Tag) {
            *s++ = '\0';
            nsvg__parseElement(mark, p);
            mark = s;
            state = Content;
        } else {
            ++s;
        }
    }
}

void nsvg__parseElement(char* s, NSVGparser* p)
{
    const char* attr[NSVG_XML_MAX_ATTRIBS * 2 + 2];
    int nattr = 0;
    bool start = false, end = false;

    while (*s && nsvg__isspace(*s))
        ++s;
    if (*s == '/') {
        ++s;
        end = true;
    } else {
        start = true;
    }
    if (!*s || *s == '?' || *s == '!')
        return;

    const char* name = s;
    while (*s && !nsvg__isspace(*s))
        ++s;
    if (*s)
        *s++ = '\0';

    while (!end && *s && nattr < NSVG_XML_MAX_ATTRIBS * 2) {
        while (*s && nsvg__isspace(*s))
            ++s;
        if (!*s)
            break;
        if (*s == '/') {
            end = true;
            break;
        }
        const char* attrName = s;
        while (*s && !nsvg__isspace(*s) && *s != '=')
            ++s;
        if (*s)
            *s++ = '\0';
        while (*s && *s != '"' && *s != '\'')
            ++s;
        if (!*s)
            break;
        const char quote = *s++;
        const char* value = s;
        while (*s && *s != quote)
            ++s;
        if (*s)
            *s++ = '\0';
        attr[nattr++] = attrName;
        attr[nattr++] = value;
    }
    attr[nattr++] = nullptr;
    attr[nattr++] = nullptr;

    if (start)
        nsvg__startElement(p, name, attr);
    if (end)
        nsvg__endElement(p, name);
}

void nsvg__startElement(NSVGparser* p, const char* el, const char** attr)
{
    if (p->defsFlag) {
        if (strcmp(el, "linearGradient") == 0)
            nsvg__parseGradient(p, attr, NSVG_PAINT_LINEAR_GRADIENT);
        else if (strcmp(el, "radialGradient") == 0)
            nsvg__parseGradient(p, attr, NSVG_PAINT_RADIAL_GRADIENT);
        else if (strcmp(el, "stop") == 0)
            nsvg__parseGradientStop(p, attr);
        else if (strcmp(el, "style") == 0)
            p->styleFlag = 1;
        return;
    }

    if (strcmp(el, "g") == 0) {
        nsvg__pushAttr(p);
        nsvg__parseAttribs(p, attr);
        return;
    }
    static const struct {
        const char* name;
        void (*read)(NSVGparser*, const char**);
    } kShapes[] = {
        {"path", nsvg__parsePath},
        {"rect", nsvg__parseRect},
        {"circle", nsvg__parseCircle},
        {"ellipse", nsvg__parseEllipse},
        {"line", nsvg__parseLine},
        {"polyline", [](NSVGparser* q, const char** a) { nsvg__parsePoly(q, a, 0); }},
        {"polygon", [](NSVGparser* q, const char** a) { nsvg__parsePoly(q, a, 1); }},
    };
    for (const auto& shape : kShapes) {
        if (strcmp(el, shape.name) == 0) {
            nsvg__pushAttr(p);
            shape.read(p, attr);
            nsvg__popAttr(p);
            return;
        }
    }
    if (strcmp(el, "linearGradient") == 0)
        nsvg__parseGradient(p, attr, NSVG_PAINT_LINEAR_GRADIENT);
    else if (strcmp(el, "radialGradient") == 0)
        nsvg__parseGradient(p, attr, NSVG_PAINT_RADIAL_GRADIENT);
    else if (strcmp(el, "stop") == 0)
        nsvg__parseGradientStop(p, attr);
    else if (strcmp(el, "defs") == 0)
        p->defsFlag = 1;
    else if (strcmp(el, "svg") == 0)
        parseSVG(p, attr);
    else if (strcmp(el, "style") == 0)
        p->styleFlag = 1;
}

void nsvg__endElement(NSVGparser* p, const char* el)
{
    if (strcmp(el, "g") == 0) {
        if (!p->defsFlag)
            nsvg__popAttr(p);
    } else if (strcmp(el, "defs") == 0) {
        p->defsFlag = 0;
    } else if (strcmp(el, "style") == 0) {
        p->styleFlag = 0;
    }
}

void nsvg__content(NSVGparser* p, const char* s)
{
    if (!p->styleFlag)
        return;
    enum State { BetweenRules, InSelector, AfterSelector };
    State state = BetweenRules;
    const char* selector = nullptr;
    const char* declarations = nullptr;
    int pending = 0;
    for (const char* c = s; *c; ++c) {
        const bool delimiter = nsvg__isspace(*c) || *c == '{' || *c == ',';
        switch (state) {
        case BetweenRules:
            if (!delimiter) {
                selector = c;
                state = InSelector;
            }
            break;
        case InSelector:
            if (!delimiter)
                break;
            if (*selector == '.') {
                addStyleClass(p, selector, c);
                ++pending;
            }
            if (*c == ',') {
                state = BetweenRules;
            } else {
                state = AfterSelector;
                if (*c == '{')
                    declarations = c + 1;
            }
            break;
        case AfterSelector:
            if (*c == '{') {
                declarations = c + 1;
            } else if (*c == '}') {
                // One copy of the block serves every selector listed before
                // it, so a long selector list cannot multiply the text.
                NSVGstyleBlock* block = nullptr;
                if (declarations && pending > 0) {
                    const size_t n = size_t(c - declarations);
                    block = static_cast<NSVGstyleBlock*>(malloc(sizeof(NSVGstyleBlock) + n));
                    if (block) {
                        memcpy(block->text, declarations, n);
                        block->text[n] = '\0';
                        block->next = p->styleBlocks;
                        p->styleBlocks = block;
                    }
                }
                NSVGstyleClass* rule = p->classes;
                for (int i = 0; block && i < pending && rule; ++i, rule = rule->next)
                    rule->declarations = block->text;
                pending = 0;
                declarations = nullptr;
                state = BetweenRules;
            }
            break;
        }
    }
}

// ---- Entry points ----------------------------------------------------------

NSVGimage* nsvgParse(char* input, const char* units, float dpi)
{
    NSVGparser* p = createParser();
    if (!p)
        return nullptr;
    p->dpi = dpi;
    nsvg__parseXML(input, p);
    nsvg__createGradients(p);
    scaleToViewbox(p, units);
    NSVGimage* image = p->image;
    p->image = nullptr;
    deleteParser(p);
    return image;
}

NSVGimage* nsvgParseFromFile(const char* filename, const char* units, float dpi)
{
    FILE* fp = fopen(filename, "rb");
    if (!fp)
        return nullptr;
    char* data = nullptr;
    NSVGimage* image = nullptr;
    long size = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        size = ftell(fp);
    if (size >= 0 && fseek(fp, 0, SEEK_SET) == 0) {
        data = static_cast<char*>(malloc(size_t(size) + 1));
        if (data && fread(data, 1, size_t(size), fp) == size_t(size)) {
            data[size] = '\0';
            image = nsvgParse(data, units, dpi);
        }
    }
    fclose(fp);
    free(data);
    return image;
}

NSVGpath* nsvgDuplicatePath(NSVGpath* path)
{
    if (!path)
        return nullptr;
    NSVGpath* res = static_cast<NSVGpath*>(calloc(1, sizeof(NSVGpath)));
    if (!res)
        return nullptr;
    res->pts = static_cast<float*>(malloc(size_t(path->npts) * 2 * sizeof(float)));
    if (!res->pts) {
        free(res);
        return nullptr;
    }
    memcpy(res->pts, path->pts, size_t(path->npts) * 2 * sizeof(float));
    res->npts = path->npts;
    memcpy(res->bounds, path->bounds, sizeof(path->bounds));
    res->closed = path->closed;
    return res;
}

void nsvgDelete(NSVGimage* image)
{
    if (!image)
        return;
    for (NSVGshape* shape = image->shapes; shape;) {
        NSVGshape* next = shape->next;
        deletePaths(shape->paths);
        if (shape->fill.type == NSVG_PAINT_LINEAR_GRADIENT || shape->fill.type == NSVG_PAINT_RADIAL_GRADIENT)
            free(shape->fill.gradient);
        if (shape->stroke.type == NSVG_PAINT_LINEAR_GRADIENT || shape->stroke.type == NSVG_PAINT_RADIAL_GRADIENT)
            free(shape->stroke.gradient);
        free(shape->colorRole);
        free(shape->hoverColorRole);
        free(shape->pushColorRole);
        free(shape->focusColorRole);
        free(shape);
        shape = next;
    }
    free(image);
}

} // namespace nano___
