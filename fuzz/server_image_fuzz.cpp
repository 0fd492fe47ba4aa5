// Arbitrary bytes as an image the server sends (node pictures, icons of
// forms): recognised by their signature and decoded, TIFF through its PNG
// rewrite. The first byte asks for the colour key of palette images. The
// bytes come from the server: a decode may fail and leave no image, never
// crash, and an image it gives has a sane size, within the pixel limit
// whatever its header claims.
#include <cstdint>
#include <cstdlib>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/gui/gui_surface.h"
#include "thinclient/gui/tools_image_format.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

} // namespace

// Data of no known format goes to SDL2_image's own detection, whose SVG
// reader leaks a few bytes on some broken documents: that memory is the
// library's, out of our reach. Exact stacks let the suppression name that
// reader alone, so a leak of ours is still reported.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:IMG_LoadSizedSVG_RW\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    if (size < 1 || size > (1u << 20))
        return 0;
    adt::MemoryBuffer bytes;
    bytes.Assign(data + 1, size - 1);
    gui::Surface surface;
    try {
        surface.setImage(bytes, data[0] & 1);
    } catch (const adt::Exception&) {
        return 0;
    }
    if (surface.w() < 0 || surface.h() < 0 || uint64_t(surface.w()) * uint64_t(surface.h()) > tools::maxImagePixels)
        std::abort();
    return 0;
}
