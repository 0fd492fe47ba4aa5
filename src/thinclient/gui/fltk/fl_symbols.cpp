// The @-symbols: a hash table of named vector drawings and the parser of
// the modifiers between the '@' and the name. Every drawing goes through the
// path operations, which fill triangles and quadrilaterals only: the parts
// of more points, and the complex polygons, show as their outlines.

#include "thinclient/gui/fltk/fl_symbols.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

struct SYMBOL {
    const char* name;
    void (*drawit)(Fl_Color);
    // 0: drawn unscaled at the box centre; 1: scaled and rotated to the box;
    // 3: the return arrow, drawn by fl_return_arrow.
    char scalable;
    char occupied;
};

constexpr int MAXSYMBOL = 211; // a prime, so that every step visits every slot
constexpr int MaxSymbolCount = 105;

SYMBOL symbols[MAXSYMBOL];
int symbnumb = -1;

int find(const char* name)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
    const size_t len = std::strlen(name);
    int pos;
    int step;
    if (len == 0) {
        pos = 0;
        step = 1;
    } else if (len == 1) {
        pos = s[0] % MAXSYMBOL;
        step = (3 * s[0]) % MAXSYMBOL;
    } else if (len == 2) {
        pos = (31 * s[0] + s[1]) % MAXSYMBOL;
        step = (51 * s[0] + 3 * s[1]) % MAXSYMBOL;
    } else {
        pos = (71 * s[0] + 31 * s[1] + s[2]) % MAXSYMBOL;
        step = (51 * s[0] + 3 * s[1]) % MAXSYMBOL;
    }
    if (step == 0)
        step = 1;
    while (symbols[pos].occupied && std::strcmp(symbols[pos].name, name) != 0)
        pos = (pos + step) % MAXSYMBOL;
    return pos;
}

// --- Drawing helpers, all in the symbol square -1..1 with y downward.

Fl_Color outlineColor(Fl_Color col)
{
    return fl_color_average(col, FL_BLACK, 0.67f);
}

Fl_Color lightColor(Fl_Color col)
{
    return fl_color_average(col, FL_WHITE, 0.67f);
}

Fl_Color paleColor(Fl_Color col)
{
    return fl_color_average(col, FL_WHITE, 0.25f);
}

void setOutline(Fl_Color col)
{
    fl_color(outlineColor(col));
}

struct Pt {
    double x, y;
};

template <size_t N>
void vertices(const Pt (&pts)[N])
{
    for (const Pt& p : pts)
        fl_vertex(p.x, p.y);
}

template <size_t N>
void polygon(const Pt (&pts)[N])
{
    fl_begin_polygon();
    vertices(pts);
    fl_end_polygon();
}

template <size_t N>
void complexPolygon(const Pt (&pts)[N])
{
    fl_begin_complex_polygon();
    vertices(pts);
    fl_end_complex_polygon();
}

template <size_t N>
void loop(const Pt (&pts)[N])
{
    fl_begin_loop();
    vertices(pts);
    fl_end_loop();
}

template <size_t N>
void filledOutlined(const Pt (&pts)[N], Fl_Color col)
{
    fl_color(col);
    polygon(pts);
    setOutline(col);
    loop(pts);
}

void rectangle(double x1, double y1, double x2, double y2, Fl_Color col)
{
    const Pt corners[] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    filledOutlined(corners, col);
}

void triangleRight(double left, double tip, Fl_Color col)
{
    const Pt pts[] = {{left, -0.8}, {tip, 0.0}, {left, 0.8}};
    filledOutlined(pts, col);
}

// --- The built-in symbols.

