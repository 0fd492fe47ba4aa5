// Horizontal alignment of text in cells, inputs and footers.
#pragma once

#include <cstdint>

namespace gui {

enum class TextAlign : uint8_t { Default = 0, Left = 1, Right = 2, Center = 3 };

} // namespace gui
