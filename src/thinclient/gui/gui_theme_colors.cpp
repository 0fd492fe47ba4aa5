#include "thinclient/gui/gui_theme_colors.h"

Fl_Color COLOR_ACTIVE_CELL_BORDER = 0x0083FF00u;