void draw_arrow1(Fl_Color col)
{
    fl_color(col);
    const Pt shaft[] = {{-0.8, -0.4}, {-0.8, 0.4}, {0.0, 0.4}, {0.0, -0.4}};
    polygon(shaft);
    const Pt head[] = {{0.0, 0.8}, {0.8, 0.0}, {0.0, -0.8}, {0.0, -0.4}, {0.0, 0.4}};
    polygon(head);
    setOutline(col);
    const Pt outline[] = {{-0.8, -0.4}, {-0.8, 0.4}, {0.0, 0.4}, {0.0, 0.8}, {0.8, 0.0}, {0.0, -0.8}, {0.0, -0.4}};
    loop(outline);
}

void draw_arrow2(Fl_Color col)
{
    triangleRight(-0.3, 0.5, col);
}

void draw_arrow3(Fl_Color col)
{
    triangleRight(0.1, 0.9, col);
    triangleRight(-0.7, 0.1, col);
}

void draw_arrowbar(Fl_Color col)
{
    triangleRight(-0.6, 0.2, col);
    rectangle(0.2, -0.8, 0.6, 0.8, col);
}

void draw_arrowbox(Fl_Color col)
{
    triangleRight(-0.6, 0.2, col);
    const Pt box[] = {{0.2, -0.8}, {0.2, 0.8}, {0.6, 0.8}, {0.6, -0.8}};
    fl_color(col);
    loop(box);
    setOutline(col);
    loop(box);
}

void draw_bararrow(Fl_Color col)
{
    rectangle(-0.5, -0.8, -0.1, 0.8, col);
    triangleRight(0.1, 0.9, col);
}

void rotated180(void (*drawit)(Fl_Color), Fl_Color col)
{
    fl_rotate(180);
    drawit(col);
}

void draw_arrow1_left(Fl_Color col)
{
    rotated180(draw_arrow1, col);
}

void draw_arrow2_left(Fl_Color col)
{
    rotated180(draw_arrow2, col);
}

void draw_arrow3_left(Fl_Color col)
{
    rotated180(draw_arrow3, col);
}

void draw_arrowbar_left(Fl_Color col)
{
    rotated180(draw_arrowbar, col);
}

void draw_arrowbox_left(Fl_Color col)
{
    rotated180(draw_arrowbox, col);
}

void draw_bararrow_left(Fl_Color col)
{
    rotated180(draw_bararrow, col);
}

void draw_doublearrow(Fl_Color col)
{
    fl_color(col);
    const Pt shaft[] = {{-0.35, -0.4}, {-0.35, 0.4}, {0.35, 0.4}, {0.35, -0.4}};
    polygon(shaft);
    const Pt right[] = {{0.35, 0.8}, {0.95, 0.0}, {0.35, -0.8}};
    polygon(right);
    const Pt left[] = {{-0.35, 0.8}, {-0.95, 0.0}, {-0.35, -0.8}};
    polygon(left);
    setOutline(col);
    const Pt outline[] = {{-0.35, -0.4}, {-0.35, -0.8}, {-0.95, 0.0}, {-0.35, 0.8}, {-0.35, 0.4},
                          {0.35, 0.4},   {0.35, 0.8},   {0.95, 0.0},  {0.35, -0.8}, {0.35, -0.4}};
    loop(outline);
}

void draw_arrow(Fl_Color col)
{
    const Pt head[] = {{0.65, 0.1}, {1.0, 0.0}, {0.65, -0.1}};
    for (const Fl_Color c : {col, outlineColor(col)}) {
        fl_color(c);
        polygon(head);
        fl_begin_line();
        fl_vertex(-1.0, 0.0);
        fl_vertex(0.65, 0.0);
        fl_end_line();
    }
}

void draw_plus(Fl_Color col)
{
    fl_color(col);
    const Pt across[] = {{-0.9, -0.15}, {-0.9, 0.15}, {0.9, 0.15}, {0.9, -0.15}};
    polygon(across);
    const Pt down[] = {{-0.15, -0.9}, {-0.15, 0.9}, {0.15, 0.9}, {0.15, -0.9}};
    polygon(down);
    setOutline(col);
    const Pt outline[] = {{-0.9, -0.15}, {-0.9, 0.15}, {-0.15, 0.15}, {-0.15, 0.9}, {0.15, 0.9},  {0.15, 0.15},
                          {0.9, 0.15},   {0.9, -0.15}, {0.15, -0.15}, {0.15, -0.9}, {-0.15, -0.9}, {-0.15, -0.15}};
    loop(outline);
}

