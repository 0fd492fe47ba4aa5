#include "common/svg_shapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace nano___ {

namespace {

// Control-point distance of a quarter-circle cubic, as a fraction of the radius.
const float NSVG_KAPPA90 = 0.5522847493f;
const float kPi = 3.1415927f;
const double NSVG_EPSILON = 1e-12;

float sqr(float x)
{
    return x * x;
}

void addPoint(NSVGparser* p, float x, float y)
{
    if (p->npts + 1 > p->cpts) {
        const int cap = p->cpts ? p->cpts * 2 : 8;
        float* pts = static_cast<float*>(realloc(p->pts, size_t(cap) * 2 * sizeof(float)));
        if (!pts)
            return;
        p->pts = pts;
        p->cpts = cap;
    }
    p->pts[p->npts * 2 + 0] = x;
    p->pts[p->npts * 2 + 1] = y;
    ++p->npts;
}

// ---- Path data -------------------------------------------------------------

bool isNumberStart(char c)
{
    return c == '-' || c == '+' || c == '.' || nsvg__isdigit(c);
}

const char* getNextPathItem(const char* s, char* it)
{
    it[0] = '\0';
    while (*s && (nsvg__isspace(*s) || *s == ','))
        ++s;
    if (!*s)
        return s;
    if (isNumberStart(*s))
        return nsvg__parseNumber(s, it, 64);
    it[0] = *s++;
    it[1] = '\0';
    return s;
}

// Arc flags may be written without separators: a lone 0 or 1 is an item.
const char* getNextPathItemWhenArcFlag(const char* s, char* it)
{
    it[0] = '\0';
    while (*s && (nsvg__isspace(*s) || *s == ','))
        ++s;
    if (*s == '0' || *s == '1') {
        it[0] = *s++;
        it[1] = '\0';
    }
    return s;
}

int getArgsPerElement(char cmd)
{
    switch (cmd) {
    case 'v':
    case 'V':
    case 'h':
    case 'H':
        return 1;
    case 'm':
    case 'M':
    case 'l':
    case 'L':
    case 't':
    case 'T':
        return 2;
    case 'q':
    case 'Q':
    case 's':
    case 'S':
        return 4;
    case 'c':
    case 'C':
        return 6;
    case 'a':
    case 'A':
        return 7;
    case 'z':
    case 'Z':
        return 0;
    }
    return -1;
}

struct Cursor {
    float cpx = 0, cpy = 0;   // current point
    float cpx2 = 0, cpy2 = 0; // last control point
};

void pathMoveTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    if (rel) {
        c.cpx += args[0];
        c.cpy += args[1];
    } else {
        c.cpx = args[0];
        c.cpy = args[1];
    }
    nsvg__moveTo(p, c.cpx, c.cpy);
}

void pathLineTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    if (rel) {
        c.cpx += args[0];
        c.cpy += args[1];
    } else {
        c.cpx = args[0];
        c.cpy = args[1];
    }
    nsvg__lineTo(p, c.cpx, c.cpy);
}

void pathHLineTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    c.cpx = rel ? c.cpx + args[0] : args[0];
    nsvg__lineTo(p, c.cpx, c.cpy);
}

void pathVLineTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    c.cpy = rel ? c.cpy + args[0] : args[0];
    nsvg__lineTo(p, c.cpx, c.cpy);
}

void pathCubicBezTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    const float ox = rel ? c.cpx : 0, oy = rel ? c.cpy : 0;
    const float cx1 = ox + args[0], cy1 = oy + args[1];
    const float cx2 = ox + args[2], cy2 = oy + args[3];
    const float x2 = ox + args[4], y2 = oy + args[5];
    nsvg__cubicBezTo(p, cx1, cy1, cx2, cy2, x2, y2);
    c.cpx2 = cx2;
    c.cpy2 = cy2;
    c.cpx = x2;
    c.cpy = y2;
}

void pathCubicBezShortTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    const float ox = rel ? c.cpx : 0, oy = rel ? c.cpy : 0;
    const float cx2 = ox + args[0], cy2 = oy + args[1];
    const float x2 = ox + args[2], y2 = oy + args[3];
    const float cx1 = 2 * c.cpx - c.cpx2, cy1 = 2 * c.cpy - c.cpy2;
    nsvg__cubicBezTo(p, cx1, cy1, cx2, cy2, x2, y2);
    c.cpx2 = cx2;
    c.cpy2 = cy2;
    c.cpx = x2;
    c.cpy = y2;
}

void quadAsCubic(NSVGparser* p, Cursor& c, float cx, float cy, float x2, float y2)
{
    const float x1 = c.cpx, y1 = c.cpy;
    const float cx1 = x1 + 2.0f / 3.0f * (cx - x1), cy1 = y1 + 2.0f / 3.0f * (cy - y1);
    const float cx2 = x2 + 2.0f / 3.0f * (cx - x2), cy2 = y2 + 2.0f / 3.0f * (cy - y2);
    nsvg__cubicBezTo(p, cx1, cy1, cx2, cy2, x2, y2);
    c.cpx2 = cx;
    c.cpy2 = cy;
    c.cpx = x2;
    c.cpy = y2;
}

void pathQuadBezTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    const float ox = rel ? c.cpx : 0, oy = rel ? c.cpy : 0;
    quadAsCubic(p, c, ox + args[0], oy + args[1], ox + args[2], oy + args[3]);
}

void pathQuadBezShortTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    const float ox = rel ? c.cpx : 0, oy = rel ? c.cpy : 0;
    quadAsCubic(p, c, 2 * c.cpx - c.cpx2, 2 * c.cpy - c.cpy2, ox + args[0], oy + args[1]);
}

float vecmag(float x, float y)
{
    return sqrtf(x * x + y * y);
}

float vecang(float ux, float uy, float vx, float vy)
{
    float r = (ux * vx + uy * vy) / (vecmag(ux, uy) * vecmag(vx, vy));
    if (r < -1.0f)
        r = -1.0f;
    if (r > 1.0f)
        r = 1.0f;
    return ((ux * vy < uy * vx) ? -1.0f : 1.0f) * acosf(r);
}

// Endpoint-to-centre conversion of the SVG 1.1 implementation notes, then
// at most quarter-turn cubic pieces.
void pathArcTo(NSVGparser* p, Cursor& c, const float* args, bool rel)
{
    float rx = fabsf(args[0]);
    float ry = fabsf(args[1]);
    const float rotx = args[2] / 180.0f * kPi;
    const int fa = fabsf(args[3]) > 1e-6f ? 1 : 0;
    const int fs = fabsf(args[4]) > 1e-6f ? 1 : 0;
    const float x1 = c.cpx, y1 = c.cpy;
    const float x2 = rel ? c.cpx + args[5] : args[5];
    const float y2 = rel ? c.cpy + args[6] : args[6];

    float dx = x1 - x2, dy = y1 - y2;
    float d = sqrtf(dx * dx + dy * dy);
    if (d < 1e-6f || rx < 1e-6f || ry < 1e-6f) {
        nsvg__lineTo(p, x2, y2);
        c.cpx = x2;
        c.cpy = y2;
        return;
    }

    const float sinrx = sinf(rotx), cosrx = cosf(rotx);
    const float x1p = cosrx * dx / 2.0f + sinrx * dy / 2.0f;
    const float y1p = -sinrx * dx / 2.0f + cosrx * dy / 2.0f;
    d = sqr(x1p) / sqr(rx) + sqr(y1p) / sqr(ry);
    if (d > 1) {
        d = sqrtf(d);
        rx *= d;
        ry *= d;
    }
    float s = 0.0f;
    float sa = sqr(rx) * sqr(ry) - sqr(rx) * sqr(y1p) - sqr(ry) * sqr(x1p);
    const float sb = sqr(rx) * sqr(y1p) + sqr(ry) * sqr(x1p);
    if (sa < 0.0f)
        sa = 0.0f;
    if (sb > 0.0f)
        s = sqrtf(sa / sb);
    if (fa == fs)
        s = -s;
    const float cxp = s * rx * y1p / ry;
    const float cyp = s * -ry * x1p / rx;
    const float cx = (x1 + x2) / 2.0f + cosrx * cxp - sinrx * cyp;
    const float cy = (y1 + y2) / 2.0f + sinrx * cxp + cosrx * cyp;

    const float ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const float a1 = vecang(1.0f, 0.0f, ux, uy);
    float da = vecang(ux, uy, vx, vy);
    if (fs == 0 && da > 0)
        da -= 2 * kPi;
    else if (fs == 1 && da < 0)
        da += 2 * kPi;
    if (!std::isfinite(da) || !std::isfinite(a1)) {
        nsvg__lineTo(p, x2, y2);
        c.cpx = x2;
        c.cpy = y2;
        return;
    }

    const float t[6] = {cosrx, sinrx, -sinrx, cosrx, cx, cy};
    const int ndivs = static_cast<int>(fabsf(da) / (kPi * 0.5f) + 1.0f);
    float hda = (da / static_cast<float>(ndivs)) / 2.0f;
    if (hda < 1e-3f && hda > -1e-3f)
        hda *= 0.5f;
    else
        hda = (1.0f - cosf(hda)) / sinf(hda);
    float kappa = fabsf(4.0f / 3.0f * hda);
    if (da < 0.0f)
        kappa = -kappa;

    float px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int i = 0; i <= ndivs; ++i) {
        const float a = a1 + da * (static_cast<float>(i) / static_cast<float>(ndivs));
        const float ex = cosf(a), ey = sinf(a);
        float x, y, tanx, tany;
        nsvg__xformPoint(&x, &y, ex * rx, ey * ry, t);
        nsvg__xformVec(&tanx, &tany, -ey * rx * kappa, ex * ry * kappa, t);
        if (i > 0)
            nsvg__cubicBezTo(p, px + ptanx, py + ptany, x - tanx, y - tany, x, y);
        px = x;
        py = y;
        ptanx = tanx;
        ptany = tany;
    }
    c.cpx = x2;
    c.cpy = y2;
}

