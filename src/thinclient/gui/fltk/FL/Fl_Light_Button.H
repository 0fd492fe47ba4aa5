// A toggle button showing its value in a light beside the label; its
// down box, when set, turns the light into a check box or a radio dot.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Button.H"

class Fl_Light_Button : public Fl_Button {
public:
    Fl_Light_Button(int x, int y, int w, int h, const char* label = nullptr);

    void draw() override;
    int handle(int event) override;
};
