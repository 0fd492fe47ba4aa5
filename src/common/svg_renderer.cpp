#include "common/svg_renderer.h"

#include "adt/adt_exception.h"
#include "adt/adt_string.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

const char* const SvgParameters::_color = "_color";
const char* const SvgParameters::_hover_color = "_hover_color";
const char* const SvgParameters::_push_color = "_push_color";
const char* const SvgParameters::_focus_color = "_focus_color";

const SvgParameters DefaultParameters{};

const uint32_t* SvgParameters::operator[](const char* key) const
{
    if (!key)
        return nullptr;
    if (strcmp(key, "color") == 0)
        return (set & ColorSet) ? &color : nullptr;
    if (strcmp(key, "hover_color") == 0)
        return (set & HoverColorSet) ? &hover_color : nullptr;
    if (strcmp(key, "push_color") == 0)
        return (set & PushColorSet) ? &push_color : nullptr;
    if (strcmp(key, "focus_color") == 0)
        return (set & FocusColorSet) ? &focus_color : nullptr;
    return nullptr;
}

namespace nano___ {

namespace {

constexpr int NSVG__SUBSAMPLES = 5;
constexpr int NSVG__FIXSHIFT = 10;
constexpr int64_t NSVG__FIX = 1 << NSVG__FIXSHIFT;
constexpr int64_t NSVG__FIXMASK = NSVG__FIX - 1;
constexpr int NSVG__MEMPAGE_SIZE = 1024;
// Fixed-point positions are kept in 64 bits and clamped to this magnitude, so
// that absurd coordinates from outside data cannot overflow the scan; no
// picture of sane size comes near it.
constexpr double kFixLimit = double(int64_t(1) << 50);
// Dash pieces per path: a pattern far finer than the outline would otherwise
// keep the painter busy without end.
constexpr int kMaxDashes = 1 << 16;

const float kPi = 3.14159265358979323846f;

enum PointFlags : unsigned char { NSVG_PT_CORNER = 0x01, NSVG_PT_BEVEL = 0x02, NSVG_PT_LEFT = 0x04 };

} // namespace

struct NSVGrasterEdge {
    float x0, y0, x1, y1;
    int dir;
};

struct NSVGscanEdge {
    int64_t x, dx; // 22.10 fixed point, pixels x 1024
    float ey;
    int dir;
    NSVGscanEdge* next;
};

struct NSVGpoint {
    float x, y;
    float dx, dy;
    float len;
    float dmx, dmy;
    unsigned char flags;
};

struct NSVGedgePage {
    unsigned char mem[NSVG__MEMPAGE_SIZE];
    int size;
    NSVGedgePage* next;
};

struct NSVGcachedPaint {
    char type;
    char spread;
    float xform[6];
    unsigned int colors[256];
};

struct NSVGrasterizer {
    float tessTol;
    float distTol;

    NSVGrasterEdge* edges;
    int nedges;
    int cedges;

    NSVGpoint* points;
    int npoints;
    int cpoints;

    NSVGpoint* points2;
    int npoints2;
    int cpoints2;

    NSVGscanEdge* freelist;
    NSVGedgePage* pages;
    NSVGedgePage* curpage;

    unsigned char* scanline;
    int cscanline;

