#include "thinclient/gui/fltk/fl_cursor.h"

#include <algorithm>
#include <cstddef>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_services.h"

namespace schemes {

SDL_Cursor* move_crs = nullptr;
SDL_Cursor* glue_crs = nullptr;
SDL_Cursor* rotatept_crs = nullptr;
SDL_Cursor* movept_crs = nullptr;
SDL_Cursor* view_crs = nullptr;
SDL_Cursor* rect_crs = nullptr;
SDL_Cursor* ellipse_crs = nullptr;
SDL_Cursor* pie_crs = nullptr;
SDL_Cursor* text_crs = nullptr;
SDL_Cursor* image_crs = nullptr;
SDL_Cursor* poly_crs = nullptr;
SDL_Cursor* polygon_crs = nullptr;
SDL_Cursor* spline_crs = nullptr;
SDL_Cursor* region_crs = nullptr;
SDL_Cursor* movedelpt_crs = nullptr;
SDL_Cursor* movearrows_crs = nullptr;
SDL_Cursor* inspt_crs = nullptr;
SDL_Cursor* add_crs = nullptr;
SDL_Cursor* for_draging_crs = nullptr;
SDL_Cursor* for_drag_crs = nullptr;
SDL_Cursor* for_move_crs = nullptr;
SDL_Cursor* split_crs = nullptr;
SDL_Cursor* split_polygon_crs = nullptr;
SDL_Cursor* eye_dropper_crs = nullptr;
SDL_Cursor* rotate_crs = nullptr;
SDL_Cursor* free_form_crs = nullptr;

} // namespace schemes

int32_t Fl_X::cursor_hint_shift = 30;

namespace {

// The outermost window w lies in, or w itself.
Fl_Window* outermostWindow(Fl_Window* w)
{
    for (Fl_Window* up = w->window(); up; up = up->window())
        w = up;
    return w;
}

// The image cursors are drawn for size class 2: 32 pixels times the pixel width.
constexpr int CURSOR_SIZE_CLASS = 2;
constexpr int MOVE_CURSOR_IMAGE = 4273;
constexpr int FIRST_DIAGRAM_CURSOR = 100;

struct DiagramCursor {
    SDL_Cursor** slot;
    int image;
    // In units of the pixel width, at most 2.
    int hotX;
    int hotY;
};

// Indexed by the toolkit cursor value less 100.
const DiagramCursor diagramCursors[] = {
    {&schemes::move_crs, 4282, 0, 0},         {&schemes::glue_crs, 4280, 11, 12},
    {&schemes::rotatept_crs, 4301, 15, 15},   {&schemes::movept_crs, 4287, 0, 0},
    {&schemes::view_crs, 4308, 10, 11},       {&schemes::rect_crs, 4297, 10, 11},
    {&schemes::ellipse_crs, 4277, 12, 12},    {&schemes::pie_crs, 4291, 10, 12},
    {&schemes::text_crs, 4306, 8, 9},         {&schemes::image_crs, 4281, 8, 9},
    {&schemes::poly_crs, 4293, 8, 8},         {&schemes::polygon_crs, 4294, 8, 8},
    {&schemes::spline_crs, 4302, 8, 8},       {&schemes::region_crs, 4298, 8, 8},
    {&schemes::movedelpt_crs, 4284, 15, 15},  {&schemes::movearrows_crs, 4283, 14, 15},
    {&schemes::inspt_crs, 4272, 0, 0},        {&schemes::add_crs, 4271, 0, 0},
    {&schemes::for_draging_crs, 4295, 7, 2},  {&schemes::for_drag_crs, 4295, 7, 0},
    {&schemes::for_move_crs, 4273, 0, 0},     {&schemes::split_crs, 4303, 6, 15},
    {&schemes::split_polygon_crs, 4305, 8, 8}, {&schemes::eye_dropper_crs, 4278, 7, 24},
    {&schemes::rotate_crs, 4300, 8, 10},      {&schemes::free_form_crs, 4279, 22, 20},
};
constexpr int DIAGRAM_CURSOR_COUNT = int(sizeof diagramCursors / sizeof diagramCursors[0]);
static_assert(DIAGRAM_CURSOR_COUNT == 26);

SDL_Cursor* systemCursors[SDL_NUM_SYSTEM_CURSORS] = {};
SDL_Cursor* moveCursor = nullptr;

SDL_Cursor* systemCursor(SDL_SystemCursor id)
{
    // Not kept when SDL cannot make it (no video yet): the next use tries again.
    if (!systemCursors[id])
        systemCursors[id] = SDL_CreateSystemCursor(id);
    return systemCursors[id];
}

void showSystemCursor(SDL_SystemCursor id)
{
    if (SDL_Cursor* c = systemCursor(id))
        SDL_SetCursor(c);
}

SDL_Cursor* buildImageCursor(int image, int hotX, int hotY)
{
    // The images grow with the pixel width, the hot spots only up to twice.
    const int m = std::min(fl_pixel_width, 2);
    return paint::toolkitPaintServices().createCursor(image, CURSOR_SIZE_CLASS, hotX * m, hotY * m);
}

// Shows the cached image cursor, building it first when needed; the arrow
// when it cannot be built.
SDL_Cursor* showImageCursor(SDL_Cursor** slot, int image, int hotX, int hotY)
{
    if (!*slot)
        *slot = buildImageCursor(image, hotX, hotY);
    if (*slot)
        SDL_SetCursor(*slot);
    else
        showSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    return *slot;
}

SDL_Cursor* showDiagramCursor(SDL_Cursor** slot, int index)
{
    const DiagramCursor& d = diagramCursors[index];
    return showImageCursor(slot, d.image, d.hotX, d.hotY);
}

void freeCursor(SDL_Cursor*& c)
{
    if (c)
        SDL_FreeCursor(c);
    c = nullptr;
}

} // namespace

