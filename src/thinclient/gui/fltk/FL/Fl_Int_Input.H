#pragma once

#include "thinclient/gui/fltk/FL/Fl_Input.H"

class Fl_Int_Input : public Fl_Input {
public:
    Fl_Int_Input(int x, int y, int w, int h, const char* label = nullptr) : Fl_Input(x, y, w, h, label)
    {
        type(FL_INT_INPUT);
        clear_flag(MAC_USE_ACCENTS_MENU);
    }
};