    unsigned char* bitmap;
    int width, height, stride;
};

namespace {

float clampf(float a, float mn, float mx)
{
    return a < mn ? mn : (a > mx ? mx : a);
}

// Float to int with NaN and out-of-range values pinned to the bounds.
int clampToInt(float v, int lo, int hi)
{
    if (!(v >= float(lo)))
        return lo;
    if (v >= float(hi))
        return hi;
    return int(v);
}

int64_t toFixed(double v)
{
    if (!(v > -kFixLimit))
        return -int64_t(kFixLimit);
    if (v > kFixLimit)
        return int64_t(kFixLimit);
    return int64_t(v);
}

double roundHalfAway(double x)
{
    return x >= 0 ? floor(x + 0.5) : ceil(x - 0.5);
}

bool ptEquals(float x1, float y1, float x2, float y2, float tol)
{
    const float dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy < tol * tol;
}

// ---- Pages of active edges -------------------------------------------------

NSVGedgePage* nextPage(NSVGrasterizer* r, NSVGedgePage* cur)
{
    if (cur && cur->next) {
        cur->next->size = 0;
        return cur->next;
    }
    NSVGedgePage* page = static_cast<NSVGedgePage*>(calloc(1, sizeof(NSVGedgePage)));
    if (!page)
        return nullptr;
    if (cur)
        cur->next = page;
    else
        r->pages = page;
    return page;
}

void resetPool(NSVGrasterizer* r)
{
    for (NSVGedgePage* p = r->pages; p; p = p->next)
        p->size = 0;
    r->curpage = r->pages;
}

unsigned char* poolAlloc(NSVGrasterizer* r, int size)
{
    if (size > NSVG__MEMPAGE_SIZE)
        return nullptr;
    if (!r->curpage || r->curpage->size + size > NSVG__MEMPAGE_SIZE) {
        NSVGedgePage* page = nextPage(r, r->curpage);
        if (!page)
            return nullptr;
        r->curpage = page;
    }
    unsigned char* buf = &r->curpage->mem[r->curpage->size];
    r->curpage->size += size;
    return buf;
}

// ---- Points and edges ------------------------------------------------------

template <class T>
bool grow(T*& array, int& capacity, int needed)
{
    if (needed <= capacity)
        return true;
    int cap = capacity > 0 ? capacity : 64;
    while (cap < needed) {
        if (cap > (1 << 29))
            return false;
        cap *= 2;
    }
    T* grown = static_cast<T*>(realloc(array, sizeof(T) * size_t(cap)));
    if (!grown)
        return false;
    array = grown;
    capacity = cap;
    return true;
}

void addPathPoint(NSVGrasterizer* r, float x, float y, int flags)
{
    if (r->npoints > 0) {
        NSVGpoint* pt = &r->points[r->npoints - 1];
        if (ptEquals(pt->x, pt->y, x, y, r->distTol)) {
            pt->flags = static_cast<unsigned char>(pt->flags | flags);
            return;
        }
    }
    if (!grow(r->points, r->cpoints, r->npoints + 1))
        return;
    NSVGpoint* pt = &r->points[r->npoints];
    memset(pt, 0, sizeof(*pt));
    pt->x = x;
    pt->y = y;
    pt->flags = static_cast<unsigned char>(flags);
    ++r->npoints;
}

void appendPathPoint(NSVGrasterizer* r, NSVGpoint pt)
{
    if (!grow(r->points, r->cpoints, r->npoints + 1))
        return;
    r->points[r->npoints++] = pt;
}

void duplicatePoints(NSVGrasterizer* r)
{
    if (!grow(r->points2, r->cpoints2, r->npoints)) {
        r->npoints2 = 0;
        return;
    }
    if (r->npoints)
        memcpy(r->points2, r->points, sizeof(NSVGpoint) * size_t(r->npoints));
    r->npoints2 = r->npoints;
}

void addEdge(NSVGrasterizer* r, float x0, float y0, float x1, float y1)
{
    if (y0 == y1)
        return;
    // Edges with coordinates that are not numbers cannot be ordered.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (!grow(r->edges, r->cedges, r->nedges + 1))
        return;
    NSVGrasterEdge* e = &r->edges[r->nedges++];
    if (y0 < y1) {
        e->x0 = x0;
        e->y0 = y0;
        e->x1 = x1;
        e->y1 = y1;
        e->dir = 1;
    } else {
        e->x0 = x1;
        e->y0 = y1;
        e->x1 = x0;
        e->y1 = y0;
        e->dir = -1;
    }
}

float normalize(float* x, float* y)
{
    const float d = sqrtf((*x) * (*x) + (*y) * (*y));
    if (d > 1e-6f) {
        const float id = 1.0f / d;
        *x *= id;
        *y *= id;
    }
    return d;
}

void flattenCubicBez(NSVGrasterizer* r, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     int level, int type)
{
    if (level > 10)
        return;
    const float dx = x4 - x1, dy = y4 - y1;
    const float d2 = fabsf((x2 - x4) * dy - (y2 - y4) * dx);
    const float d3 = fabsf((x3 - x4) * dy - (y3 - y4) * dx);
    if ((d2 + d3) * (d2 + d3) < r->tessTol * (dx * dx + dy * dy)) {
        addPathPoint(r, x4, y4, type);
        return;
    }
    const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
    flattenCubicBez(r, x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, 0);
    flattenCubicBez(r, x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, type);
}

void flattenPath(NSVGrasterizer* r, const NSVGpath* path, float scale, int flags)
{
    for (int i = 0; i < path->npts - 1; i += 3) {
        const float* p = &path->pts[i * 2];
        flattenCubicBez(r, p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale, p[4] * scale, p[5] * scale,
                        p[6] * scale, p[7] * scale, 0, flags);
    }
}

void flattenShape(NSVGrasterizer* r, const NSVGshape* shape, float scale)
{
    for (const NSVGpath* path = shape->paths; path; path = path->next) {
        r->npoints = 0;
        addPathPoint(r, path->pts[0] * scale, path->pts[1] * scale, 0);
        flattenPath(r, path, scale, 0);
        addPathPoint(r, path->pts[0] * scale, path->pts[1] * scale, 0);
        for (int i = 0, j = r->npoints - 1; i < r->npoints; j = i++)
            addEdge(r, r->points[j].x, r->points[j].y, r->points[i].x, r->points[i].y);
    }
}

// ---- Stroke outlines -------------------------------------------------------

void initClosed(NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p0, const NSVGpoint* p1, float lineWidth)
{
    const float w = lineWidth * 0.5f;
    float dx = p1->x - p0->x, dy = p1->y - p0->y;
    const float len = normalize(&dx, &dy);
    const float px = p0->x + dx * len * 0.5f, py = p0->y + dy * len * 0.5f;
    const float dlx = dy, dly = -dx;
    left->x = px - dlx * w;
    left->y = py - dly * w;
    right->x = px + dlx * w;
    right->y = py + dly * w;
}

void buttCap(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p, float dx, float dy,
             float lineWidth, bool connect)
{
    const float w = lineWidth * 0.5f;
    const float px = p->x, py = p->y;
    const float dlx = dy, dly = -dx;
    const float lx = px - dlx * w, ly = py - dly * w;
    const float rx = px + dlx * w, ry = py + dly * w;
    addEdge(r, lx, ly, rx, ry);
    if (connect) {
        addEdge(r, left->x, left->y, lx, ly);
        addEdge(r, rx, ry, right->x, right->y);
    }
    left->x = lx;
    left->y = ly;
    right->x = rx;
    right->y = ry;
}

void squareCap(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p, float dx, float dy,
               float lineWidth, bool connect)
{
    const float w = lineWidth * 0.5f;
    const float px = p->x - dx * w, py = p->y - dy * w;
    const float dlx = dy, dly = -dx;
    const float lx = px - dlx * w, ly = py - dly * w;
    const float rx = px + dlx * w, ry = py + dly * w;
    addEdge(r, lx, ly, rx, ry);
    if (connect) {
        addEdge(r, left->x, left->y, lx, ly);
        addEdge(r, rx, ry, right->x, right->y);
    }
    left->x = lx;
    left->y = ly;
    right->x = rx;
    right->y = ry;
}

void roundCap(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p, float dx, float dy,
              float lineWidth, int ncap, bool connect)
{
    const float w = lineWidth * 0.5f;
    const float px = p->x, py = p->y;
    const float dlx = dy, dly = -dx;
    float lx = 0, ly = 0, rx = 0, ry = 0, prevx = 0, prevy = 0;
    for (int i = 0; i < ncap; ++i) {
        const float a = float(i) / float(ncap - 1) * kPi;
        const float ax = cosf(a) * w, ay = sinf(a) * w;
        const float x = px - dlx * ax - dx * ay;
        const float y = py - dly * ax - dy * ay;
        if (i > 0)
            addEdge(r, prevx, prevy, x, y);
        prevx = x;
        prevy = y;
        if (i == 0) {
            lx = x;
            ly = y;
        } else if (i == ncap - 1) {
            rx = x;
            ry = y;
        }
    }
    if (connect) {
        addEdge(r, left->x, left->y, lx, ly);
        addEdge(r, rx, ry, right->x, right->y);
    }
    left->x = lx;
    left->y = ly;
    right->x = rx;
    right->y = ry;
}

void bevelJoin(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p0, const NSVGpoint* p1,
               float lineWidth)
{
    const float w = lineWidth * 0.5f;
    const float dlx0 = p0->dy, dly0 = -p0->dx;
    const float dlx1 = p1->dy, dly1 = -p1->dx;
    const float lx0 = p1->x - dlx0 * w, ly0 = p1->y - dly0 * w;
    const float rx0 = p1->x + dlx0 * w, ry0 = p1->y + dly0 * w;
    const float lx1 = p1->x - dlx1 * w, ly1 = p1->y - dly1 * w;
    const float rx1 = p1->x + dlx1 * w, ry1 = p1->y + dly1 * w;
    addEdge(r, lx0, ly0, left->x, left->y);
    addEdge(r, lx1, ly1, lx0, ly0);
    addEdge(r, right->x, right->y, rx0, ry0);
    addEdge(r, rx0, ry0, rx1, ry1);
    left->x = lx1;
    left->y = ly1;
    right->x = rx1;
    right->y = ry1;
}

void miterJoin(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p0, const NSVGpoint* p1,
               float lineWidth)
{
    const float w = lineWidth * 0.5f;
    const float dlx0 = p0->dy, dly0 = -p0->dx;
    const float dlx1 = p1->dy, dly1 = -p1->dx;
    float lx1, ly1, rx1, ry1;
    if (p1->flags & NSVG_PT_LEFT) {
        lx1 = p1->x - p1->dmx * w;
        ly1 = p1->y - p1->dmy * w;
        addEdge(r, lx1, ly1, left->x, left->y);
        const float rx0 = p1->x + dlx0 * w, ry0 = p1->y + dly0 * w;
        rx1 = p1->x + dlx1 * w;
        ry1 = p1->y + dly1 * w;
        addEdge(r, right->x, right->y, rx0, ry0);
        addEdge(r, rx0, ry0, rx1, ry1);
    } else {
        const float lx0 = p1->x - dlx0 * w, ly0 = p1->y - dly0 * w;
        lx1 = p1->x - dlx1 * w;
        ly1 = p1->y - dly1 * w;
        addEdge(r, lx0, ly0, left->x, left->y);
        addEdge(r, lx1, ly1, lx0, ly0);
        rx1 = p1->x + p1->dmx * w;
        ry1 = p1->y + p1->dmy * w;
        addEdge(r, right->x, right->y, rx1, ry1);
    }
    left->x = lx1;
    left->y = ly1;
    right->x = rx1;
    right->y = ry1;
}

void roundJoin(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p0, const NSVGpoint* p1,
               float lineWidth, int ncap)
{
    const float w = lineWidth * 0.5f;
    const float dlx0 = p0->dy, dly0 = -p0->dx;
    const float dlx1 = p1->dy, dly1 = -p1->dx;
    const float a0 = atan2f(dly0, dlx0);
    const float a1 = atan2f(dly1, dlx1);
    float da = a1 - a0;
    if (da < kPi)
        da += kPi * 2;
    if (da > kPi)
        da -= kPi * 2;
    int n = clampToInt(ceilf(fabsf(da) / kPi * float(ncap)), 2, ncap);
    if (n < 2)
        n = 2;
    float lx = left->x, ly = left->y, rx = right->x, ry = right->y;
    for (int i = 0; i < n; ++i) {
        const float u = float(i) / float(n - 1);
        const float a = a0 + u * da;
        const float ax = cosf(a) * w, ay = sinf(a) * w;
        const float lx1 = p1->x - ax, ly1 = p1->y - ay;
        const float rx1 = p1->x + ax, ry1 = p1->y + ay;
        addEdge(r, lx1, ly1, lx, ly);
        addEdge(r, rx, ry, rx1, ry1);
        lx = lx1;
        ly = ly1;
        rx = rx1;
        ry = ry1;
    }
    left->x = lx;
    left->y = ly;
    right->x = rx;
    right->y = ry;
}

void straightJoin(NSVGrasterizer* r, NSVGpoint* left, NSVGpoint* right, const NSVGpoint* p1, float lineWidth)
{
    const float w = lineWidth * 0.5f;
    const float lx = p1->x - p1->dmx * w, ly = p1->y - p1->dmy * w;
    const float rx = p1->x + p1->dmx * w, ry = p1->y + p1->dmy * w;
    addEdge(r, lx, ly, left->x, left->y);
    addEdge(r, right->x, right->y, rx, ry);
    left->x = lx;
    left->y = ly;
    right->x = rx;
    right->y = ry;
}

// Segments of a half circle, so that the chord error stays within tol.
int curveDivs(float radius, float arc, float tol)
{
    const float da = acosf(radius / (radius + tol)) * 2.0f;
    // Very wide strokes would ask for more pieces than anyone can see.
    return clampToInt(ceilf(arc / da), 2, 256);
}

void expandStroke(NSVGrasterizer* r, NSVGpoint* points, int npoints, bool closed, int lineJoin, int lineCap,
                  float lineWidth)
{
    const int ncap = curveDivs(lineWidth * 0.5f, kPi, r->tessTol);
    NSVGpoint left{}, right{}, firstLeft{}, firstRight{};
    NSVGpoint *p0, *p1;
    int s, e;
    if (closed) {
        p0 = &points[npoints - 1];
        p1 = &points[0];
        s = 0;
        e = npoints;
        initClosed(&left, &right, p0, p1, lineWidth);
        firstLeft = left;
        firstRight = right;
    } else {
        p0 = &points[0];
        p1 = &points[1];
        s = 1;
        e = npoints - 1;
        float dx = p1->x - p0->x, dy = p1->y - p0->y;
        normalize(&dx, &dy);
        if (lineCap == NSVG_CAP_BUTT)
            buttCap(r, &left, &right, p0, dx, dy, lineWidth, false);
        else if (lineCap == NSVG_CAP_SQUARE)
            squareCap(r, &left, &right, p0, dx, dy, lineWidth, false);
        else if (lineCap == NSVG_CAP_ROUND)
            roundCap(r, &left, &right, p0, dx, dy, lineWidth, ncap, false);
    }

    for (int j = s; j < e; ++j) {
        if (p1->flags & NSVG_PT_CORNER) {
            if (lineJoin == NSVG_JOIN_ROUND)
                roundJoin(r, &left, &right, p0, p1, lineWidth, ncap);
            else if (lineJoin == NSVG_JOIN_BEVEL || (p1->flags & NSVG_PT_BEVEL))
                bevelJoin(r, &left, &right, p0, p1, lineWidth);
            else
                miterJoin(r, &left, &right, p0, p1, lineWidth);
        } else {
            straightJoin(r, &left, &right, p1, lineWidth);
        }
        p0 = p1++;
    }

    if (closed) {
        addEdge(r, firstLeft.x, firstLeft.y, left.x, left.y);
        addEdge(r, right.x, right.y, firstRight.x, firstRight.y);
    } else {
        float dx = p1->x - p0->x, dy = p1->y - p0->y;
        normalize(&dx, &dy);
        if (lineCap == NSVG_CAP_BUTT)
            buttCap(r, &right, &left, p1, -dx, -dy, lineWidth, true);
        else if (lineCap == NSVG_CAP_SQUARE)
            squareCap(r, &right, &left, p1, -dx, -dy, lineWidth, true);
        else if (lineCap == NSVG_CAP_ROUND)
            roundCap(r, &right, &left, p1, -dx, -dy, lineWidth, ncap, true);
    }
}

void prepareStroke(NSVGrasterizer* r, float miterLimit, int lineJoin)
{
    NSVGpoint* p0 = &r->points[r->npoints - 1];
    NSVGpoint* p1 = &r->points[0];
    for (int i = 0; i < r->npoints; ++i) {
        p0->dx = p1->x - p0->x;
        p0->dy = p1->y - p0->y;
        p0->len = normalize(&p0->dx, &p0->dy);
        p0 = p1++;
    }
    p0 = &r->points[r->npoints - 1];
    p1 = &r->points[0];
    for (int j = 0; j < r->npoints; ++j) {
        const float dlx0 = p0->dy, dly0 = -p0->dx;
        const float dlx1 = p1->dy, dly1 = -p1->dx;
        p1->dmx = (dlx0 + dlx1) * 0.5f;
        p1->dmy = (dly0 + dly1) * 0.5f;
        const float dmr2 = p1->dmx * p1->dmx + p1->dmy * p1->dmy;
        if (dmr2 > 0.000001f) {
            float s2 = 1.0f / dmr2;
            if (s2 > 600.0f)
                s2 = 600.0f;
            p1->dmx *= s2;
            p1->dmy *= s2;
        }
        p1->flags = (p1->flags & NSVG_PT_CORNER) ? NSVG_PT_CORNER : 0;
        const float cross = p1->dx * p0->dy - p0->dx * p1->dy;
        if (cross > 0.0f)
            p1->flags |= NSVG_PT_LEFT;
        if (p1->flags & NSVG_PT_CORNER) {
            if (dmr2 * miterLimit * miterLimit < 1.0f || lineJoin == NSVG_JOIN_BEVEL || lineJoin == NSVG_JOIN_ROUND)
                p1->flags |= NSVG_PT_BEVEL;
        }
        p0 = p1++;
    }
}

void strokeOpenPiece(NSVGrasterizer* r, const NSVGshape* shape, float lineWidth)
{
    prepareStroke(r, shape->miterLimit, shape->strokeLineJoin);
    expandStroke(r, r->points, r->npoints, false, shape->strokeLineJoin, shape->strokeLineCap, lineWidth);
}

void dashPath(NSVGrasterizer* r, const NSVGshape* shape, float scale, bool closed, float lineWidth)
{
    if (closed)
        appendPathPoint(r, r->points[0]);
    duplicatePoints(r);
    if (r->npoints2 == 0)
        return;

    r->npoints = 0;
    NSVGpoint cur = r->points2[0];
    appendPathPoint(r, cur);

    const int count = shape->strokeDashCount;
    float allDashLen = 0;
    for (int j = 0; j < count; ++j)
        allDashLen += shape->strokeDashArray[j];
    if (count & 1)
        allDashLen *= 2.0f;
    float dashOffset = fmodf(shape->strokeDashOffset, allDashLen);
    if (dashOffset < 0.0f)
        dashOffset += allDashLen;
    if (!std::isfinite(dashOffset))
        dashOffset = 0;

    // An offset inside a gap starts the line with the rest of that gap. The
    // on/off state follows the number of entries passed, which for an odd
    // count differs from the entry index on the pattern's second round.
    int idash = 0;
    bool dashState = true;
    while (dashOffset > shape->strokeDashArray[idash]) {
        dashOffset -= shape->strokeDashArray[idash];
        idash = (idash + 1) % count;
        dashState = !dashState;
    }
    float dashLen = (shape->strokeDashArray[idash] - dashOffset) * scale;
    float totalDist = 0;
    int pieces = 0;

    for (int j = 1; j < r->npoints2;) {
        const float dx = r->points2[j].x - cur.x;
        const float dy = r->points2[j].y - cur.y;
        const float dist = sqrtf(dx * dx + dy * dy);
        if (totalDist + dist > dashLen) {
            if (++pieces > kMaxDashes)
                return;
            const float d = (dashLen - totalDist) / dist;
            const float x = cur.x + dx * d;
            const float y = cur.y + dy * d;
            addPathPoint(r, x, y, NSVG_PT_CORNER);
            if (r->npoints > 1 && dashState)
                strokeOpenPiece(r, shape, lineWidth);
            dashState = !dashState;
            idash = (idash + 1) % count;
            dashLen = shape->strokeDashArray[idash] * scale;
            cur.x = x;
            cur.y = y;
            cur.flags = NSVG_PT_CORNER;
            totalDist = 0.0f;
            r->npoints = 0;
            appendPathPoint(r, cur);
        } else {
            totalDist += dist;
            cur = r->points2[j];
            appendPathPoint(r, cur);
            ++j;
        }
    }
    if (r->npoints > 1 && dashState)
        strokeOpenPiece(r, shape, lineWidth);
}

void flattenShapeStroke(NSVGrasterizer* r, const NSVGshape* shape, float scale)
{
    const float lineWidth = shape->strokeWidth * scale;
    float dashTotal = 0;
    for (int j = 0; j < shape->strokeDashCount; ++j)
        dashTotal += shape->strokeDashArray[j];
    // A pattern that vanishes at this scale cannot be walked; draw it solid.
    const bool dashed = shape->strokeDashCount > 0 && dashTotal * scale > 0 && std::isfinite(dashTotal * scale);

    for (const NSVGpath* path = shape->paths; path; path = path->next) {
        r->npoints = 0;
        addPathPoint(r, path->pts[0] * scale, path->pts[1] * scale, NSVG_PT_CORNER);
        flattenPath(r, path, scale, NSVG_PT_CORNER);
        if (r->npoints < 2)
            continue;

        bool closed = path->closed != 0;
        const NSVGpoint* last = &r->points[r->npoints - 1];
        if (ptEquals(last->x, last->y, r->points[0].x, r->points[0].y, r->distTol)) {
            --r->npoints;
            closed = true;
        }
        if (dashed) {
            dashPath(r, shape, scale, closed, lineWidth);
        } else if (r->npoints >= 2) {
            prepareStroke(r, shape->miterLimit, shape->strokeLineJoin);
            expandStroke(r, r->points, r->npoints, closed, shape->strokeLineJoin, shape->strokeLineCap, lineWidth);
        }
    }
}

// ---- Scanning --------------------------------------------------------------

int cmpEdge(const void* p, const void* q)
{
    const NSVGrasterEdge* a = static_cast<const NSVGrasterEdge*>(p);
    const NSVGrasterEdge* b = static_cast<const NSVGrasterEdge*>(q);
    if (a->y0 < b->y0)
        return -1;
    if (a->y0 > b->y0)
        return 1;
    return 0;
}

NSVGscanEdge* addActive(NSVGrasterizer* r, const NSVGrasterEdge* e, float startPoint)
{
    NSVGscanEdge* z;
    if (r->freelist) {
        z = r->freelist;
        r->freelist = z->next;
    } else {
        z = reinterpret_cast<NSVGscanEdge*>(poolAlloc(r, sizeof(NSVGscanEdge)));
        if (!z)
            return nullptr;
    }
    const float dxdy = (e->x1 - e->x0) / (e->y1 - e->y0);
    z->dx = toFixed(roundHalfAway(float(NSVG__FIX) * dxdy));
    z->x = toFixed(roundHalfAway(float(NSVG__FIX) * (e->x0 + dxdy * (startPoint - e->y0))));
    z->ey = e->y1;
    z->next = nullptr;
    z->dir = e->dir;
    return z;
}

// Stable merge sort by x: the same order that repeated adjacent swaps give,
// without their quadratic time on outlines with many crossing edges.
NSVGscanEdge* mergeByX(NSVGscanEdge* a, NSVGscanEdge* b)
{
    NSVGscanEdge head;
    NSVGscanEdge* tail = &head;
    while (a && b) {
        if (b->x < a->x) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a ? a : b;
    return head.next;
}

NSVGscanEdge* sortByX(NSVGscanEdge* list)
{
    bool sorted = true;
    for (const NSVGscanEdge* e = list; e && e->next; e = e->next) {
        if (e->x > e->next->x) {
            sorted = false;
            break;
        }
    }
    if (sorted)
        return list;
    NSVGscanEdge* slow = list;
    for (NSVGscanEdge* fast = list->next; fast && fast->next; fast = fast->next->next)
        slow = slow->next;
    NSVGscanEdge* second = slow->next;
    slow->next = nullptr;
    return mergeByX(sortByX(list), sortByX(second));
}

void freeActive(NSVGrasterizer* r, NSVGscanEdge* z)
{
    z->next = r->freelist;
    r->freelist = z;
}

void fillScanline(unsigned char* scanline, int len, int64_t x0, int64_t x1, int maxWeight, int64_t* xmin,
                  int64_t* xmax)
{
    int64_t i = x0 >> NSVG__FIXSHIFT;
    int64_t j = x1 >> NSVG__FIXSHIFT;
    if (i < *xmin)
        *xmin = i;
    if (j > *xmax)
        *xmax = j;
    if (i >= len || j < 0)
        return;
    if (i == j) {
        scanline[i] = static_cast<unsigned char>(scanline[i] + (((x1 - x0) * maxWeight) >> NSVG__FIXSHIFT));
        return;
    }
    if (i >= 0)
        scanline[i] =
            static_cast<unsigned char>(scanline[i] + (((NSVG__FIX - (x0 & NSVG__FIXMASK)) * maxWeight) >> NSVG__FIXSHIFT));
    else
        i = -1;
    if (j < len)
        scanline[j] = static_cast<unsigned char>(scanline[j] + (((x1 & NSVG__FIXMASK) * maxWeight) >> NSVG__FIXSHIFT));
    else
        j = len;
    for (++i; i < j; ++i)
        scanline[i] = static_cast<unsigned char>(scanline[i] + maxWeight);
}

void fillActiveEdges(unsigned char* scanline, int len, const NSVGscanEdge* e, int maxWeight, int64_t* xmin,
                     int64_t* xmax, char fillRule)
{
    int64_t x0 = 0;
    int w = 0;
    if (fillRule == NSVG_FILLRULE_NONZERO) {
        for (; e; e = e->next) {
            if (w == 0) {
                x0 = e->x;
                w += e->dir;
            } else {
                const int64_t x1 = e->x;
                w += e->dir;
                if (w == 0)
                    fillScanline(scanline, len, x0, x1, maxWeight, xmin, xmax);
            }
        }
    } else {
        for (; e; e = e->next) {
            if (w == 0) {
                x0 = e->x;
                w = 1;
            } else {
                fillScanline(scanline, len, x0, e->x, maxWeight, xmin, xmax);
                w = 0;
            }
        }
    }
}

int div255(int x)
{
    return ((x + 1) * 257) >> 16;
}

unsigned int RGBA(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

unsigned int applyOpacity(unsigned int c, float u)
{
    const int iu = clampToInt(clampf(u, 0.0f, 1.0f) * 256.0f, 0, 256);
    const unsigned a = (((c >> 24) & 0xff) * unsigned(iu)) >> 8;
    return RGBA(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, a);
}

unsigned int lerpRGBA(unsigned int c0, unsigned int c1, float u)
{
    const int iu = clampToInt(clampf(u, 0.0f, 1.0f) * 256.0f, 0, 256);
    auto channel = [&](int shift) {
        return unsigned(((int((c0 >> shift) & 0xff) * (256 - iu)) + (int((c1 >> shift) & 0xff) * iu)) >> 8);
    };
    return RGBA(channel(0), channel(8), channel(16), channel(24));
}

void scanlineSolid(unsigned char* dst, int count, const unsigned char* cover, int x, int y, float tx, float ty,
                   float scale, const NSVGcachedPaint* cache)
{
    const float* t = cache->xform;
    for (int i = 0; i < count; ++i, ++cover, dst += 4) {
        unsigned int c;
        if (cache->type == NSVG_PAINT_COLOR) {
            c = cache->colors[0];
        } else {
            const float fx = (float(x + i) - tx) / scale;
            const float fy = (float(y) - ty) / scale;
            float g;
            if (cache->type == NSVG_PAINT_LINEAR_GRADIENT) {
                g = fx * t[1] + fy * t[3] + t[5];
            } else {
                const float gx = fx * t[0] + fy * t[2] + t[4];
                const float gy = fx * t[1] + fy * t[3] + t[5];
                g = sqrtf(gx * gx + gy * gy);
            }
            c = cache->colors[clampToInt(clampf(g * 255.0f, 0, 255.0f), 0, 255)];
        }
        const int cr = c & 0xff, cg = (c >> 8) & 0xff, cb = (c >> 16) & 0xff, ca = (c >> 24) & 0xff;
        int a = div255(int(cover[0]) * ca);
        const int ia = 255 - a;
        const int r = div255(cr * a) + div255(ia * int(dst[0]));
        const int g = div255(cg * a) + div255(ia * int(dst[1]));
        const int b = div255(cb * a) + div255(ia * int(dst[2]));
        a += div255(ia * int(dst[3]));
        dst[0] = static_cast<unsigned char>(r);
        dst[1] = static_cast<unsigned char>(g);
        dst[2] = static_cast<unsigned char>(b);
        dst[3] = static_cast<unsigned char>(a);
    }
}

void rasterizeSortedEdges(NSVGrasterizer* r, float tx, float ty, float scale, const NSVGcachedPaint* cache,
                          char fillRule)
{
    NSVGscanEdge* active = nullptr;
    int e = 0;
    const int maxWeight = 255 / NSVG__SUBSAMPLES;
    for (int y = 0; y < r->height; ++y) {
        memset(r->scanline, 0, size_t(r->width));
        int64_t xmin = r->width;
        int64_t xmax = 0;
        for (int s = 0; s < NSVG__SUBSAMPLES; ++s) {
            const float scany = float(y * NSVG__SUBSAMPLES + s) + 0.5f;
            NSVGscanEdge** step = &active;
            while (*step) {
                NSVGscanEdge* z = *step;
                if (z->ey <= scany) {
                    *step = z->next;
                    freeActive(r, z);
                } else {
                    z->x += z->dx;
                    step = &(*step)->next;
                }
            }
            // New edges go in front; one sort then orders the whole list.
            while (e < r->nedges && r->edges[e].y0 <= scany) {
                if (r->edges[e].y1 > scany) {
                    NSVGscanEdge* z = addActive(r, &r->edges[e], scany);
                    if (!z)
                        break;
                    z->next = active;
                    active = z;
                }
                ++e;
            }
            active = sortByX(active);
            if (active)
                fillActiveEdges(r->scanline, r->width, active, maxWeight, &xmin, &xmax, fillRule);
        }
        if (xmin < 0)
            xmin = 0;
        if (xmax > r->width - 1)
            xmax = r->width - 1;
        if (xmin <= xmax) {
            scanlineSolid(&r->bitmap[size_t(y) * size_t(r->stride) + size_t(xmin) * 4], int(xmax - xmin + 1),
                          &r->scanline[xmin], int(xmin), y, tx, ty, scale, cache);
        }
    }
}

// Reciprocals that turn channel x 255 / alpha into a multiply and a shift;
// exact for every channel and alpha value, as the division they replace.
struct Reciprocals {
    uint64_t of[256];
    constexpr Reciprocals() : of()
    {
        for (int a = 1; a < 256; ++a)
            of[a] = (uint64_t(1) << 32) / uint64_t(a) + 1;
    }
};
constexpr Reciprocals kReciprocals;

void unpremultiplyAlpha(unsigned char* image, int w, int h, int stride)
{
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &image[size_t(y) * size_t(stride)];
        for (int x = 0; x < w; ++x, row += 4) {
            const int a = row[3];
            if (a != 0) {
                const uint64_t m = kReciprocals.of[a];
                for (int k = 0; k < 3; ++k) {
                    const uint64_t v = (uint64_t(row[k]) * 255 * m) >> 32;
                    row[k] = static_cast<unsigned char>(v > 255 ? 255 : v);
                }
            }
        }
    }
    // Transparent pixels take the colour of their painted neighbours, so
    // that scaling the picture later does not bleed black into its edges.
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &image[size_t(y) * size_t(stride)];
        for (int x = 0; x < w; ++x, row += 4) {
            if (row[3] != 0)
                continue;
            int r = 0, g = 0, b = 0, n = 0;
            auto take = [&](const unsigned char* q) {
                if (q[3] != 0) {
                    r += q[0];
                    g += q[1];
                    b += q[2];
                    ++n;
                }
            };
            if (x > 0)
                take(row - 4);
            if (x + 1 < w)
                take(row + 4);
            if (y > 0)
                take(row - stride);
            if (y + 1 < h)
                take(row + stride);
            if (n > 0) {
                row[0] = static_cast<unsigned char>(r / n);
                row[1] = static_cast<unsigned char>(g / n);
                row[2] = static_cast<unsigned char>(b / n);
            }
        }
    }
}

const char* roleForState(const NSVGshape* shape, SvgParameters::State state)
{
    switch (state) {
    case SvgParameters::Normal:
        return shape->colorRole;
    case SvgParameters::Hover:
        return shape->hoverColorRole;
    case SvgParameters::Push:
        return shape->pushColorRole;
    case SvgParameters::Focus:
        return shape->focusColorRole;
    }
    return nullptr;
}

void initPaint(NSVGcachedPaint* cache, const NSVGpaint* paint, float opacity, const SvgParameters& params,
               const NSVGshape* shape)
{
    cache->type = paint->type;
    if (paint->type == NSVG_PAINT_COLOR) {
        const char* role = shape ? roleForState(shape, params.state) : nullptr;
        const uint32_t* substitute = role ? params[role] : nullptr;
        if (substitute) {
            const uint32_t c = *substitute;
            unsigned a;
            if (opacity < 0)
                a = 0;
            else if (opacity > 1)
                a = 255;
            else
                a = (unsigned(clampToInt(opacity * 256.0f, 0, 256)) * 255) >> 8;
            cache->colors[0] = RGBA(c >> 24, (c >> 16) & 0xff, (c >> 8) & 0xff, a);
        } else {
            cache->colors[0] = applyOpacity(paint->color, opacity);
        }
        return;
    }

    const NSVGpaintGradient* grad = paint->gradient;
    cache->spread = grad->spread;
    memcpy(cache->xform, grad->xform, sizeof(cache->xform));
    if (grad->nstops <= 0) {
        for (unsigned int& c : cache->colors)
            c = 0;
    } else if (grad->nstops == 1) {
        const unsigned int c = applyOpacity(grad->stops[0].color, opacity);
        for (unsigned int& entry : cache->colors)
            entry = c;
    } else {
        unsigned int ca = applyOpacity(grad->stops[0].color, opacity);
        unsigned int cb = 0;
        float ua = clampf(grad->stops[0].offset, 0, 1);
        int ia = clampToInt(ua * 255.0f, 0, 255);
        int ib = 0;
        for (int i = 0; i < ia; ++i)
            cache->colors[i] = ca;
        for (int i = 0; i < grad->nstops - 1; ++i) {
            ca = applyOpacity(grad->stops[i].color, opacity);
            cb = applyOpacity(grad->stops[i + 1].color, opacity);
            ua = clampf(grad->stops[i].offset, 0, 1);
            const float ub = clampf(grad->stops[i + 1].offset, 0, 1);
            ia = clampToInt(ua * 255.0f, 0, 255);
            ib = clampToInt(ub * 255.0f, 0, 255);
            const int count = ib - ia;
            if (count <= 0)
                continue;
            float u = 0;
            const float du = 1.0f / float(count);
            for (int j = 0; j < count; ++j) {
                cache->colors[ia + j] = lerpRGBA(ca, cb, u);
                u += du;
            }
        }
        for (int i = ib; i < 256; ++i)
            cache->colors[i] = cb;
    }
}

void paintEdges(NSVGrasterizer* r, float tx, float ty, float scale, const NSVGpaint* paint, const NSVGshape* shape,
                const SvgParameters& params, char fillRule)
{
    for (int i = 0; i < r->nedges; ++i) {
        NSVGrasterEdge* e = &r->edges[i];
        e->x0 = tx + e->x0;
        e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
        e->x1 = tx + e->x1;
        e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
    }
    if (r->nedges != 0)
        qsort(r->edges, size_t(r->nedges), sizeof(NSVGrasterEdge), cmpEdge);
    NSVGcachedPaint cache;
    initPaint(&cache, paint, shape->opacity, params, shape);
    rasterizeSortedEdges(r, tx, ty, scale, &cache, fillRule);
}

void resetForShape(NSVGrasterizer* r)
{
    resetPool(r);
    r->freelist = nullptr;
    r->nedges = 0;
}

struct RasterizerDeleter {
    NSVGrasterizer* r;
    ~RasterizerDeleter() { nsvgDeleteRasterizer(r); }
};

// The picture is anchored top-left and scaled by the smaller ratio, so that
// a picture that is not square is never cut.
bool renderFitted(NSVGimage* image, unsigned char* dst, unsigned width, unsigned height, int stride,
                  const SvgParameters& params)
{
    NSVGrasterizer* r = nsvgCreateRasterizer();
    if (!r)
        return false;
    RasterizerDeleter owner{r};
    const float sx = float(width) / image->width;
    const float sy = float(height) / image->height;
    const float scale = sx < sy ? sx : sy;
    if (std::isfinite(scale) && scale > 0) {
        nsvgRasterize(r, image, 0, 0, scale, dst, int(width), int(height), stride, params);
    } else {
        // Nothing of a picture without size can be seen.
        for (unsigned y = 0; y < height; ++y)
            memset(dst + size_t(y) * size_t(stride), 0, size_t(width) * 4);
    }
    return true;
}

} // namespace

NSVGrasterizer* nsvgCreateRasterizer()
{
    NSVGrasterizer* r = static_cast<NSVGrasterizer*>(calloc(1, sizeof(NSVGrasterizer)));
    if (!r)
        return nullptr;
    r->tessTol = 0.25f;
    r->distTol = 0.01f;
    return r;
}

void nsvgDeleteRasterizer(NSVGrasterizer* r)
{
    if (!r)
        return;
    for (NSVGedgePage* p = r->pages; p;) {
        NSVGedgePage* next = p->next;
        free(p);
        p = next;
    }
    free(r->edges);
    free(r->points);
    free(r->points2);
    free(r->scanline);
    free(r);
}

void nsvgRasterize(NSVGrasterizer* r, NSVGimage* image, float tx, float ty, float scale, unsigned char* dst, int w,
                   int h, int stride, const SvgParameters& params)
{
    if (!r || !image || !dst || w <= 0 || h <= 0)
        return;
    r->bitmap = dst;
    r->width = w;
    r->height = h;
    r->stride = stride;
    if (w > r->cscanline) {
        unsigned char* row = static_cast<unsigned char*>(realloc(r->scanline, size_t(w)));
        if (!row)
            return;
        r->scanline = row;
        r->cscanline = w;
    }
    for (int i = 0; i < h; ++i)
        memset(&dst[size_t(i) * size_t(stride)], 0, size_t(w) * 4);

    for (NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        if (!(shape->flags & NSVG_FLAGS_VISIBLE))
            continue;
        if (shape->fill.type != NSVG_PAINT_NONE) {
            resetForShape(r);
            flattenShape(r, shape, scale);
            paintEdges(r, tx, ty, scale, &shape->fill, shape, params, shape->fillRule);
        }
        if (shape->stroke.type != NSVG_PAINT_NONE && shape->strokeWidth * scale > 0.01f) {
            resetForShape(r);
            flattenShapeStroke(r, shape, scale);
            paintEdges(r, tx, ty, scale, &shape->stroke, shape, params, NSVG_FILLRULE_NONZERO);
        }
    }

    unpremultiplyAlpha(dst, w, h, stride);
    r->bitmap = nullptr;
    r->width = 0;
    r->height = 0;
    r->stride = 0;
}

uint32_t rgb(unsigned char r, unsigned char g, unsigned char b)
{
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8);
}

