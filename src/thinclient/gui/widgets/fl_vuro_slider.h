// The client's flat slider: a thin track and a rectangular thumb, coloured
// by hover and press, that also follows the mouse wheel.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Slider.H"

class FL_Vuro_Slider : public Fl_Slider {
public:
    // Horizontal, on a flat box, with a thumb a twentieth of the track.
    FL_Vuro_Slider(int x, int y, int w, int h, const char* label = nullptr);

    int handle(int event) override;
    void draw() override;
    // The thumb and the track for the inner box (x, y, w, h).
    void draw(int x, int y, int w, int h);
    void draw_bg(int x, int y, int w, int h);

    // The colour with its lightness 10 percentage points lower or higher.
    static Fl_Color makeDarker(Fl_Color c);
    static Fl_Color makeBrighten(Fl_Color c);

    uchar hover = 0;
    uchar pushed = 0;
    Fl_Color thumbColor = 0x80808000u;
    Fl_Color thumbHoverColor = 0x367eb000u;
    Fl_Color thumbPushedColor = 0x1f496900u;
    int trackThickness = 3;
    Fl_Color trackColor = 0x80808000u;
    Fl_Color trackHoverColor = 0x367eb000u;
    Fl_Color trackPushedColor = 0x1f496900u;
    int thumbPosition = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
};
