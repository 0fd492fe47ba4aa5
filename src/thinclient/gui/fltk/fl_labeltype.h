// The label drawings of the label type table.
#pragma once

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"

// Draws nothing.
void fl_no_label(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align);
// The text in the label's font, size and colour, @ taken literally.
void fl_normal_label(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align);
// The same with @-symbols at the start and end of the text.
void fl_normal_label_with_special_symbols(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align);
// The size of the text alone in the label's font; the image adds nothing.
void fl_normal_measure(const Fl_Label* label, int& w, int& h);

// The tables as at start-up. For tests.
void fl_reset_labeltypes();
