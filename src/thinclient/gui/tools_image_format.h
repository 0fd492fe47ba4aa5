// Image format detection by signature and the TIFF path of image decoding:
// TIFF data is turned into PNG so that it is stored and decoded like the
// formats the client handles everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"

namespace adt {
class MemoryBuffer;
class StringBuffer;
}

namespace tools {

enum ImageFormat { None = 0, BMP = 1, ICO = 2, WMF = 3, EMF = 4, GIF = 5, JPEG = 6, PNG = 7, TIFF = 8 };

// The format of image bytes by their signature, 0 when unknown; extension,
// when given, receives the format's usual file extension.
int determineImageFormat(const adt::MemoryBuffer& data, adt::StringBuffer* extension);
// The most pixels a picture may have; 8192 x 8192, 256 MB decoded.
inline constexpr uint64_t maxImagePixels = uint64_t(1) << 26;
// Whether the picture the header describes may be decoded. The decoders make
// the whole picture from the header's size before its bytes are read, so a
// few bytes could otherwise ask for gigabytes: a claim beyond maxImagePixels,
// an uncompressed BMP whose rows are not all there, and a BMP, GIF, JPEG,
// PNG or TIFF header cut short are refused. A GIF passes only when its
// blocks are laid out as the format defines them, each picture coded with 2
// to 8 bits and filled by its codes (decodeGif takes the others elsewhere).
// Other formats pass.
bool imageHeaderAcceptable(const adt::MemoryBuffer& data, int format);
bool imageHeaderAcceptable(const uint8_t* data, size_t size, int format);
// The same for bytes of none of those signatures, which SDL2_image reads by
// its own detection: only the formats whose header gives the size here
// (PNM, PCX, QOI, WebP, and JPEG, PNG, BMP, GIF and TIFF signatures that
// determineImageFormat does not take) within the limit pass.
bool detectedImageAcceptable(const uint8_t* data, size_t size);
// Decodes TIFF bytes, rewrites data to their PNG encoding and decodes that
// into surface; false on failure (data then unchanged).
bool replaceTiffWithPngAndCreateSurface(adt::MemoryBuffer& data, adt::SharedPtr<gui::SdlSurface>& surface);
// Keeps libtiff's warnings and errors off the standard error stream: a bad
// TIFF is reported once by its caller, not by every tag libtiff dislikes.
void silenceTiffErrors();

} // namespace tools
