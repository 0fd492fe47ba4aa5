#include "thinclient/gui/gui_image_size.h"

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace gui {

int32_t imageSizeEdge(ImageSize size)
{
    static constexpr int32_t edges[] = {16, 24, 32, 48, 64, 128, 256};
    if (size < 0 || size >= static_cast<ImageSize>(sizeof(edges) / sizeof(edges[0])))
        return 0;
    return edges[size];
}

ImageDimension imageDimension(ImageSize size)
{
    return static_cast<ImageDimension>(imageSizeEdge(size)) * fl_pixel_width;
}

} // namespace gui
