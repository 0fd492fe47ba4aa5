#include "thinclient/gui/fltk/FL/Fl_Check_Button.H"

Fl_Check_Button::Fl_Check_Button(int x, int y, int w, int h, const char* label) : Fl_Light_Button(x, y, w, h, label)
{
    box(FL_NO_BOX);
    down_box(FL_DOWN_BOX);
    selection_color(FL_FOREGROUND_COLOR);
}
