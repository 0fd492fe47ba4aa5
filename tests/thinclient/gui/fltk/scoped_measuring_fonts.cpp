#include "scoped_measuring_fonts.h"

#include "measuring_font_services.h"

namespace fltk_test {

ScopedMeasuringFonts::ScopedMeasuringFonts() : _fonts(std::make_unique<MeasuringFonts>()) {}

ScopedMeasuringFonts::~ScopedMeasuringFonts() = default;

} // namespace fltk_test