void runCommand(NSVGparser* p, Cursor& c, char cmd, const float* args, int nargs)
{
    const bool rel = cmd >= 'a' && cmd <= 'z';
    switch (cmd) {
    case 'm':
    case 'M':
        pathMoveTo(p, c, args, rel);
        c.cpx2 = c.cpx;
        c.cpy2 = c.cpy;
        break;
    case 'l':
    case 'L':
        pathLineTo(p, c, args, rel);
        c.cpx2 = c.cpx;
        c.cpy2 = c.cpy;
        break;
    case 'h':
    case 'H':
        pathHLineTo(p, c, args, rel);
        c.cpx2 = c.cpx;
        c.cpy2 = c.cpy;
        break;
    case 'v':
    case 'V':
        pathVLineTo(p, c, args, rel);
        c.cpx2 = c.cpx;
        c.cpy2 = c.cpy;
        break;
    case 'c':
    case 'C':
        pathCubicBezTo(p, c, args, rel);
        break;
    case 's':
    case 'S':
        pathCubicBezShortTo(p, c, args, rel);
        break;
    case 'q':
    case 'Q':
        pathQuadBezTo(p, c, args, rel);
        break;
    case 't':
    case 'T':
        pathQuadBezShortTo(p, c, args, rel);
        break;
    case 'a':
    case 'A':
        pathArcTo(p, c, args, rel);
        c.cpx2 = c.cpx;
        c.cpy2 = c.cpy;
        break;
    default:
        if (nargs >= 2) {
            c.cpx = args[nargs - 2];
            c.cpy = args[nargs - 1];
            c.cpx2 = c.cpx;
            c.cpy2 = c.cpy;
        }
        break;
    }
}

void readPathData(NSVGparser* p, const char* s)
{
    char cmd = '\0';
    float args[10];
    int nargs = 0;
    int rargs = 0;
    bool initPoint = false;
    char closedFlag = 0;
    char item[64];
    Cursor c;

    nsvg__resetPath(p);
    while (*s) {
        item[0] = '\0';
        if ((cmd == 'A' || cmd == 'a') && (nargs == 3 || nargs == 4))
            s = getNextPathItemWhenArcFlag(s, item);
        if (!*item)
            s = getNextPathItem(s, item);
        if (!*item)
            break;
        if (isNumberStart(item[0])) {
            if (cmd == '\0')
                continue;
            if (nargs < 10)
                args[nargs++] = static_cast<float>(nsvg__atof(item));
            if (nargs >= rargs) {
                runCommand(p, c, cmd, args, nargs);
                if (cmd == 'm' || cmd == 'M') {
                    // Further pairs after a move draw lines.
                    cmd = cmd == 'm' ? 'l' : 'L';
                    rargs = getArgsPerElement(cmd);
                    initPoint = true;
                }
                nargs = 0;
            }
            continue;
        }
        cmd = item[0];
        if (cmd == 'M' || cmd == 'm') {
            if (p->npts > 0)
                nsvg__addPath(p, closedFlag);
            nsvg__resetPath(p);
            closedFlag = 0;
            nargs = 0;
        } else if (!initPoint) {
            cmd = '\0';
        }
        if (cmd == 'Z' || cmd == 'z') {
            closedFlag = 1;
            if (p->npts > 0) {
                c.cpx = p->pts[0];
                c.cpy = p->pts[1];
                c.cpx2 = c.cpx;
                c.cpy2 = c.cpy;
                nsvg__addPath(p, closedFlag);
            }
            nsvg__resetPath(p);
            nsvg__moveTo(p, c.cpx, c.cpy);
            closedFlag = 0;
            nargs = 0;
        }
        rargs = getArgsPerElement(cmd);
        if (rargs == -1) {
            cmd = '\0';
            rargs = 0;
        }
    }
    if (p->npts)
        nsvg__addPath(p, closedFlag);
}

// ---- Shapes ----------------------------------------------------------------

float averageScale(const float* t)
{
    const float sx = sqrtf(t[0] * t[0] + t[1] * t[1]);
    const float sy = sqrtf(t[2] * t[2] + t[3] * t[3]);
    return (sx + sy) * 0.5f;
}

char* copyRole(const char* role)
{
    if (!role || !role[0])
        return nullptr;
    const size_t n = strlen(role) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy)
        memcpy(copy, role, n);
    return copy;
}

void unionBounds(float* bounds, const float* other)
{
    bounds[0] = fminf(bounds[0], other[0]);
    bounds[1] = fminf(bounds[1], other[1]);
    bounds[2] = fmaxf(bounds[2], other[2]);
    bounds[3] = fmaxf(bounds[3], other[3]);
}

double evalBezier(double t, double p0, double p1, double p2, double p3)
{
    const double it = 1.0 - t;
    return it * it * it * p0 + 3.0 * it * it * t * p1 + 3.0 * it * t * t * p2 + t * t * t * p3;
}

bool ptInBounds(const float* pt, const float* bounds)
{
    return pt[0] >= bounds[0] && pt[0] <= bounds[2] && pt[1] >= bounds[1] && pt[1] <= bounds[3];
}

NSVGgradientDef* findGradientDef(NSVGparser* p, const char* id)
{
    if (!id || !*id)
        return nullptr;
    for (NSVGgradientDef* grad = p->gradients; grad; grad = grad->next) {
        if (strcmp(grad->id, id) == 0)
            return grad;
    }
    return nullptr;
}

