// The measuring fonts for tests whose sources also include X11's headers,
// whose Font type clashes with the paint layer's.
#pragma once

#include <memory>

namespace fltk_test {

class MeasuringFonts;

class ScopedMeasuringFonts {
public:
    ScopedMeasuringFonts();
    ~ScopedMeasuringFonts();
    ScopedMeasuringFonts(const ScopedMeasuringFonts&) = delete;
    ScopedMeasuringFonts& operator=(const ScopedMeasuringFonts&) = delete;

private:
    std::unique_ptr<MeasuringFonts> _fonts;
};

} // namespace fltk_test
