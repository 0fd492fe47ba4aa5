// A widget that draws its box and label and takes no events but the
// pointer's entering and leaving.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Widget.H"

class Fl_Box : public Fl_Widget {
public:
    Fl_Box(int x, int y, int w, int h, const char* label = nullptr);
    Fl_Box(Fl_Boxtype b, int x, int y, int w, int h, const char* label);

    void draw() override;
    int handle(int event) override;
};
