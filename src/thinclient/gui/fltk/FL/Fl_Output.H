#pragma once

#include "thinclient/gui/fltk/FL/Fl_Input.H"

// A read-only single-line text.
class Fl_Output : public Fl_Input {
public:
    Fl_Output(int x, int y, int w, int h, const char* label = nullptr) : Fl_Input(x, y, w, h, label)
    {
        type(FL_NORMAL_OUTPUT);
    }
};
