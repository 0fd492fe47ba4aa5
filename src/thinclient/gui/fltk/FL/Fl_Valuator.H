// The base of widgets that hold a number in a range, with an optional step
// kept as the fraction A/B so that decimal steps round exactly.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Widget.H"

// Orientation bit of the valuators' type().
#define FL_VERTICAL 0
#define FL_HORIZONTAL 1

class Fl_Valuator : public Fl_Widget {
public:
    // Damages the widget for the new value; the one operation a valuator
    // adds to the widget's.
    virtual void value_damage();

    void bounds(double a, double b)
    {
        min = a;
        max = b;
    }
    double minimum() const { return min; }
    void minimum(double a) { min = a; }
    double maximum() const { return max; }
    void maximum(double a) { max = a; }
    void range(double a, double b)
    {
        min = a;
        max = b;
    }

    // s is taken positive and turned into A/B with B a power of ten, up to
    // 10^9 at most.
    void step(double s);
    void step(int a, int b)
    {
        A = a;
        B = b;
    }
    double step() const { return A / B; }
    // Steps of 10^-p; p is held to 0..9.
    void precision(int p);

    double value() const { return value_; }
    // Stores v and forgets the changed flag; 1 when the value changed.
    int value(double v);

    // v to the nearest step; v itself without a step.
    double round(double v);
    // v within the range; min may be above max.
    double clamp(double v);
    // As clamp, but not to a bound the previous value was already beyond.
    double softclamp(double v);
    // v moved by n steps, or by n hundredths of the range without a step.
    double increment(double v, int n);

protected:
    Fl_Valuator(int x, int y, int w, int h, const char* label);

    int horizontal() const { return type() & FL_HORIZONTAL; }
    double previous_value() const { return previous_value_; }
    void set_value(double v) { value_ = v; }

    // An interaction begins: its starting value is kept.
    void handle_push() { previous_value_ = value_; }
    void handle_drag(double v);
    void handle_release();

private:
    double value_ = 0;
    double previous_value_ = 1;
    double min = 0;
    double max = 1;
    double A = 0;
    int B = 1;
};
