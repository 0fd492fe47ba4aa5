// Parsing SVG text from tests: the reader writes into its input, so each
// call gets its own NUL-terminated copy.
#pragma once

#include "common/svg_renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace svg_test {

struct ImageDeleter {
    void operator()(nano___::NSVGimage* image) const { nano___::nsvgDelete(image); }
};
using ImagePtr = std::unique_ptr<nano___::NSVGimage, ImageDeleter>;

inline ImagePtr parse(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return ImagePtr(nano___::nsvgParse(buffer.data(), "px", 96));
}

inline int shapeCount(const nano___::NSVGimage* image)
{
    int n = 0;
    for (const nano___::NSVGshape* s = image->shapes; s; s = s->next)
        ++n;
    return n;
}

inline int pathCount(const nano___::NSVGshape* shape)
{
    int n = 0;
    for (const nano___::NSVGpath* p = shape->paths; p; p = p->next)
        ++n;
    return n;
}

// The points of a path as (x, y) pairs.
inline std::vector<std::pair<float, float>> points(const nano___::NSVGpath* path)
{
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < path->npts; ++i)
        out.emplace_back(path->pts[i * 2], path->pts[i * 2 + 1]);
    return out;
}

} // namespace svg_test