void resolvePaint(NSVGparser* p, NSVGshape* shape, NSVGpaint* paint, const char* gradientId)
{
    if (paint->type != NSVG_PAINT_UNDEF)
        return;
    if (gradientId[0]) {
        float inv[6], localBounds[4];
        nsvg__xformInverse(inv, shape->xform);
        nsvg__getLocalBounds(localBounds, shape, inv);
        paint->gradient = nsvg__createGradient(p, gradientId, localBounds, shape->xform, &paint->type);
    }
    if (paint->type == NSVG_PAINT_UNDEF)
        paint->type = NSVG_PAINT_NONE;
}

} // namespace

void nsvg__resetPath(NSVGparser* p)
{
    p->npts = 0;
}

void nsvg__moveTo(NSVGparser* p, float x, float y)
{
    if (p->npts > 0) {
        p->pts[(p->npts - 1) * 2 + 0] = x;
        p->pts[(p->npts - 1) * 2 + 1] = y;
    } else {
        addPoint(p, x, y);
    }
}

void nsvg__lineTo(NSVGparser* p, float x, float y)
{
    if (p->npts <= 0)
        return;
    const float px = p->pts[(p->npts - 1) * 2 + 0];
    const float py = p->pts[(p->npts - 1) * 2 + 1];
    const float dx = x - px, dy = y - py;
    addPoint(p, px + dx / 3.0f, py + dy / 3.0f);
    addPoint(p, x - dx / 3.0f, y - dy / 3.0f);
    addPoint(p, x, y);
}

void nsvg__cubicBezTo(NSVGparser* p, float cpx1, float cpy1, float cpx2, float cpy2, float x, float y)
{
    if (p->npts <= 0)
        return;
    addPoint(p, cpx1, cpy1);
    addPoint(p, cpx2, cpy2);
    addPoint(p, x, y);
}

void nsvg__addPath(NSVGparser* p, char closed)
{
    if (p->npts < 4)
        return;
    if (closed)
        nsvg__lineTo(p, p->pts[0], p->pts[1]);
    if (p->npts % 3 != 1)
        return;

    const NSVGstyleState* attr = nsvg__getAttr(p);
    NSVGpath* path = static_cast<NSVGpath*>(calloc(1, sizeof(NSVGpath)));
    if (!path)
        return;
    path->pts = static_cast<float*>(malloc(size_t(p->npts) * 2 * sizeof(float)));
    if (!path->pts) {
        free(path);
        return;
    }
    path->closed = closed;
    path->npts = p->npts;
    for (int i = 0; i < p->npts; ++i)
        nsvg__xformPoint(&path->pts[i * 2], &path->pts[i * 2 + 1], p->pts[i * 2], p->pts[i * 2 + 1], attr->xform);
    for (int i = 0; i < path->npts - 1; i += 3) {
        float bounds[4];
        nsvg__curveBounds(bounds, &path->pts[i * 2]);
        if (i == 0)
            memcpy(path->bounds, bounds, sizeof(bounds));
        else
            unionBounds(path->bounds, bounds);
    }
    path->next = p->plist;
    p->plist = path;
}

void nsvg__addShape(NSVGparser* p)
{
    if (!p->plist)
        return;
    const NSVGstyleState* attr = nsvg__getAttr(p);
    NSVGshape* shape = static_cast<NSVGshape*>(calloc(1, sizeof(NSVGshape)));
    if (!shape)
        return;
    memcpy(shape->id, attr->id, sizeof(shape->id));
    memcpy(shape->fillGradient, attr->fillGradient, sizeof(shape->fillGradient));
    memcpy(shape->strokeGradient, attr->strokeGradient, sizeof(shape->strokeGradient));
    memcpy(shape->xform, attr->xform, sizeof(shape->xform));
    const float scale = averageScale(attr->xform);
    shape->strokeWidth = attr->strokeWidth * scale;
    shape->strokeDashOffset = attr->strokeDashOffset * scale;
    shape->strokeDashCount = static_cast<signed char>(attr->strokeDashCount);
    for (int i = 0; i < attr->strokeDashCount; ++i)
        shape->strokeDashArray[i] = attr->strokeDashArray[i] * scale;
    shape->strokeLineJoin = attr->strokeLineJoin;
    shape->strokeLineCap = attr->strokeLineCap;
    shape->miterLimit = attr->miterLimit;
    shape->fillRule = attr->fillRule;
    shape->opacity = attr->opacity;

    shape->paths = p->plist;
    p->plist = nullptr;
    memcpy(shape->bounds, shape->paths->bounds, sizeof(shape->bounds));
    for (NSVGpath* path = shape->paths->next; path; path = path->next)
        unionBounds(shape->bounds, path->bounds);

    if (attr->hasFill == 1) {
        shape->fill.type = NSVG_PAINT_COLOR;
        shape->fill.color = attr->fillColor | (unsigned int)(attr->fillOpacity * 255) << 24;
    } else {
        shape->fill.type = attr->hasFill == 2 ? NSVG_PAINT_UNDEF : NSVG_PAINT_NONE;
    }
    if (attr->hasStroke == 1) {
        shape->stroke.type = NSVG_PAINT_COLOR;
        shape->stroke.color = attr->strokeColor | (unsigned int)(attr->strokeOpacity * 255) << 24;
    } else {
        shape->stroke.type = attr->hasStroke == 2 ? NSVG_PAINT_UNDEF : NSVG_PAINT_NONE;
    }
    shape->flags = attr->visible ? NSVG_FLAGS_VISIBLE : 0;
    shape->colorRole = copyRole(attr->colorRole);
    shape->hoverColorRole = copyRole(attr->hoverColorRole);
    shape->pushColorRole = copyRole(attr->pushColorRole);
    shape->focusColorRole = copyRole(attr->focusColorRole);

    if (!p->image->shapes)
        p->image->shapes = shape;
    else
        p->shapesTail->next = shape;
    p->shapesTail = shape;
}

