// The round boxes of the plain look, which the plain look puts back into
// _FL_ROUND_UP_BOX and _FL_ROUND_DOWN_BOX when it replaces a scheme.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

void fl_round_up_box(int x, int y, int w, int h, Fl_Color c);
void fl_round_down_box(int x, int y, int w, int h, Fl_Color c);
