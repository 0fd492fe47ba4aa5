// TEMPORARY: the GUI system's globals until its unit lands.
#pragma once
#include <cstdint>
#include <SDL_video.h>
extern SDL_Window* fl_window;
extern int32_t fl_viewport_w;
extern int32_t fl_viewport_h;
extern int32_t fl_pixel_width;
extern int32_t fl_global_alpha;
extern int32_t fl_max_texture_size;
void DeactivateMainLoop();