namespace schemes {

SDL_Cursor* get_move_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 0); }
SDL_Cursor* get_glue_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 1); }
SDL_Cursor* get_rotatept_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 2); }
SDL_Cursor* get_movept_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 3); }
SDL_Cursor* get_view_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 4); }
SDL_Cursor* get_rect_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 5); }
SDL_Cursor* get_ellipse_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 6); }
SDL_Cursor* get_pie_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 7); }
SDL_Cursor* get_text_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 8); }
SDL_Cursor* get_image_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 9); }
SDL_Cursor* get_poly_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 10); }
SDL_Cursor* get_polygon_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 11); }
SDL_Cursor* get_spline_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 12); }
SDL_Cursor* get_region_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 13); }
SDL_Cursor* get_movedelpt_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 14); }
SDL_Cursor* get_movearrows_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 15); }
SDL_Cursor* get_inspt_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 16); }
SDL_Cursor* get_add_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 17); }
SDL_Cursor* get_for_draging_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 18); }
SDL_Cursor* get_for_drag_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 19); }
SDL_Cursor* get_for_move_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 20); }
SDL_Cursor* get_split_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 21); }
SDL_Cursor* get_split_polygon_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 22); }
SDL_Cursor* get_eye_dropper_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 23); }
SDL_Cursor* get_rotate_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 24); }
SDL_Cursor* get_free_form_sdl_cursor(SDL_Cursor** slot) { return showDiagramCursor(slot, 25); }

} // namespace schemes

namespace gui {

void drop_schemes_cursors()
{
    for (const DiagramCursor& d : diagramCursors)
        freeCursor(*d.slot);
}

void release_cursors()
{
    drop_schemes_cursors();
    for (SDL_Cursor*& c : systemCursors)
        freeCursor(c);
    freeCursor(moveCursor);
}

} // namespace gui

int Fl_X::set_cursor(Fl_Cursor c)
{
    cursor_hint_shift = c == FL_CURSOR_INSERT ? 28 : 30;
    const int value = int(c);
    if (value >= FIRST_DIAGRAM_CURSOR && value < FIRST_DIAGRAM_CURSOR + DIAGRAM_CURSOR_COUNT) {
        const int index = value - FIRST_DIAGRAM_CURSOR;
        showDiagramCursor(diagramCursors[index].slot, index);
        return 1;
    }
    switch (value) {
    case FL_CURSOR_SW:
    case FL_CURSOR_NE:
    case FL_CURSOR_NESW:
        showSystemCursor(SDL_SYSTEM_CURSOR_SIZENESW);
        break;
    case FL_CURSOR_SE:
    case FL_CURSOR_NW:
    case FL_CURSOR_NWSE:
        showSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE);
        break;
    case FL_CURSOR_S:
    case FL_CURSOR_N:
    case FL_CURSOR_NS:
        showSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);
        break;
    case FL_CURSOR_W:
    case FL_CURSOR_E:
    case FL_CURSOR_WE:
        showSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);
        break;
    case FL_CURSOR_MOVE:
        showImageCursor(&moveCursor, MOVE_CURSOR_IMAGE, 0, 0);
        break;
    case FL_CURSOR_HAND:
        showSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        break;
    case FL_CURSOR_CROSS:
        showSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
        break;
    case FL_CURSOR_WAIT:
        showSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        break;
    case FL_CURSOR_INSERT:
        showSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
        break;
    case 254:
        showSystemCursor(SDL_SYSTEM_CURSOR_NO);
        break;
    default:
        showSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        break;
    }
    return 1;
}

int Fl_X::set_cursor(const Fl_RGB_Image*, int, int)
{
    return 0;
}

void Fl_Window::cursor(Fl_Cursor c)
{
    Fl_Window* top = outermostWindow(this);
    if (top != this) {
        top->cursor(c);
        return;
    }
    if (c == FL_CURSOR_DEFAULT)
        c = cursorDefault;
    if (shown())
        Fl_X::set_cursor(c);
}

void Fl_Window::cursor(const Fl_RGB_Image* image, int hotx, int hoty)
{
    Fl_Window* top = outermostWindow(this);
    if (top != this) {
        top->cursor(image, hotx, hoty);
        return;
    }
    if (!shown())
        return;
    if (!Fl_X::set_cursor(image, hotx, hoty))
        cursor(FL_CURSOR_DEFAULT);
}

void Fl_Window::default_cursor(Fl_Cursor c)
{
    cursorDefault = c;
    cursor(c);
}

void fl_cursor(Fl_Cursor c)
{
    if (Fl_Window* w = Fl::first_window())
        w->cursor(c);
}

void fl_cursor(Fl_Cursor c, Fl_Color, Fl_Color)
{
    fl_cursor(c);
}
