// A valuator shown as a knob moving along a track.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Valuator.H"

// Values of type(); bit 0 set means horizontal.
#define FL_VERT_SLIDER 0
#define FL_HOR_SLIDER 1
#define FL_VERT_FILL_SLIDER 2
#define FL_HOR_FILL_SLIDER 3
#define FL_VERT_NICE_SLIDER 4
#define FL_HOR_NICE_SLIDER 5

class Fl_Slider : public Fl_Valuator {
public:
    Fl_Slider(int x, int y, int w, int h, const char* label = nullptr);
    Fl_Slider(uchar type, int x, int y, int w, int h, const char* label);

    void draw() override;
    int handle(int event) override;

    // Sets the range; damages the slider when a bound changed.
    void bounds(double a, double b);
    // Sets the slider up as a scroll bar over total lines from first, of
    // which size are shown from pos; answers as value(pos).
    int scrollvalue(int pos, int size, int first, int total);

    // The knob's length as a fraction of the track, 0 to 1.
    float slider_size() const { return slider_size_; }
    void slider_size(double v);
    // The knob's box; 0 derives it from the widget's box.
    Fl_Boxtype slider() const { return Fl_Boxtype(slider_); }
    void slider(Fl_Boxtype c) { slider_ = uchar(c); }

    // Where the current press grabbed the knob, from the knob's start.
    static int offcenter;

protected:
    void draw(int X, int Y, int W, int H);
    int handle(int event, int X, int Y, int W, int H);

private:
    void draw_bg(int X, int Y, int W, int H);
    bool fillType() const { return type() == FL_VERT_FILL_SLIDER || type() == FL_HOR_FILL_SLIDER; }
    bool niceType() const { return type() == FL_VERT_NICE_SLIDER || type() == FL_HOR_NICE_SLIDER; }
    // Where the value lies in the range, 0 to 1; 0.5 for an empty range.
    double fraction() const;

    float slider_size_ = 0;
    uchar slider_ = 0;
};
