// A toggle button drawn as a round radio dot beside its label.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Light_Button.H"

class Fl_Round_Button : public Fl_Light_Button {
public:
    Fl_Round_Button(int x, int y, int w, int h, const char* label = nullptr);
};
