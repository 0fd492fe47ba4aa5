// The icons the client carries and the decoding of icon data: the icon
// record, the built-in tables generated from the SVG sources at build time,
// the checks that tell whether ICO data is well-formed and has a size, the
// decoder of BMP entries into 32-bit pixels, and the conversions of ICO data
// into surfaces and PNG bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"
#include "thinclient/gui/gui_image_size.h"

struct SDL_Surface;
struct SvgParameters;
class SvgIcon;

namespace adt {
class MemoryBuffer;
class StringBuffer;
}

// One icon: ICO bytes, SVG text or both. The record does not own the bytes.
struct IconDef {
    int32_t id = 0;
    const unsigned char* icoData = nullptr;
    size_t icoSize = 0;
    const unsigned char* svgData = nullptr;
    size_t svgSize = 0;
};

// One entry of an ICO directory, as stored (little-endian fields).
struct ICONDIRENTRY {
    uint8_t bWidth = 0;
    uint8_t bHeight = 0;
    uint8_t bColorCount = 0;
    uint8_t bReserved = 0;
    uint16_t wPlanes = 0;
    uint16_t wBitCount = 0;
    uint32_t dwBytesInRes = 0;
    uint32_t dwImageOffset = 0;
};

// A seasonal window icon: PNG bytes and the surface decoded on first use.
struct NYImage {
    const unsigned char* data;
    size_t size;
    SDL_Surface* surface;
};

extern IconDef icons[];
extern const int icons_count;
extern const IconDef dialog_icons[];
extern const int dialog_icons_count;
extern NYImage NY_IMAGES[];

bool isIcoIconFormat(const IconDef& def, adt::StringBuffer* report);
bool isSvgIconFormat(const IconDef& def);
// Whether the icon can be drawn at d: an ICO entry of exactly d x d, or SVG.
bool checkIconSizeAndFormat(const IconDef& def, gui::ImageDimension d);
// The first usable d x d entry of ICO data the caller has found well-formed.
bool entryFromIconDefUnchecked(const IconDef& def, gui::ImageDimension d, ICONDIRENTRY& entry);
bool checkPngSignature(const unsigned char* p);
// Top-down B, G, R, A pixels of one BMP entry; true without decoding when
// out already holds bytes.
bool getIconRawPixels(const IconDef& def, const ICONDIRENTRY& entry, adt::MemoryBuffer& out, bool disabled);
// d x d pixels: R, G, B, A from the SVG icon when svg is given, else B, G, R,
// A from the ICO entry d x d.
bool iconDefToPixelsUnchecked(const IconDef& def, SvgIcon* svg, gui::ImageDimension d, adt::MemoryBuffer& out,
                              const SvgParameters& params, bool disabled);

// Palette (if any) followed by the stored rows of a w x h bitmap, to stored
// rows of B, G, R, A pixels; dst is cleared first. The colour of the first
// stored pixel is transparent for 4, 8 and 24 bits.
void convert1To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);
void convert4To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);
void convert8To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);
void convert24To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h);

IconDef* findIconDefById(int id);
bool checkIconFormatFromMemory(const adt::MemoryBuffer& data, adt::StringBuffer* report);
// The seasonal image index (1 to 5), decoded once; null otherwise.
SDL_Surface* getNYSurface(unsigned long index);

namespace globalImage {
int getIconsCount();
int getIconId(unsigned long i);
}

namespace gui {

// The ICO decoder behind the toolkit's createSurfaceFromIcon: the entry of
// height size (else the tallest) as a surface that owns a copy of its
// pixels; pixels also receives them. Empty on failure.
adt::SharedPtr<SdlSurface> decodeIconSurface(const adt::MemoryBuffer& data, adt::MemoryBuffer& pixels, int size);

// Installs the icon decoder and the image cache operations into the toolkit.
void installImageServices();

} // namespace gui

namespace tools {
// One entry of ICO data as PNG bytes appended to png.
bool iconToPng(const adt::MemoryBuffer& ico, adt::MemoryBuffer& png, int size);
}
