// The transformation matrix and the path: points collected between a begin
// and an end call in device pixels, then handed to the current painter.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/paint_painter.h"

void Fl_Graphics_Driver::push_matrix()
{
    if (sptr == matrix_stack_max) {
        Fl::error("fl_push_matrix(): matrix stack overflow.");
        return;
    }
    stack[sptr++] = m;
}

void Fl_Graphics_Driver::pop_matrix()
{
    if (sptr == 0) {
        Fl::error("fl_pop_matrix(): matrix stack underflow.");
        return;
    }
    m = stack[--sptr];
}

void Fl_Graphics_Driver::mult_matrix(double a, double b, double c, double d, double x, double y)
{
    matrix o;
    o.a = a * m.a + b * m.c;
    o.b = a * m.b + b * m.d;
    o.c = c * m.a + d * m.c;
    o.d = c * m.b + d * m.d;
    o.x = x * m.a + y * m.c + m.x;
    o.y = x * m.b + y * m.d + m.y;
    m = o;
}

void Fl_Graphics_Driver::rotate(double d)
{
    if (d == 0)
        return;
    double s;
    double c;
    // Right angles exactly, so that rotated symbols stay on whole pixels.
    if (d == 90) {
        s = 1;
        c = 0;
    } else if (d == 180) {
        s = 0;
        c = -1;
    } else if (d == 270 || d == -90) {
        s = -1;
        c = 0;
    } else {
        s = std::sin(d * M_PI / 180);
        c = std::cos(d * M_PI / 180);
    }
    mult_matrix(c, -s, s, c, 0, 0);
}

void Fl_Graphics_Driver::begin_points()
{
    n = 0;
    what = POINT_;
}

void Fl_Graphics_Driver::begin_line()
{
    n = 0;
    what = LINE;
}

void Fl_Graphics_Driver::begin_loop()
{
    n = 0;
    what = LOOP;
}

void Fl_Graphics_Driver::begin_polygon()
{
    n = 0;
    what = POLYGON;
}

void Fl_Graphics_Driver::begin_complex_polygon()
{
    begin_polygon();
    gap_ = 0;
}

void Fl_Graphics_Driver::transformed_vertex0(int x, int y)
{
    if (n > 0 && p[n - 1].x == x && p[n - 1].y == y)
        return;
    if (n == p_size) {
        p_size = p_size ? 2 * p_size : 16;
        p = static_cast<SDL_Point*>(realloc(p, sizeof(SDL_Point) * size_t(p_size)));
    }
    p[n++] = SDL_Point{x, y};
}

void Fl_Graphics_Driver::transformed_vertex(double xf, double yf)
{
    transformed_vertex0(int(std::nearbyint(xf)), int(std::nearbyint(yf)));
}

void Fl_Graphics_Driver::vertex(double x, double y)
{
    transformed_vertex0(int(transform_x(x, y)), int(transform_y(x, y)));
}

void Fl_Graphics_Driver::fixloop()
{
    while (n > 2 && p[n - 1].x == p[0].x && p[n - 1].y == p[0].y)
        --n;
}

void Fl_Graphics_Driver::end_points()
{
    paint::draw->primitive(paint::Points, reinterpret_cast<int*>(p), n, 0, 0);
}

void Fl_Graphics_Driver::end_line()
{
    if (n < 2) {
        end_points();
        return;
    }
    if (what == LOOP)
        paint::draw->primitive(paint::LineLoop, reinterpret_cast<int*>(p), n, 0, 0);
    else
        paint::draw->polylineStrip(p, n);
}

void Fl_Graphics_Driver::end_loop()
{
    fixloop();
    if (n > 2)
        transformed_vertex0(p[0].x, p[0].y);
    end_line();
}

