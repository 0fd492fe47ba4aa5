// The drawing devices: the graphics driver interface through which every
// widget draws (fl_graphics_driver), and the device base class.
#pragma once

#include <SDL_rect.h>

#include "thinclient/gui/fltk/FL/Enumerations.H"

class Fl_RGB_Image;
class Fl_Pixmap;
class Fl_Bitmap;

// A clip region is one heap rectangle; null means unclipped.
typedef SDL_Rect* Fl_Region;

typedef void (*Fl_Draw_Image_Cb)(void* data, int x, int y, int w, uchar* buf);

class Fl_Device {
public:
    virtual const char* class_name() { return "Fl_Device"; }
    virtual ~Fl_Device() = default;
};

// The base driver keeps the clip stack, the transformation matrix and the
// path being built, and hands every shape and clip change to the current
// painter (paint::draw). Subclasses supply fonts, text and colour.
class Fl_Graphics_Driver : public Fl_Device {
public:
    static constexpr int region_stack_max = 32;
    static constexpr int matrix_stack_max = 32;

    struct matrix {
        double a, b, c, d, x, y;
    };

    // Path modes.
    enum { LINE = 0, LOOP = 1, POLYGON = 2, POINT_ = 3 };

    const char* class_name() override { return "Fl_Graphics_Driver"; }
    ~Fl_Graphics_Driver() override;
    Fl_Graphics_Driver(const Fl_Graphics_Driver&) = delete;
    Fl_Graphics_Driver& operator=(const Fl_Graphics_Driver&) = delete;

    virtual void rect(int x, int y, int w, int h);
    // Filled, with quarter-disc corners of radius min(w, h) × percent / 200;
    // colour becomes the current colour.
    virtual void rounded_rect(int x, int y, int w, int h, Fl_Color colour, int percent);
    // The outline with quarter-circle corners of the radius, at most half the
    // shorter side.
    virtual void rounded_rect(int x, int y, int w, int h, int radius);
    virtual void button_shadow(int x, int y, int w, int h, int radius, int percent);
    virtual void animate_button_press(int x, int y, int w, int h, int radius);
    virtual void rectf(int x, int y, int w, int h);
    // Lines are always drawn solid and one device pixel wide: the style,
    // width and dashes are accepted and ignored.
    virtual void line_style(int style, int width = 0, char* dashes = nullptr);
    virtual void xyline(int x, int y, int x1);
    virtual void xyline(int x, int y, int x1, int y2);
    virtual void xyline(int x, int y, int x1, int y2, int x3);
    virtual void yxline(int x, int y, int y1);
    virtual void yxline(int x, int y, int y1, int x2);
    virtual void yxline(int x, int y, int y1, int x2, int y3);
    virtual void line(int x, int y, int x1, int y1);
    virtual void line(int x, int y, int x1, int y1, int x2, int y2);
    virtual void draw(const char* str, int n, int x, int y);
    virtual void draw(int angle, const char* str, int n, int x, int y);
    virtual void rtl_draw(const char* str, int n, int x, int y);
    virtual void color(Fl_Color c);
    virtual void color(uchar r, uchar g, uchar b);
    virtual void point(int x, int y);
    virtual void loop(int x0, int y0, int x1, int y1, int x2, int y2);
    virtual void loop(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3);
    virtual void polygon(int x0, int y0, int x1, int y1, int x2, int y2);
    virtual void polygon(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3);
    virtual void begin_points();
    virtual void begin_line();
    virtual void begin_loop();
    virtual void begin_polygon();
    virtual void vertex(double x, double y);
    virtual void curve(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3, double Y3);
    // Fills the ellipse at once, whatever path is being built.
    virtual void circle(double x, double y, double r);
    virtual void arc(double x, double y, double r, double start, double end);
    // Device-space ellipse box; a1 is the start angle and a2 the sweep.
    virtual void arc(int x, int y, int w, int h, double a1, double a2);
    virtual void pie(int x, int y, int w, int h, double a1, double a2);
    virtual void end_points();
    virtual void end_line();
    virtual void end_loop();
    // Only triangles and quadrilaterals can be filled: five or more points
    // draw nothing.
    virtual void end_polygon();
    virtual void begin_complex_polygon();
    virtual void gap();
    // Complex polygons cannot be filled: three or more points draw nothing.
    virtual void end_complex_polygon();
    virtual void transformed_vertex(double xf, double yf);
    virtual void push_clip(int x, int y, int w, int h);
    // The part of the rectangle inside the current region: 0 when it lies
    // wholly inside (or there is no region), 1 when reduced, 2 when nothing
    // is left.
    virtual int clip_box(int x, int y, int w, int h, int& X, int& Y, int& W, int& H);
    // 0 when the rectangle cannot show; touching the region counts as visible.
    virtual int not_clipped(int x, int y, int w, int h);
    virtual void push_no_clip();
    virtual void pop_clip();
    // Images are drawn through the painter's image operations, never through
    // the driver: these do nothing.
    virtual void draw_image(const uchar* buf, int X, int Y, int W, int H, int D = 3, int L = 0);
    virtual void draw_image_mono(const uchar* buf, int X, int Y, int W, int H, int D = 1, int L = 0);
    virtual void draw_image(Fl_Draw_Image_Cb cb, void* data, int X, int Y, int W, int H, int D = 3);
    virtual void draw_image_mono(Fl_Draw_Image_Cb cb, void* data, int X, int Y, int W, int H, int D = 1);
    virtual void draw(Fl_RGB_Image* rgb, int XP, int YP, int WP, int HP, int cx, int cy);
    virtual void draw(Fl_Pixmap* pxm, int XP, int YP, int WP, int HP, int cx, int cy);
    virtual void draw(Fl_Bitmap* bm, int XP, int YP, int WP, int HP, int cx, int cy);
    virtual void font(Fl_Font face, Fl_Fontsize size);
    virtual double width(const char* str, int n);
    virtual double width(unsigned int c);
    virtual void text_extents(const char* str, int n, int& dx, int& dy, int& w, int& h);
    virtual int height();
    virtual int descent();

