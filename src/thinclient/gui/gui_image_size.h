// Icon size classes and the device edges they stand for. Callers name a
// class; the icon decoder, the icon list and the image cache work with the
// edge of the square image in device pixels.
#pragma once

#include <cstdint>

namespace gui {

// Size class 0 to 6 (16 to 256 logical pixels); other values have no size.
using ImageSize = int32_t;
// Edge of a square image in device pixels.
using ImageDimension = int64_t;

// The dimensions icons come in, ascending: the order in which the icon list
// fills its table and looks for a smaller size that an icon has.
inline constexpr ImageDimension standardImageDimensions[] = {16, 24, 32, 48, 64, 128, 256};

// The class's edge in logical pixels; 0 outside the classes.
int32_t imageSizeEdge(ImageSize size);
// The class's edge in device pixels at the current pixel width.
ImageDimension imageDimension(ImageSize size);

} // namespace gui
