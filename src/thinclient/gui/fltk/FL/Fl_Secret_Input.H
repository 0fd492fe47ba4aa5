// Shows every character as a bullet; never copies, drags or reveals its text.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Input.H"

class Fl_Secret_Input : public Fl_Input {
public:
    Fl_Secret_Input(int x, int y, int w, int h, const char* label = nullptr) : Fl_Input(x, y, w, h, label)
    {
        type(FL_SECRET_INPUT);
        clear_flag(MAC_USE_ACCENTS_MENU);
    }
};
