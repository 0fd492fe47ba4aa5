// A toggle button drawn as a check box beside its label.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Light_Button.H"

class Fl_Check_Button : public Fl_Light_Button {
public:
    Fl_Check_Button(int x, int y, int w, int h, const char* label = nullptr);
};
