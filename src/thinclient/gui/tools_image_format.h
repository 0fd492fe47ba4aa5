// Image format detection by signature and the TIFF path of image decoding:
// TIFF data is turned into PNG so that it is stored and decoded like the
// formats the client handles everywhere.
#pragma once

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
// Decodes TIFF bytes, rewrites data to their PNG encoding and decodes that
// into surface; false on failure (data then unchanged).
bool replaceTiffWithPngAndCreateSurface(adt::MemoryBuffer& data, adt::SharedPtr<gui::SdlSurface>& surface);
// Keeps libtiff's warnings and errors off the standard error stream: a bad
// TIFF is reported once by its caller, not by every tag libtiff dislikes.
void silenceTiffErrors();

} // namespace tools
