#pragma once

#include "thinclient/gui/fltk/FL/Fl_Output.H"

class Fl_Multiline_Output : public Fl_Output {
public:
    Fl_Multiline_Output(int x, int y, int w, int h, const char* label = nullptr) : Fl_Output(x, y, w, h, label)
    {
        type(FL_MULTILINE_OUTPUT);
    }
};
