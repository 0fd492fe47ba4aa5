#pragma once

#include "thinclient/gui/fltk/FL/Fl_Round_Button.H"

class Fl_Radio_Round_Button : public Fl_Round_Button {
public:
    Fl_Radio_Round_Button(int x, int y, int w, int h, const char* label = nullptr)
        : Fl_Round_Button(x, y, w, h, label)
    {
        type(FL_RADIO_BUTTON);
    }
};
