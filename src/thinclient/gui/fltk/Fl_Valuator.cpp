#include "thinclient/gui/fltk/FL/Fl_Valuator.H"

#include <cmath>

namespace {

// The largest B that can still be multiplied by 10 within an int.
constexpr int MaxStepDivisorBeforeGrowing = 214748364;
// Close enough for a step to be the decimal fraction.
constexpr double StepTolerance = 4.66e-10;

} // namespace

Fl_Valuator::Fl_Valuator(int x, int y, int w, int h, const char* label) : Fl_Widget(x, y, w, h, label)
{
    align(FL_ALIGN_BOTTOM);
    when(FL_WHEN_CHANGED);
}

void Fl_Valuator::value_damage()
{
    damage(FL_DAMAGE_EXPOSE);
}

void Fl_Valuator::step(double s)
{
    if (s < 0)
        s = -s;
    A = std::rint(s);
    B = 1;
    while (std::fabs(s - A / B) > StepTolerance && B <= MaxStepDivisorBeforeGrowing) {
        B *= 10;
        A = std::rint(s * B);
    }
}

void Fl_Valuator::precision(int p)
{
    A = 1.0;
    if (p > 9)
        p = 9;
    for (B = 1; p > 0; --p)
        B *= 10;
}

int Fl_Valuator::value(double v)
{
    clear_changed();
    if (v == value_)
        return 0;
    value_ = v;
    value_damage();
    return 1;
}

double Fl_Valuator::round(double v)
{
    if (A)
        return std::rint(v * B / A) * A / B;
    return v;
}

double Fl_Valuator::clamp(double v)
{
    const bool up = min <= max;
    if ((v < min) == up)
        return min;
    if ((v > max) == up)
        return max;
    return v;
}

double Fl_Valuator::softclamp(double v)
{
    const bool up = min <= max;
    const double p = previous_value_;
    if ((v < min) == up && p != min && (p < min) != up)
        return min;
    if ((v > max) == up && p != max && (p > max) != up)
        return max;
    return v;
}

double Fl_Valuator::increment(double v, int n)
{
    if (!A)
        return v + n * (max - min) / 100;
    if (min > max)
        n = -n;
    return (std::rint(v * B / A) + n) * A / B;
}

void Fl_Valuator::handle_drag(double v)
{
    if (v == value_)
        return;
    value_ = v;
    value_damage();
    set_changed();
    if (when() & FL_WHEN_CHANGED)
        do_callback();
}

void Fl_Valuator::handle_release()
{
    if (!(when() & FL_WHEN_RELEASE))
        return;
    clear_changed();
    if (value_ != previous_value_ || (when() & FL_WHEN_NOT_CHANGED))
        do_callback();
}