void nsvg__parsePath(NSVGparser* p, const char** attr)
{
    const char* d = nullptr;
    for (int i = 0; attr[i]; i += 2) {
        if (strcmp(attr[i], "d") == 0) {
            d = attr[i + 1];
        } else {
            const char* one[4] = {attr[i], attr[i + 1], nullptr, nullptr};
            nsvg__parseAttribs(p, one);
        }
    }
    if (d)
        readPathData(p, d);
    nsvg__addShape(p);
}

void nsvg__parseRect(NSVGparser* p, const char** attr)
{
    float x = 0, y = 0, w = 0, h = 0, rx = -1, ry = -1;
    for (int i = 0; attr[i]; i += 2) {
        if (nsvg__parseAttr(p, attr[i], attr[i + 1]))
            continue;
        const char* v = attr[i + 1];
        if (strcmp(attr[i], "x") == 0)
            x = nsvg__parseCoordinate(p, v, nsvg__actualOrigX(p), nsvg__actualWidth(p));
        else if (strcmp(attr[i], "y") == 0)
            y = nsvg__parseCoordinate(p, v, nsvg__actualOrigY(p), nsvg__actualHeight(p));
        else if (strcmp(attr[i], "width") == 0)
            w = nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualWidth(p));
        else if (strcmp(attr[i], "height") == 0)
            h = nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualHeight(p));
        else if (strcmp(attr[i], "rx") == 0)
            rx = fabsf(nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualWidth(p)));
        else if (strcmp(attr[i], "ry") == 0)
            ry = fabsf(nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualHeight(p)));
    }
    if (rx < 0.0f && ry > 0.0f)
        rx = ry;
    if (ry < 0.0f && rx > 0.0f)
        ry = rx;
    if (rx < 0.0f)
        rx = 0.0f;
    if (ry < 0.0f)
        ry = 0.0f;
    if (rx > w / 2.0f)
        rx = w / 2.0f;
    if (ry > h / 2.0f)
        ry = h / 2.0f;
    if (w == 0.0f || h == 0.0f)
        return;

    nsvg__resetPath(p);
    if (rx < 0.00001f || ry < 0.0001f) {
        nsvg__moveTo(p, x, y);
        nsvg__lineTo(p, x + w, y);
        nsvg__lineTo(p, x + w, y + h);
        nsvg__lineTo(p, x, y + h);
    } else {
        const float k = 1 - NSVG_KAPPA90;
        nsvg__moveTo(p, x + rx, y);
        nsvg__lineTo(p, x + w - rx, y);
        nsvg__cubicBezTo(p, x + w - rx * k, y, x + w, y + ry * k, x + w, y + ry);
        nsvg__lineTo(p, x + w, y + h - ry);
        nsvg__cubicBezTo(p, x + w, y + h - ry * k, x + w - rx * k, y + h, x + w - rx, y + h);
        nsvg__lineTo(p, x + rx, y + h);
        nsvg__cubicBezTo(p, x + rx * k, y + h, x, y + h - ry * k, x, y + h - ry);
        nsvg__lineTo(p, x, y + ry);
        nsvg__cubicBezTo(p, x, y + ry * k, x + rx * k, y, x + rx, y);
    }
    nsvg__addPath(p, 1);
    nsvg__addShape(p);
}

