#pragma once

#include "thinclient/gui/fltk/FL/Fl_Light_Button.H"

class Fl_Radio_Light_Button : public Fl_Light_Button {
public:
    Fl_Radio_Light_Button(int x, int y, int w, int h, const char* label = nullptr)
        : Fl_Light_Button(x, y, w, h, label)
    {
        type(FL_RADIO_BUTTON);
    }
};
