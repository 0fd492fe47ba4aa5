#include "thinclient/gui/widgets/gui_bar_button.h"

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_paint_offscreen.h"

namespace gui {

namespace {

constexpr Fl_Color CloseRed = 0xe8112300u;
constexpr Fl_Boxtype PushedHighlightBox = Fl_Boxtype(65);
constexpr Fl_Boxtype HoverHighlightBox = Fl_Boxtype(64);

void polyline(std::initializer_list<SDL_Point> points, bool closed)
{
    closed ? fl_begin_loop() : fl_begin_line();
    for (const SDL_Point& p : points)
        fl_vertex(p.x, p.y);
    closed ? fl_end_loop() : fl_end_line();
}

} // namespace

BarButton::BarButton(Style s, Shape sh) : Button(nullptr, 0), style(s), shape(sh)
{
    clear_visible_focus();
}

BarButton::~BarButton() = default;

int BarButton::handle(int event)
{
    if (event == FL_FOCUS)
        return 0;
    return Button::handle(event);
}

void BarButton::draw()
{
    if (shape == Round && style == Close) {
        draw_close_icon(x(), y(), 16, Fl::pushed() == this ? 2 : hover);
        return;
    }
    const int state = (value() ? 1 : 0) + (hover ? 2 : 0);
    bool reuse = _offScreen && _cacheValid && _cachedState == state && _cachedPixelWidth == fl_pixel_width &&
                 _cachedW == w() && _cachedH == h() && _cachedStyle == style && _cachedShape == shape;
    if (reuse && style == Icon && imageId > 0 && imageListStamp != imageListChangeNo())
        reuse = false;
    if (reuse) {
        _offScreen->draw(x(), y());
        return;
    }
    renderSymbol(state);
}

void BarButton::renderSymbol(int state)
{
    ++_renderCount;
    _cacheValid = 1;
    _cachedW = w();
    _cachedH = h();
    _cachedState = state;
    _cachedPixelWidth = fl_pixel_width;
    _cachedStyle = style;
    _cachedShape = shape;
    imageListStamp = imageListChangeNo();
    paint::OffScreenDraw scope(_offScreen, *this);

    fl_font(labelfont(), labelsize());
    int e = fl_height() - 2 * fl_descent();
    if (e >= w() - 3)
        e = w() - 4;

    const int X = x(), Y = y(), W = w(), H = h();
    if (value()) {
        const Fl_Color k = style == Close ? CloseRed : selection_color();
        if (shape == Rect) {
            draw_box(PushedHighlightBox, k);
        } else if (shape == Round) {
            set_full_color(k, 77);
            fl_pie(X + 1, Y + 1, W - 2, H - 2, 0, 360);
        }
    } else if (hover) {
        const Fl_Color k = style == Close ? CloseRed : color();
        if (shape == Rect) {
            draw_box(HoverHighlightBox, k);
        } else if (shape == Round) {
            set_full_color(k, 88);
            fl_pie(X + 1, Y + 1, W - 2, H - 2, 0, 360);
        }
    } else if (style == ArrowLeft || style == ArrowRight) {
        draw_box(FL_FLAT_BOX, color());
    }

    fl_color(labelcolor());
    const int d = (W - e) / 2;
    const int x0 = X + d;
    const int y0 = Y + d;
    const int half = x0 + e / 2;
    switch (style) {
    case Icon:
        if (imageId > 0)
            draw_image(imageId, 0, X + (W - 16) / 2, Y + (H - 16) / 2, false);
        else
            draw_label();
        break;
    case Restore:
        polyline({{x0 + e - 3, y0 + e - 3},
                  {x0 + e - 3, y0 + e - 1},
                  {x0 + 1, y0 + e - 1},
                  {x0 + 1, y0 + 3},
                  {x0 + 3, y0 + 3},
                  {x0 + 3, y0 + 1},
                  {x0 + e - 1, y0 + 1},
                  {x0 + e - 1, y0 + e - 3},
                  {x0 + e - 3, y0 + e - 3},
                  {x0 + e - 3, y0 + 3},
                  {x0 + 3, y0 + 3}},
                 false);
        break;
    case Maximize:
        fl_rect(x0 + 1, y0 + 1, e - 1, e - 1);
        break;
    case Minimize:
        fl_line(x0, y0 + e - 4, x0 + e - 1, y0 + e - 4);
        fl_line(x0, y0 + e - 3, x0 + e - 1, y0 + e - 3);
        break;
    case Close:
        if (hover)
            fl_color(FL_WHITE);
        fl_line(x0 + 1, y0 + 1, x0 + e - 2, y0 + e - 2);
        fl_line(x0 + e - 2, y0 + 1, x0 + 1, y0 + e - 2);
        break;
    case Chevron:
        polyline({{half - 5, y0 + 4}, {half - 1, y0 + 8}, {half + 3, y0 + 4}}, false);
        break;
    case ArrowLeft:
    case ArrowRight:
        draw_arrow_icon(X, Y, W, H, style == ArrowLeft ? 1 : 2, 7, active_r() != 0, FL_BLACK, false);
        break;
    case TriangleDown:
        polyline({{half - 5, y0 + 2}, {half - 1, y0 + 8}, {half + 3, y0 + 2}}, true);
        break;
    case TriangleUp:
        polyline({{half - 5, y0 + 8}, {half - 1, y0 + 2}, {half + 3, y0 + 8}}, true);
        break;
    default:
        break;
    }
    scope.flush();
}

} // namespace gui
