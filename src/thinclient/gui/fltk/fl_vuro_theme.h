// The client's own box scheme "vuro_theme": flat boxes with one-pixel
// outlines, no gradients, ellipses for the round types, and hover looks
// outlined in the selection colour (colour map entry 15 when drawn).
// Dimmed colours go through Fl::set_box_color, so inactive widgets get them
// faded; the fixed ones look the same for inactive widgets.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

// The outline of the raised types.
const Fl_Color VURO_UP_OUTLINE = 0xC7CCD000;

void vuro_up_box(int x, int y, int w, int h, Fl_Color c);
void vuro_down_box(int x, int y, int w, int h, Fl_Color c);
void vuro_up_frame(int x, int y, int w, int h, Fl_Color c);
void vuro_down_frame(int x, int y, int w, int h, Fl_Color c);
void vuro_thin_up_box(int x, int y, int w, int h, Fl_Color c);
void vuro_thin_down_box(int x, int y, int w, int h, Fl_Color c);
void vuro_thin_up_frame(int x, int y, int w, int h, Fl_Color c);
void vuro_thin_down_frame(int x, int y, int w, int h, Fl_Color c);
void vuro_round_up_box(int x, int y, int w, int h, Fl_Color c);
void vuro_round_down_box(int x, int y, int w, int h, Fl_Color c);
// The hover fill is the same near-background grey whatever c is; only the
// outline follows c.
void vuro_hover_box(int x, int y, int w, int h, Fl_Color c);
void vuro_hover_frame(int x, int y, int w, int h, Fl_Color c);
void vuro_round_hover_box(int x, int y, int w, int h, Fl_Color c);
void vuro_round_hover_frame(int x, int y, int w, int h, Fl_Color c);
void vuro_border_box(int x, int y, int w, int h, Fl_Color c);
void vuro_hover_border_box(int x, int y, int w, int h, Fl_Color c);
