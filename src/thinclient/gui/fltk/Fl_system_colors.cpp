// The setters of the three system colours. Nothing is read from the desktop:
// the colours live in the colour map and whoever sets them.

#include <algorithm>
#include <cmath>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

// ln(17/23): entry 49 sits at 17/23 of the 24-step ramp.
constexpr double LogBackgroundPosition = -0.3022808718729337;

// The exponent that puts the channel value v at position 17/23 of a curve
// from 0 to 255. v is kept off 0 and 255 so that the logarithm is finite and
// the curve still climbs.
double rampExponent(uchar v)
{
    const int kept = std::clamp(int(v), 1, 254);
    return std::log(kept / 255.0) / LogBackgroundPosition;
}

uchar rampChannel(int i, double exponent)
{
    return uchar(std::pow(i / 23.0, exponent) * 255.0 + 0.5);
}

} // namespace

void Fl::foreground(uchar r, uchar g, uchar b)
{
    Fl::set_color(FL_FOREGROUND_COLOR, r, g, b);
}

void Fl::background2(uchar r, uchar g, uchar b)
{
    Fl::set_color(FL_BACKGROUND2_COLOR, r, g, b);
    Fl::set_color(FL_FOREGROUND_COLOR, Fl::get_color(fl_contrast(FL_FOREGROUND_COLOR, FL_BACKGROUND2_COLOR)));
}

void Fl::background(uchar r, uchar g, uchar b)
{
    const double pr = rampExponent(r);
    const double pg = rampExponent(g);
    const double pb = rampExponent(b);
    for (int i = 0; i < FL_NUM_GRAY; ++i)
        Fl::set_color(FL_GRAY_RAMP + i, rampChannel(i, pr), rampChannel(i, pg), rampChannel(i, pb));
}
