// BMP to PNG without a toolkit: the clipboard offers its bitmaps as PNG to
// other programs, and the image widget stores pasted bitmaps as PNG.
#pragma once

namespace adt {
class MemoryBuffer;
}

namespace tools {

// Converts the bytes of a complete BMP file (uncompressed, 8, 24 or 32 bits a
// pixel, rows bottom-up or top-down) into PNG bytes in png. False, with png
// unusable, for an empty input, another kind of bitmap or one whose pixels
// are not all there. A 32-bit bitmap keeps its alpha unless every alpha byte
// is 0, which is how most writers leave the unused byte.
bool bmpToPng(const adt::MemoryBuffer& bmp, adt::MemoryBuffer& png);

} // namespace tools
