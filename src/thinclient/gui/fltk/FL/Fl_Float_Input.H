#pragma once

#include "thinclient/gui/fltk/FL/Fl_Input.H"

class Fl_Float_Input : public Fl_Input {
public:
    Fl_Float_Input(int x, int y, int w, int h, const char* label = nullptr) : Fl_Input(x, y, w, h, label)
    {
        type(FL_FLOAT_INPUT);
        clear_flag(MAC_USE_ACCENTS_MENU);
    }
};