    Fl_Color color() const { return currentColor; }
    Fl_Font font() const { return currentFont; }
    Fl_Fontsize size() const { return currentSize; }

    // Re-applies the current region to the painter.
    void restore_clip();
    // Replaces the current region (null: unclipped); the stack owns r.
    void clip_region(Fl_Region r);
    Fl_Region clip_region() const { return clipStack[clipTop]; }
    // Moves on at every change of the effective clip, so that code can tell
    // whether the clip changed since it last looked.
    int clipStateNumber = 0;

    void push_matrix();
    void pop_matrix();
    void mult_matrix(double a, double b, double c, double d, double x, double y);
    void scale(double x, double y) { mult_matrix(x, 0, 0, y, 0, 0); }
    void scale(double x) { mult_matrix(x, 0, 0, x, 0, 0); }
    void translate(double x, double y) { mult_matrix(1, 0, 0, 1, x, y); }
    void rotate(double d);
    double transform_x(double x, double y) const { return x * m.a + y * m.c + m.x; }
    double transform_y(double x, double y) const { return x * m.b + y * m.d + m.y; }
    double transform_dx(double x, double y) const { return x * m.a + y * m.c; }
    double transform_dy(double x, double y) const { return x * m.b + y * m.d; }

protected:
    Fl_Graphics_Driver();

    void transformed_vertex0(int x, int y);
    void fixloop();

    Fl_Region clipStack[region_stack_max] = {};
    int clipTop = 0;

    matrix m{1, 0, 0, 1, 0, 0};
    matrix stack[matrix_stack_max] = {};
    int sptr = 0;

    int what = LINE;
    // The path being built, in device pixels.
    SDL_Point* p = nullptr;
    int n = 0;
    int p_size = 0;
    int gap_ = 0;

    Fl_Font currentFont = 0;
    Fl_Fontsize currentSize = 0;
    Fl_Color currentColor = 0;

private:
    void applyClip();
};

// The driver all drawing goes through.
extern Fl_Graphics_Driver* fl_graphics_driver;

class Fl_Display_Device;

// A drawing target with its graphics driver; the current surface's driver
// is fl_graphics_driver.
class Fl_Surface_Device : public Fl_Device {
public:
    const char* class_name() override { return "Fl_Surface_Device"; }
    ~Fl_Surface_Device() override = default;
    Fl_Surface_Device(const Fl_Surface_Device&) = delete;
    Fl_Surface_Device& operator=(const Fl_Surface_Device&) = delete;

    // This surface becomes the current one and its driver fl_graphics_driver.
    virtual void set_current();

    Fl_Graphics_Driver* driver() { return _driver; }
    void driver(Fl_Graphics_Driver* graphics_driver) { _driver = graphics_driver; }
    static Fl_Surface_Device* surface() { return _surface; }
    // The display device, made on first use.
    static Fl_Display_Device* default_surface();

protected:
    explicit Fl_Surface_Device(Fl_Graphics_Driver* graphics_driver) : _driver(graphics_driver) {}

private:
    Fl_Graphics_Driver* _driver;
    static Fl_Surface_Device* _surface;
};

// The screen. There is one, made before main runs, over the SDL driver.
class Fl_Display_Device : public Fl_Surface_Device {
public:
    const char* class_name() override { return "Fl_Display_Device"; }
    // Becomes the current surface at once.
    explicit Fl_Display_Device(Fl_Graphics_Driver* graphics_driver);

    // Made with its driver on the first call; the same device afterwards.
    static Fl_Display_Device* display_device();

private:
    static Fl_Display_Device* _display;
};