namespace {

void addEllipse(NSVGparser* p, float cx, float cy, float rx, float ry)
{
    const float kx = rx * NSVG_KAPPA90, ky = ry * NSVG_KAPPA90;
    nsvg__resetPath(p);
    nsvg__moveTo(p, cx + rx, cy);
    nsvg__cubicBezTo(p, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    nsvg__cubicBezTo(p, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    nsvg__cubicBezTo(p, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    nsvg__cubicBezTo(p, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    nsvg__addPath(p, 1);
    nsvg__addShape(p);
}

} // namespace

void nsvg__parseCircle(NSVGparser* p, const char** attr)
{
    float cx = 0, cy = 0, r = 0;
    for (int i = 0; attr[i]; i += 2) {
        if (nsvg__parseAttr(p, attr[i], attr[i + 1]))
            continue;
        const char* v = attr[i + 1];
        if (strcmp(attr[i], "cx") == 0)
            cx = nsvg__parseCoordinate(p, v, nsvg__actualOrigX(p), nsvg__actualWidth(p));
        else if (strcmp(attr[i], "cy") == 0)
            cy = nsvg__parseCoordinate(p, v, nsvg__actualOrigY(p), nsvg__actualHeight(p));
        else if (strcmp(attr[i], "r") == 0)
            r = fabsf(nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualLength(p)));
    }
    if (r > 0.0f)
        addEllipse(p, cx, cy, r, r);
}

void nsvg__parseEllipse(NSVGparser* p, const char** attr)
{
    float cx = 0, cy = 0, rx = 0, ry = 0;
    for (int i = 0; attr[i]; i += 2) {
        if (nsvg__parseAttr(p, attr[i], attr[i + 1]))
            continue;
        const char* v = attr[i + 1];
        if (strcmp(attr[i], "cx") == 0)
            cx = nsvg__parseCoordinate(p, v, nsvg__actualOrigX(p), nsvg__actualWidth(p));
        else if (strcmp(attr[i], "cy") == 0)
            cy = nsvg__parseCoordinate(p, v, nsvg__actualOrigY(p), nsvg__actualHeight(p));
        else if (strcmp(attr[i], "rx") == 0)
            rx = fabsf(nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualWidth(p)));
        else if (strcmp(attr[i], "ry") == 0)
            ry = fabsf(nsvg__parseCoordinate(p, v, 0.0f, nsvg__actualHeight(p)));
    }
    if (rx > 0.0f && ry > 0.0f)
        addEllipse(p, cx, cy, rx, ry);
}

void nsvg__parseLine(NSVGparser* p, const char** attr)
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 0; attr[i]; i += 2) {
        if (nsvg__parseAttr(p, attr[i], attr[i + 1]))
            continue;
        const char* v = attr[i + 1];
        if (strcmp(attr[i], "x1") == 0)
            x1 = nsvg__parseCoordinate(p, v, nsvg__actualOrigX(p), nsvg__actualWidth(p));
        else if (strcmp(attr[i], "y1") == 0)
            y1 = nsvg__parseCoordinate(p, v, nsvg__actualOrigY(p), nsvg__actualHeight(p));
        else if (strcmp(attr[i], "x2") == 0)
            x2 = nsvg__parseCoordinate(p, v, nsvg__actualOrigX(p), nsvg__actualWidth(p));
        else if (strcmp(attr[i], "y2") == 0)
            y2 = nsvg__parseCoordinate(p, v, nsvg__actualOrigY(p), nsvg__actualHeight(p));
    }
    nsvg__resetPath(p);
    nsvg__moveTo(p, x1, y1);
    nsvg__lineTo(p, x2, y2);
    nsvg__addPath(p, 0);
    nsvg__addShape(p);
}

void nsvg__parsePoly(NSVGparser* p, const char** attr, int closed)
{
    nsvg__resetPath(p);
    int npts = 0;
    for (int i = 0; attr[i]; i += 2) {
        if (nsvg__parseAttr(p, attr[i], attr[i + 1]) || strcmp(attr[i], "points") != 0)
            continue;
        const char* s = attr[i + 1];
        float args[2];
        int nargs = 0;
        char item[64];
        while (*s) {
            s = getNextPathItem(s, item);
            args[nargs++] = static_cast<float>(nsvg__atof(item));
            if (nargs >= 2) {
                if (npts == 0)
                    nsvg__moveTo(p, args[0], args[1]);
                else
                    nsvg__lineTo(p, args[0], args[1]);
                nargs = 0;
                ++npts;
            }
        }
    }
    nsvg__addPath(p, static_cast<char>(closed));
    nsvg__addShape(p);
}

// ---- Gradients -------------------------------------------------------------

void nsvg__parseGradient(NSVGparser* p, const char** attr, signed char type)
{
    NSVGgradientDef* grad = static_cast<NSVGgradientDef*>(calloc(1, sizeof(NSVGgradientDef)));
    if (!grad)
        return;
    grad->units = NSVG_OBJECT_SPACE;
    grad->type = type;
    NSVGcoordinate* c = grad->coords;
    if (type == NSVG_PAINT_LINEAR_GRADIENT) {
        c[0] = {0.0f, NSVG_UNITS_PERCENT};
        c[1] = {0.0f, NSVG_UNITS_PERCENT};
        c[2] = {100.0f, NSVG_UNITS_PERCENT};
        c[3] = {0.0f, NSVG_UNITS_PERCENT};
    } else {
        c[0] = {50.0f, NSVG_UNITS_PERCENT};
        c[1] = {50.0f, NSVG_UNITS_PERCENT};
        c[2] = {50.0f, NSVG_UNITS_PERCENT};
        c[3] = {0.0f, NSVG_UNITS_USER};
        c[4] = {0.0f, NSVG_UNITS_USER};
    }
    nsvg__xformIdentity(grad->xform);

    // Each geometric attribute belongs to one kind of gradient only.
    static const char* const kLinear[] = {"x1", "y1", "x2", "y2"};
    static const char* const kRadial[] = {"cx", "cy", "r", "fx", "fy"};
    for (int i = 0; attr[i]; i += 2) {
        const char* name = attr[i];
        const char* v = attr[i + 1];
        if (strcmp(name, "id") == 0) {
            strncpy(grad->id, v, 63);
            grad->id[63] = '\0';
            continue;
        }
        if (nsvg__parseAttr(p, name, v))
            continue;
        if (strcmp(name, "gradientUnits") == 0) {
            grad->units = strcmp(v, "objectBoundingBox") == 0 ? NSVG_OBJECT_SPACE : NSVG_USER_SPACE;
        } else if (strcmp(name, "gradientTransform") == 0) {
            nsvg__parseTransform(grad->xform, v);
        } else if (strcmp(name, "spreadMethod") == 0) {
            if (strcmp(v, "pad") == 0)
                grad->spread = NSVG_SPREAD_PAD;
            else if (strcmp(v, "reflect") == 0)
                grad->spread = NSVG_SPREAD_REFLECT;
            else if (strcmp(v, "repeat") == 0)
                grad->spread = NSVG_SPREAD_REPEAT;
        } else if (strcmp(name, "xlink:href") == 0) {
            if (v[0]) {
                strncpy(grad->ref, v + 1, 62);
                grad->ref[62] = '\0';
            }
        } else if (type == NSVG_PAINT_LINEAR_GRADIENT) {
            for (int k = 0; k < 4; ++k) {
                if (strcmp(name, kLinear[k]) == 0)
                    c[k] = nsvg__parseCoordinateRaw(v);
            }
        } else {
            for (int k = 0; k < 5; ++k) {
                if (strcmp(name, kRadial[k]) == 0)
                    c[k] = nsvg__parseCoordinateRaw(v);
            }
        }
    }
    grad->next = p->gradients;
    p->gradients = grad;
}