void draw_arrow1bar(Fl_Color col)
{
    draw_arrow1(col);
    rectangle(0.6, -0.8, 0.9, 0.8, col);
}

void draw_square(Fl_Color col)
{
    rectangle(-1, -1, 1, 1, col);
}

void draw_circle(Fl_Color col)
{
    // A circle is filled at once, so the outline pass covers the first one.
    fl_color(col);
    fl_begin_polygon();
    fl_circle(0, 0, 1);
    fl_end_polygon();
    setOutline(col);
    fl_begin_loop();
    fl_circle(0, 0, 1);
    fl_end_loop();
}

void draw_line(Fl_Color col)
{
    fl_color(col);
    fl_begin_line();
    fl_vertex(-1.0, 0.0);
    fl_vertex(1.0, 0.0);
    fl_end_line();
}

void draw_menu(Fl_Color col)
{
    rectangle(-0.65, 0.85, 0.65, -0.25, col);
    rectangle(-0.65, -0.6, 0.65, -1.0, col);
}

// The light edges face the top left, as on a raised frame.
void drawShadedTriangle(Fl_Color lightEdges, Fl_Color darkEdge)
{
    fl_color(lightEdges);
    fl_begin_line();
    fl_vertex(-0.8, 0.8);
    fl_vertex(-0.8, -0.8);
    fl_vertex(0.8, 0.0);
    fl_end_line();
    fl_color(darkEdge);
    fl_begin_line();
    fl_vertex(0.8, 0.0);
    fl_vertex(-0.8, 0.8);
    fl_end_line();
}

void draw_uparrow(Fl_Color)
{
    drawShadedTriangle(FL_LIGHT3, FL_DARK3);
}

void draw_downarrow(Fl_Color)
{
    drawShadedTriangle(FL_DARK3, FL_LIGHT3);
}

void draw_pause(Fl_Color col)
{
    rectangle(-0.6, -0.8, -0.1, 0.8, col);
    rectangle(0.1, -0.8, 0.6, 0.8, col);
}

void draw_search(Fl_Color col)
{
    const Pt handle[] = {{-0.4, 0.13}, {-1.0, 0.73}, {-0.73, 1.0}, {-0.13, 0.4}};
    fl_color(col);
    polygon(handle);
    setOutline(col);
    fl_begin_polygon();
    fl_circle(0.2, -0.2, 0.6);
    fl_end_polygon();
    loop(handle);
}

void draw_fltk(Fl_Color col)
{
    const Pt f[] = {{-2.0, -0.5}, {-1.1, -0.5}, {-1.1, -0.3}, {-1.8, -0.3}, {-1.8, -0.1},
                    {-1.3, -0.1}, {-1.3, 0.1},  {-1.8, 0.1},  {-1.8, 0.5},  {-2.0, 0.5}};
    const Pt l[] = {{-1.0, -0.5}, {-0.8, -0.5}, {-0.8, 0.3}, {-0.1, 0.3}, {-0.1, 0.5}, {-1.0, 0.5}};
    const Pt t[] = {{0.0, -0.5}, {0.9, -0.5}, {0.9, -0.3}, {0.55, -0.3},
                    {0.55, 0.5}, {0.35, 0.5}, {0.35, -0.3}, {0.0, -0.3}};
    const Pt k[] = {{1.0, -0.5}, {1.2, -0.5}, {1.2, -0.1}, {1.75, -0.5}, {2.0, -0.5}, {1.4, 0.0},
                    {2.0, 0.5},  {1.75, 0.5}, {1.2, 0.1},  {1.2, 0.5},   {1.0, 0.5}};
    fl_color(col);
    complexPolygon(f);
    complexPolygon(l);
    complexPolygon(t);
    complexPolygon(k);
    setOutline(col);
    loop(f);
    loop(l);
    loop(t);
    loop(k);
}

