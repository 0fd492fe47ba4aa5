// Reads arbitrary bytes as SVG text and paints the result. The reader must
// give a well-formed model for any input and the painter must end; anything
// else (a sanitizer report, a broken model, a hang) is a finding.

#include "common/svg_renderer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void checkModel(const nano___::NSVGimage* image)
{
    for (const nano___::NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        if (shape->strokeDashCount < 0 || shape->strokeDashCount > 8)
            std::abort();
        if (!shape->paths || shape->id[63] != '\0')
            std::abort();
        for (const nano___::NSVGpath* path = shape->paths; path; path = path->next) {
            if (path->npts < 4 || path->npts % 3 != 1)
                std::abort();
        }
        for (const nano___::NSVGpaint* paint : {&shape->fill, &shape->stroke}) {
            if (paint->type < nano___::NSVG_PAINT_NONE || paint->type > nano___::NSVG_PAINT_RADIAL_GRADIENT)
                std::abort();
            if (paint->type >= nano___::NSVG_PAINT_LINEAR_GRADIENT && paint->gradient->nstops < 1)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    nano___::NSVGimage* image = nano___::nsvgParse(text.data(), "px", 96);
    if (!image)
        std::abort();
    checkModel(image);

    // The widget state and colours come from the input too, so that every
    // substitution path is reached.
    SvgParameters params;
    static const SvgParameters::State kStates[] = {SvgParameters::Normal, SvgParameters::Hover,
                                                    SvgParameters::Push, SvgParameters::Focus};
    params.state = kStates[size ? data[0] % 4 : 0];
    params.set = size > 1 ? data[1] & 0x0F : 0;
    params.color = 0x0000FF00;
    params.hover_color = 0x00FF0000;
    params.push_color = 0xFF000000;
    params.focus_color = 0x12345600;

    constexpr int kSide = 24;
    std::vector<unsigned char> pixels(kSide * kSide * 4);
    nano___::NSVGrasterizer* r = nano___::nsvgCreateRasterizer();
    if (r) {
        const float sx = float(kSide) / image->width, sy = float(kSide) / image->height;
        const float scale = sx < sy ? sx : sy;
        if (scale > 0 && scale < 1e6f)
            nano___::nsvgRasterize(r, image, 0, 0, scale, pixels.data(), kSide, kSide, kSide * 4, params);
        nano___::nsvgDeleteRasterizer(r);
    }
    nano___::nsvgDelete(image);
    return 0;
}