void nsvg__parseGradientStop(NSVGparser* p, const char** attr)
{
    NSVGstyleState* cur = nsvg__getAttr(p);
    cur->stopOffset = 0;
    cur->stopColor = 0;
    cur->stopOpacity = 1.0f;
    for (int i = 0; attr[i]; i += 2)
        nsvg__parseAttr(p, attr[i], attr[i + 1]);

    NSVGgradientDef* grad = p->gradients;
    if (!grad)
        return;
    NSVGstop* stops = static_cast<NSVGstop*>(realloc(grad->stops, sizeof(NSVGstop) * size_t(grad->nstops + 1)));
    if (!stops)
        return;
    grad->stops = stops;
    ++grad->nstops;
    int idx = grad->nstops - 1;
    for (int i = 0; i < grad->nstops - 1; ++i) {
        if (cur->stopOffset < stops[i].offset) {
            idx = i;
            break;
        }
    }
    for (int i = grad->nstops - 1; i > idx; --i)
        stops[i] = stops[i - 1];
    stops[idx].color = cur->stopColor | (unsigned int)(cur->stopOpacity * 255) << 24;
    stops[idx].offset = cur->stopOffset;
}

NSVGpaintGradient* nsvg__createGradient(NSVGparser* p, const char* id, const float* localBounds, const float* xform,
                                        signed char* paintType)
{
    NSVGgradientDef* data = findGradientDef(p, id);
    if (!data)
        return nullptr;

    const NSVGstop* stops = nullptr;
    int nstops = 0;
    NSVGgradientDef* ref = data;
    for (int refIter = 0; ref; ++refIter) {
        if (ref->nstops > 0) {
            stops = ref->stops;
            nstops = ref->nstops;
            break;
        }
        NSVGgradientDef* next = findGradientDef(p, ref->ref);
        if (next == ref || refIter >= 32)
            break;
        ref = next;
    }
    if (!stops)
        return nullptr;

    NSVGpaintGradient* grad = static_cast<NSVGpaintGradient*>(
        malloc(sizeof(NSVGpaintGradient) + sizeof(NSVGstop) * size_t(nstops - 1)));
    if (!grad)
        return nullptr;

    float ox, oy, sw, sh;
    if (data->units == NSVG_OBJECT_SPACE) {
        ox = localBounds[0];
        oy = localBounds[1];
        sw = localBounds[2] - localBounds[0];
        sh = localBounds[3] - localBounds[1];
    } else {
        ox = nsvg__actualOrigX(p);
        oy = nsvg__actualOrigY(p);
        sw = nsvg__actualWidth(p);
        sh = nsvg__actualHeight(p);
    }
    const float sl = sqrtf(sw * sw + sh * sh) / sqrtf(2.0f);
    const NSVGcoordinate* c = data->coords;
    if (data->type == NSVG_PAINT_LINEAR_GRADIENT) {
        const float x1 = nsvg__convertToPixels(p, c[0], ox, sw);
        const float y1 = nsvg__convertToPixels(p, c[1], oy, sh);
        const float x2 = nsvg__convertToPixels(p, c[2], ox, sw);
        const float y2 = nsvg__convertToPixels(p, c[3], oy, sh);
        const float dx = x2 - x1, dy = y2 - y1;
        grad->xform[0] = dy;
        grad->xform[1] = -dx;
        grad->xform[2] = dx;
        grad->xform[3] = dy;
        grad->xform[4] = x1;
        grad->xform[5] = y1;
        grad->fx = grad->fy = 0;
    } else {
        const float cx = nsvg__convertToPixels(p, c[0], ox, sw);
        const float cy = nsvg__convertToPixels(p, c[1], oy, sh);
        const float r = nsvg__convertToPixels(p, c[2], 0, sl);
        const float fx = nsvg__convertToPixels(p, c[3], ox, sw);
        const float fy = nsvg__convertToPixels(p, c[4], oy, sh);
        grad->xform[0] = r;
        grad->xform[1] = 0;
        grad->xform[2] = 0;
        grad->xform[3] = r;
        grad->xform[4] = cx;
        grad->xform[5] = cy;
        grad->fx = fx / r;
        grad->fy = fy / r;
    }
    nsvg__xformMultiply(grad->xform, data->xform);
    nsvg__xformMultiply(grad->xform, xform);
    grad->spread = data->spread;
    memcpy(grad->stops, stops, size_t(nstops) * sizeof(NSVGstop));
    grad->nstops = nstops;
    *paintType = data->type;
    return grad;
}