void draw_filenew(Fl_Color col)
{
    const Pt page[] = {{-0.7, -1.0}, {0.1, -1.0}, {0.7, -0.4}, {0.7, 1.0}, {-0.7, 1.0}};
    const Pt corner[] = {{0.1, -1.0}, {0.1, -0.4}, {0.7, -0.4}};
    fl_color(col);
    complexPolygon(page);
    fl_color(lightColor(col));
    polygon(corner);
    setOutline(col);
    loop(page);
    fl_begin_line();
    vertices(corner);
    fl_end_line();
}

void draw_fileopen(Fl_Color col)
{
    const Pt back[] = {{-1.0, 0.7}, {-1.0, -0.7}, {-0.5, -0.7}, {-0.3, -0.5},
                       {0.6, -0.5}, {0.6, -0.3},  {0.6, 0.7}};
    const Pt flap[] = {{-1.0, 0.7}, {-0.6, -0.3}, {1.0, -0.3}, {0.6, 0.7}};
    fl_color(col);
    complexPolygon(back);
    fl_color(lightColor(col));
    polygon(flap);
    setOutline(col);
    loop(back);
    loop(flap);
}

void draw_disk(Fl_Color col)
{
    const Pt body[] = {{-0.9, -1.0}, {0.9, -1.0}, {1.0, -0.9}, {1.0, 0.9},
                       {0.9, 1.0},   {-0.9, 1.0}, {-1.0, 0.9}, {-1.0, -0.9}};
    const Pt label[] = {{-0.7, -1.0}, {-0.7, -0.4}, {0.7, -0.4}, {0.7, -1.0}};
    const Pt shutter[] = {{-0.7, 0.0}, {-0.7, 1.0}, {0.7, 1.0}, {0.7, 0.0}};
    const Pt notch[] = {{0.2, 0.2}, {0.2, 0.8}, {0.45, 0.8}, {0.45, 0.2}};
    fl_color(col);
    complexPolygon(body);
    fl_color(lightColor(col));
    polygon(label);
    polygon(shutter);
    fl_color(col);
    polygon(notch);
    setOutline(col);
    loop(body);
}

void draw_filesave(Fl_Color col)
{
    draw_disk(col);
}

void draw_filesaveas(Fl_Color col)
{
    draw_disk(col);
    const Pt shaft[] = {{0.9, -0.9}, {0.9, -0.7}, {0.3, -0.1}, {0.1, -0.3}, {0.7, -0.9}};
    const Pt tip[] = {{0.3, -0.1}, {0.1, -0.3}, {-0.05, 0.05}};
    fl_color(paleColor(col));
    complexPolygon(shaft);
    setOutline(col);
    loop(shaft);
    polygon(tip);
}

void draw_fileprint(Fl_Color col)
{
    const Pt body[] = {{-0.8, -0.2}, {0.8, -0.2}, {1.0, 0.0}, {1.0, 0.6}, {-1.0, 0.6}, {-1.0, 0.0}};
    const Pt paper[] = {{-0.6, -1.0}, {-0.6, 0.0}, {0.6, 0.0}, {0.6, -1.0}};
    const Pt front[] = {{-0.6, 0.6}, {-0.6, 1.0}, {0.6, 1.0}, {0.6, 0.6}};
    fl_color(col);
    complexPolygon(body);
    fl_color(paleColor(col));
    polygon(paper);
    fl_color(lightColor(col));
    polygon(front);
    setOutline(col);
    loop(body);
    loop(paper);
    loop(front);
}

