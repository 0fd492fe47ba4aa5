// Plain value types of positions and rectangles shared by the layers.
#pragma once

#include <cstdint>

namespace core {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Right and bottom are exclusive; the rectangle is empty when right < left
// or bottom < top.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Size {
    int32_t w = 0;
    int32_t h = 0;
};

// How a popup meets its anchor rectangle: left edges, or right edges.
enum PopupAlignment : int32_t { PopupAlignLeft = 0, PopupAlignRight = 1 };

// Row numbering of menus: none, the digits 1 to 9 followed by Russian
// letters, or (any other value) decimal numbers.
enum PopupNumerationType : int32_t { NumerationNone = 0, NumerationDigitsLetters = 1, NumerationDecimal = 2 };

} // namespace core