uint32_t convertRgbToNSVGRgb(uint32_t c)
{
    const uint32_t red = c >> 24, green = (c >> 16) & 0xff, blue = (c >> 8) & 0xff;
    return 0xFF000000u | (blue << 16) | (green << 8) | red;
}

} // namespace nano___

// ---- Wrappers --------------------------------------------------------------

namespace {

class SvgImage {
public:
    SvgImage() = default;
    ~SvgImage() { reset(nullptr); }
    SvgImage(const SvgImage&) = delete;
    SvgImage& operator=(const SvgImage&) = delete;

    void reset(nano___::NSVGimage* image)
    {
        nano___::nsvgDelete(_image);
        _image = image;
    }
    nano___::NSVGimage* get() const { return _image; }
    nano___::NSVGimage* operator->() const
    {
        ADT_ASSERT(_image);
        return _image;
    }

private:
    nano___::NSVGimage* _image = nullptr;
};

// Hands the reader writable text: the string is made unique first, and an
// empty string gets a buffer of its own rather than the shared empty block.
nano___::NSVGimage* parseText(adt::LongString& text)
{
    if (text.Length() == 0) {
        char empty[1] = {'\0'};
        return nano___::nsvgParse(empty, "px", 96);
    }
    text.Unique();
    return nano___::nsvgParse(text.Data(), "px", 96);
}

} // namespace

struct SvgIcon::Internal {
    SvgImage image;
};

SvgIcon::SvgIcon() : _internal(new Internal) {}

SvgIcon::~SvgIcon() = default;

bool SvgIcon::parse(adt::LongString&& text)
{
    _internal->image.reset(nullptr);
    _internal->image.reset(parseText(text));
    return _internal->image.get() != nullptr;
}

bool SvgIcon::renderABGR(unsigned char* dst, unsigned width, unsigned height, int stride,
                         const SvgParameters& params) const
{
    nano___::NSVGimage* image = _internal->image.get();
    if (!image)
        return false;
    return nano___::renderFitted(image, dst, width, height, stride, params);
}

bool renderSVG(adt::LongString&& text, unsigned char* dst, unsigned width, unsigned height, int stride)
{
    SvgImage image;
    image.reset(parseText(text));
    if (!image.get())
        return false;
    return nano___::renderFitted(image.get(), dst, width, height, stride, DefaultParameters);
}