void roundArrowPoints(double da)
{
    fl_vertex(-0.1, 0.0);
    fl_vertex(-1.0, 0.0);
    fl_vertex(-1.0, 0.9);
    double a = 140.0;
    double r = 1.0;
    for (int i = 0; i < 27; ++i) {
        const double rad = a * M_PI / 180.0;
        fl_vertex(r * std::cos(rad), r * std::sin(rad));
        a -= da;
        r -= 0.005;
    }
    for (int i = 0; i < 28; ++i) {
        const double rad = a * M_PI / 180.0;
        fl_vertex(r * std::cos(rad), r * std::sin(rad));
        a += da;
        r -= 0.015;
    }
}

void draw_round_arrow(Fl_Color col, double da)
{
    fl_color(col);
    fl_begin_complex_polygon();
    roundArrowPoints(da);
    fl_end_complex_polygon();
    setOutline(col);
    fl_begin_loop();
    roundArrowPoints(da);
    fl_end_loop();
}

void draw_refresh(Fl_Color col)
{
    draw_round_arrow(col, 5);
    fl_rotate(180);
    draw_round_arrow(col, 5);
}

void draw_reload(Fl_Color col)
{
    fl_rotate(-135);
    draw_round_arrow(col, 10);
}

void draw_undo(Fl_Color col)
{
    fl_translate(0, 0.2);
    fl_scale(1, -1);
    draw_round_arrow(col, 6);
}

void draw_redo(Fl_Color col)
{
    fl_scale(-1, 1);
    draw_undo(col);
}

void fl_init_symbols()
{
    symbnumb = 0;
    struct Builtin {
        const char* name;
        void (*drawit)(Fl_Color);
        int scalable;
    };
    static const Builtin builtins[] = {
        {"", draw_arrow1, 1},
        {"->", draw_arrow1, 1},
        {">", draw_arrow2, 1},
        {">>", draw_arrow3, 1},
        {">|", draw_arrowbar, 1},
        {">[]", draw_arrowbox, 1},
        {"|>", draw_bararrow, 1},
        {"<-", draw_arrow1_left, 1},
        {"<", draw_arrow2_left, 1},
        {"<<", draw_arrow3_left, 1},
        {"|<", draw_arrowbar_left, 1},
        {"[]<", draw_arrowbox_left, 1},
        {"<|", draw_bararrow_left, 1},
        {"<->", draw_doublearrow, 1},
        {"-->", draw_arrow, 1},
        {"arrow", draw_arrow, 1},
        {"+", draw_plus, 1},
        {"plus", draw_plus, 1},
        {"->|", draw_arrow1bar, 1},
        {"returnarrow", nullptr, 3},
        {"square", draw_square, 1},
        {"circle", draw_circle, 1},
        {"line", draw_line, 1},
        {"menu", draw_menu, 1},
        {"UpArrow", draw_uparrow, 1},
        {"DnArrow", draw_downarrow, 1},
        {"||", draw_pause, 1},
        {"search", draw_search, 1},
        {"FLTK", draw_fltk, 1},
        {"filenew", draw_filenew, 1},
        {"fileopen", draw_fileopen, 1},
        {"filesave", draw_filesave, 1},
        {"filesaveas", draw_filesaveas, 1},
        {"fileprint", draw_fileprint, 1},
        {"refresh", draw_refresh, 1},
        {"reload", draw_reload, 1},
        {"undo", draw_undo, 1},
        {"redo", draw_redo, 1},
    };
    for (const Builtin& b : builtins)
        fl_add_symbol(b.name, b.drawit, b.scalable);
}

// The rotation in tenths of a degree that a keypad digit points to.
int digitRotation(char c)
{
    switch (c) {
    case '1':
        return 2250;
    case '2':
        return 2700;
    case '3':
        return 3150;
    case '4':
        return 1800;
    case '7':
        return 1350;
    case '8':
        return 900;
    case '9':
        return 450;
    default:
        return 0;
    }
}

} // namespace

