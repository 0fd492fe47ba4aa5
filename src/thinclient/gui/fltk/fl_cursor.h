// The diagram editor's mouse cursors: colour cursors made from images of the
// program's image list at 32 pixels times the pixel width, built on first use
// and built again at the new size after a pixel width change. The diagram
// code passes the matching global pointer to its get function; the toolkit
// cursor values 100 to 125 share the same pointers. Main thread only.
#pragma once

#include <SDL_mouse.h>

namespace schemes {

extern SDL_Cursor* move_crs;
extern SDL_Cursor* glue_crs;
extern SDL_Cursor* rotatept_crs;
extern SDL_Cursor* movept_crs;
extern SDL_Cursor* view_crs;
extern SDL_Cursor* rect_crs;
extern SDL_Cursor* ellipse_crs;
extern SDL_Cursor* pie_crs;
extern SDL_Cursor* text_crs;
extern SDL_Cursor* image_crs;
extern SDL_Cursor* poly_crs;
extern SDL_Cursor* polygon_crs;
extern SDL_Cursor* spline_crs;
extern SDL_Cursor* region_crs;
extern SDL_Cursor* movedelpt_crs;
extern SDL_Cursor* movearrows_crs;
extern SDL_Cursor* inspt_crs;
extern SDL_Cursor* add_crs;
extern SDL_Cursor* for_draging_crs;
extern SDL_Cursor* for_drag_crs;
extern SDL_Cursor* for_move_crs;
extern SDL_Cursor* split_crs;
extern SDL_Cursor* split_polygon_crs;
extern SDL_Cursor* eye_dropper_crs;
extern SDL_Cursor* rotate_crs;
extern SDL_Cursor* free_form_crs;

// Each builds the cursor into *slot when that is null, makes it the cursor
// of the window and returns it. When it cannot be built the arrow shows and
// the result is null.
SDL_Cursor* get_move_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_glue_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_rotatept_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_movept_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_view_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_rect_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_ellipse_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_pie_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_text_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_image_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_poly_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_polygon_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_spline_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_region_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_movedelpt_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_movearrows_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_inspt_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_add_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_for_draging_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_for_drag_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_for_move_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_split_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_split_polygon_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_eye_dropper_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_rotate_sdl_cursor(SDL_Cursor** slot);
SDL_Cursor* get_free_form_sdl_cursor(SDL_Cursor** slot);

} // namespace schemes

namespace gui {

// Frees the diagram cursors so that their next use builds them at the
// current pixel width. The system cursors and the move cursor stay.
void drop_schemes_cursors();
// Frees every cached cursor. SDL frees all cursors when its video subsystem
// quits, so the GUI system calls this first and nothing keeps a dead one.
void release_cursors();

} // namespace gui
