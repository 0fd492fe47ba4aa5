// The standard box drawings and what the scheme code needs of the box type
// table. All take the box rectangle and its colour; fills go through
// Fl::set_box_color, frames through the gray ramp of the active state.
#pragma once

#include "thinclient/gui/fltk/FL/Fl.H"

void fl_no_box(int x, int y, int w, int h, Fl_Color c);
void fl_flat_box(int x, int y, int w, int h, Fl_Color c);
void fl_up_frame(int x, int y, int w, int h, Fl_Color c);
void fl_up_box(int x, int y, int w, int h, Fl_Color c);
void fl_down_frame(int x, int y, int w, int h, Fl_Color c);
void fl_down_box(int x, int y, int w, int h, Fl_Color c);
void fl_thin_up_frame(int x, int y, int w, int h, Fl_Color c);
void fl_thin_up_box(int x, int y, int w, int h, Fl_Color c);
void fl_thin_down_frame(int x, int y, int w, int h, Fl_Color c);
void fl_thin_down_box(int x, int y, int w, int h, Fl_Color c);
void fl_engraved_frame(int x, int y, int w, int h, Fl_Color c);
void fl_engraved_box(int x, int y, int w, int h, Fl_Color c);
void fl_embossed_frame(int x, int y, int w, int h, Fl_Color c);
void fl_embossed_box(int x, int y, int w, int h, Fl_Color c);
// The outline in the colour.
void fl_border_frame(int x, int y, int w, int h, Fl_Color c);
// The outline in FL_DARK1, filled inside in the colour.
void fl_rectbound(int x, int y, int w, int h, Fl_Color c);

// Installs f for t unless the entry already has its drawing; the margins
// are never touched. First come, first served.
void fl_internal_boxtype(Fl_Boxtype t, Fl_Box_Draw_F* f);

// The gray ramp of the current active state, indexed by the letters 'A' to
// 'X': colours 32 to 55 when active, a narrower band around the background
// when inactive.
const uchar* fl_gray_ramp();

// The table as it is before any scheme or definition function changed it.
// For tests.
void fl_reset_boxtypes();