int fl_add_symbol(const char* name, void (*drawit)(Fl_Color), int scalable)
{
    if (!name)
        return 0;
    if (symbnumb < 0)
        fl_init_symbols();
    if (symbnumb > MaxSymbolCount)
        return 0;
    const int pos = find(name);
    symbols[pos].name = name;
    symbols[pos].drawit = drawit;
    symbols[pos].scalable = char(scalable);
    symbols[pos].occupied = 1;
    ++symbnumb;
    return 1;
}

int fl_return_arrow(int x, int y, int w, int h)
{
    const int size = w < h ? w : h;
    int d = (size + 2) / 4;
    if (d < 3)
        d = 3;
    int t = (size + 9) / 12;
    if (t < 1)
        t = 1;
    const int x0 = x + (w - 2 * d - 2 * t - 1) / 2;
    const int x1 = x0 + d;
    const int y0 = y + h / 2;
    fl_color(FL_LIGHT3);
    fl_line(x0, y0, x1, y0 + d);
    fl_yxline(x1, y0 + d, y0 + t, x1 + d + 2 * t, y0 - d);
    fl_yxline(x1, y0 - t, y0 - d);
    fl_color(FL_GRAY0);
    fl_line(x0, y0, x1, y0 - d);
    fl_color(FL_DARK3);
    fl_xyline(x1 + 1, y0 - t, x1 + d, y0 - d, x1 + d + 2 * t);
    return 1;
}

int fl_draw_symbol(const char* label, int x, int y, int w, int h, Fl_Color col)
{
    if (!label || label[0] != '@')
        return 0;
    const char* p = label + 1;

    bool equalScale = false;
    if (*p == '#') {
        equalScale = true;
        ++p;
    }
    if ((*p == '-' || *p == '+') && p[1] >= '1' && p[1] <= '9') {
        int n = p[1] - '0';
        if (*p == '+')
            n = -n;
        x += n;
        y += n;
        w -= 2 * n;
        h -= 2 * n;
        p += 2;
    }
    if (w < 10) {
        x -= (10 - w) / 2;
        w = 10;
    }
    if (h < 10) {
        y -= (10 - h) / 2;
        h = 10;
    }
    w = (w - 1) | 1;
    h = (h - 1) | 1;

    bool mirrorX = false;
    bool mirrorY = false;
    if (*p == '$') {
        mirrorX = true;
        ++p;
    }
    if (*p == '%') {
        mirrorY = true;
        ++p;
    }

    int rotation = 0;
    if (*p >= '1' && *p <= '9') {
        rotation = digitRotation(*p);
        ++p;
    } else if (*p == '0') {
        // "0" then one skipped character and three digits of degrees. A label
        // that ends early is read no further than its end.
        ++p;
        const int weights[] = {0, 1000, 100, 10};
        for (int weight : weights) {
            if (!*p)
                break;
            rotation += weight * (*p - '0');
            ++p;
        }
    }

    if (symbnumb < 0)
        fl_init_symbols();
    const int pos = find(p);
    if (!symbols[pos].occupied)
        return 0;
    if (symbols[pos].scalable == 3) {
        fl_return_arrow(x, y, w, h);
        return 1;
    }

    fl_push_matrix();
    fl_translate(x + w / 2, y + h / 2);
    if (symbols[pos].scalable) {
        if (equalScale) {
            if (w < h)
                h = w;
            else
                w = h;
        }
        fl_scale(0.5 * w, 0.5 * h);
        fl_rotate(rotation / 10.0);
        if (mirrorX)
            fl_scale(-1.0, 1.0);
        if (mirrorY)
            fl_scale(1.0, -1.0);
    }
    // An entry added without a drawing draws nothing.
    if (symbols[pos].drawit)
        symbols[pos].drawit(col);
    fl_pop_matrix();
    return 1;
}

void fl_reset_symbols()
{
    for (SYMBOL& s : symbols)
        s = SYMBOL{};
    symbnumb = -1;
}

int fl_symbol_count()
{
    return symbnumb;
}
