#include "thinclient/js/pkg_system.h"

#include <cmath>
#include <cstdint>

double sharedRoundTo(double value, int digits, bool banker)
{
    const double scale = std::pow(10.0, -digits);
    const double scaled = (value * scale * 10) / 10;
    double r = banker ? std::nearbyint(scaled) : std::round(scaled);
    // The integer step would overflow: such a value has no fraction at this
    // scale anyway.
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18)
        return value;
    return static_cast<double>(static_cast<int64_t>(r)) / scale;
}
