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

} // namespace core