void Fl_Graphics_Driver::end_polygon()
{
    fixloop();
    if (n == 3)
        polygon(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
    else if (n == 4)
        polygon(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    else if (n < 3)
        end_line();
}

void Fl_Graphics_Driver::gap()
{
    while (n > gap_ + 2 && p[n - 1].x == p[gap_].x && p[n - 1].y == p[gap_].y)
        --n;
    if (n > gap_ + 2) {
        transformed_vertex0(p[gap_].x, p[gap_].y);
        gap_ = n;
    } else {
        n = gap_;
    }
}

void Fl_Graphics_Driver::end_complex_polygon()
{
    gap();
    if (n < 3)
        end_line();
}

void Fl_Graphics_Driver::arc(double x, double y, double r, double start, double end)
{
    const double a = start * M_PI / 180;
    double dx = r * std::cos(a);
    double dy = -r * std::sin(a);
    vertex(x + dx, y + dy);

    const double r1 = std::hypot(transform_dx(r, 0), transform_dy(r, 0));
    const double r2 = std::hypot(transform_dx(0, r), transform_dy(0, r));
    const double rmin = std::max(std::min(r1, r2), 2.0);
    // The largest step whose chord strays at most 1/8 pixel from the arc.
    const double epsilon = 2 * std::acos(1.0 - 0.125 / rmin);
    const double sweep = end * M_PI / 180 - a;
    const int segments = 2 * int(std::ceil(std::fabs(sweep) / epsilon));
    if (segments == 0)
        return;
    const double step = sweep / segments;
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    for (int i = 0; i < segments; ++i) {
        const double rx = cs * dx + sn * dy;
        dy = -sn * dx + cs * dy;
        dx = rx;
        vertex(x + dx, y + dy);
    }
}

void Fl_Graphics_Driver::curve(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3,
                               double Y3)
{
    double x = transform_x(X0, Y0);
    double y = transform_y(X0, Y0);
    const double x1 = transform_x(X1, Y1);
    const double y1 = transform_y(X1, Y1);
    const double x2 = transform_x(X2, Y2);
    const double y2 = transform_y(X2, Y2);
    const double x3 = transform_x(X3, Y3);
    const double y3 = transform_y(X3, Y3);

    transformed_vertex(x, y);

    // The larger of two cross products tells how far the control points
    // stray, and so how many segments keep the curve smooth.
    const double a1 = std::fabs((x - x2) * (y3 - y1) - (y - y2) * (x3 - x1));
    const double a2 = std::fabs((x - x3) * (y2 - y1) - (y - y3) * (x2 - x1));
    int segments = int(std::sqrt(std::max(a1, a2)) / 4);
    if (segments > 1) {
        segments = std::min(segments, 100);
        const double e = 1.0 / segments;

        const double xa = x3 - 3 * x2 + 3 * x1 - x;
        const double xb = 3 * (x2 - 2 * x1 + x);
        const double xc = 3 * (x1 - x);
        double dx1 = ((xa * e + xb) * e + xc) * e;
        const double dx3 = 6 * xa * e * e * e;
        double dx2 = dx3 + 2 * xb * e * e;

        const double ya = y3 - 3 * y2 + 3 * y1 - y;
        const double yb = 3 * (y2 - 2 * y1 + y);
        const double yc = 3 * (y1 - y);
        double dy1 = ((ya * e + yb) * e + yc) * e;
        const double dy3 = 6 * ya * e * e * e;
        double dy2 = dy3 + 2 * yb * e * e;

        for (int i = 2; i < segments; ++i) {
            x += dx1;
            dx1 += dx2;
            dx2 += dx3;
            y += dy1;
            dy1 += dy2;
            dy2 += dy3;
            transformed_vertex(x, y);
        }
        transformed_vertex(x + dx1, y + dy1);
    }
    transformed_vertex(x3, y3);
}

void Fl_Graphics_Driver::circle(double x, double y, double r)
{
    const double xt = transform_x(x, y);
    const double yt = transform_y(x, y);
    const double rx = r * (m.c ? std::sqrt(m.a * m.a + m.c * m.c) : std::fabs(m.a));
    const double ry = r * (m.b ? std::sqrt(m.b * m.b + m.d * m.d) : std::fabs(m.d));
    const int llx = int(std::nearbyint(xt - rx));
    const int w = int(std::nearbyint(xt + rx)) - llx;
    const int lly = int(std::nearbyint(yt - ry));
    const int h = int(std::nearbyint(yt + ry)) - lly;
    pie(llx, lly, w, h, 0, 360);
}

void Fl_Graphics_Driver::arc(int x, int y, int w, int h, double a1, double a2)
{
    if (w < 1 || h < 1)
        return;
    paint::draw->arc(x, y, w, h, a1, a2, false);
}

void Fl_Graphics_Driver::pie(int x, int y, int w, int h, double a1, double a2)
{
    if (w < 1 || h < 1)
        return;
    paint::draw->arc(x, y, w, h, a1, a2, true);
}

void Fl_Graphics_Driver::line_style(int, int, char*) {}