void nsvg__createGradients(NSVGparser* p)
{
    for (NSVGshape* shape = p->image->shapes; shape; shape = shape->next) {
        resolvePaint(p, shape, &shape->fill, shape->fillGradient);
        resolvePaint(p, shape, &shape->stroke, shape->strokeGradient);
    }
}

void nsvg__deleteGradientDefs(NSVGgradientDef* grad)
{
    while (grad) {
        NSVGgradientDef* next = grad->next;
        free(grad->stops);
        free(grad);
        grad = next;
    }
}

// ---- Geometry helpers ------------------------------------------------------

void nsvg__curveBounds(float* bounds, const float* curve)
{
    const float* v0 = &curve[0];
    const float* v1 = &curve[2];
    const float* v2 = &curve[4];
    const float* v3 = &curve[6];
    bounds[0] = fminf(v0[0], v3[0]);
    bounds[1] = fminf(v0[1], v3[1]);
    bounds[2] = fmaxf(v0[0], v3[0]);
    bounds[3] = fmaxf(v0[1], v3[1]);
    // A cubic lies inside the hull of its control points.
    if (ptInBounds(v1, bounds) && ptInBounds(v2, bounds))
        return;
    for (int i = 0; i < 2; ++i) {
        const double a = -3.0 * v0[i] + 9.0 * v1[i] - 9.0 * v2[i] + 3.0 * v3[i];
        const double b = 6.0 * v0[i] - 12.0 * v1[i] + 6.0 * v2[i];
        const double c = 3.0 * v1[i] - 3.0 * v0[i];
        double roots[2];
        int count = 0;
        if (fabs(a) < NSVG_EPSILON) {
            if (fabs(b) > NSVG_EPSILON) {
                const double t = -c / b;
                if (t > NSVG_EPSILON && t < 1.0 - NSVG_EPSILON)
                    roots[count++] = t;
            }
        } else {
            const double b2ac = b * b - 4.0 * c * a;
            if (b2ac > NSVG_EPSILON) {
                double t = (-b + sqrt(b2ac)) / (2.0 * a);
                if (t > NSVG_EPSILON && t < 1.0 - NSVG_EPSILON)
                    roots[count++] = t;
                t = (-b - sqrt(b2ac)) / (2.0 * a);
                if (t > NSVG_EPSILON && t < 1.0 - NSVG_EPSILON)
                    roots[count++] = t;
            }
        }
        for (int j = 0; j < count; ++j) {
            const float v = static_cast<float>(evalBezier(roots[j], v0[i], v1[i], v2[i], v3[i]));
            bounds[0 + i] = fminf(bounds[0 + i], v);
            bounds[2 + i] = fmaxf(bounds[2 + i], v);
        }
    }
}

void nsvg__getLocalBounds(float* bounds, const NSVGshape* shape, const float* xform)
{
    bool first = true;
    bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0;
    for (const NSVGpath* path = shape->paths; path; path = path->next) {
        float curve[8];
        nsvg__xformPoint(&curve[0], &curve[1], path->pts[0], path->pts[1], xform);
        for (int i = 0; i < path->npts - 1; i += 3) {
            for (int k = 1; k <= 3; ++k)
                nsvg__xformPoint(&curve[k * 2], &curve[k * 2 + 1], path->pts[(i + k) * 2], path->pts[(i + k) * 2 + 1],
                                 xform);
            float cb[4];
            nsvg__curveBounds(cb, curve);
            if (first) {
                memcpy(bounds, cb, sizeof(cb));
                first = false;
            } else {
                unionBounds(bounds, cb);
            }
            curve[0] = curve[6];
            curve[1] = curve[7];
        }
    }
}

void nsvg__xformInverse(float* inv, const float* t)
{
    const double det = (double)t[0] * t[3] - (double)t[2] * t[1];
    if (det > -1e-6 && det < 1e-6) {
        nsvg__xformIdentity(inv);
        return;
    }
    const double invdet = 1.0 / det;
    inv[0] = (float)(t[3] * invdet);
    inv[2] = (float)(-t[2] * invdet);
    inv[4] = (float)(((double)t[2] * t[5] - (double)t[3] * t[4]) * invdet);
    inv[1] = (float)(-t[1] * invdet);
    inv[3] = (float)(t[0] * invdet);
    inv[5] = (float)(((double)t[1] * t[4] - (double)t[0] * t[5]) * invdet);
}

} // namespace nano___
