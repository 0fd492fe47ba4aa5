#include "thinclient/gui/gui_ft_outline.h"

#include <climits>

namespace gui {

namespace {

// Writes outline points into the path in the path's own units.
class PathWriter {
public:
    PathWriter(bool flipY, const agg::trans_affine& matrix, GlyphPath& path)
        : _flipY(flipY), _matrix(matrix), _path(path)
    {
    }

    void moveTo(const FT_Vector& p)
    {
        int32_t x, y;
        convert(p, x, y);
        _path.move_to(x, y);
    }
    void lineTo(const FT_Vector& p)
    {
        int32_t x, y;
        convert(p, x, y);
        _path.line_to(x, y);
    }
    void conicTo(const FT_Vector& control, const FT_Vector& to)
    {
        int32_t cx, cy, x, y;
        convert(control, cx, cy);
        convert(to, x, y);
        _path.curve3(cx, cy, x, y);
    }
    void cubicTo(const FT_Vector& control1, const FT_Vector& control2, const FT_Vector& to)
    {
        int32_t c1x, c1y, c2x, c2y, x, y;
        convert(control1, c1x, c1y);
        convert(control2, c2x, c2y);
        convert(to, x, y);
        _path.curve4(c1x, c1y, c2x, c2y, x, y);
    }

private:
    // The path keeps one bit of each coordinate for the command: stay well
    // inside the range so that the shift cannot overflow either.
    static int32_t toFixed(double v)
    {
        const double fixed = v * 64.0 + 0.5;
        constexpr double limit = INT_MAX / 4;
        if (fixed >= limit)
            return static_cast<int32_t>(limit);
        if (fixed <= -limit)
            return static_cast<int32_t>(-limit);
        return static_cast<int32_t>(fixed);
    }

    void convert(const FT_Vector& p, int32_t& x, int32_t& y) const
    {
        double px = static_cast<double>(p.x) / 64.0;
        double py = static_cast<double>(p.y) / 64.0;
        if (_flipY)
            py = -py;
        _matrix.transform(&px, &py);
        x = toFixed(px);
        y = toFixed(py);
    }

    bool _flipY;
    const agg::trans_affine& _matrix;
    GlyphPath& _path;
};

FT_Vector midpoint(const FT_Vector& a, const FT_Vector& b)
{
    FT_Vector m;
    m.x = (a.x + b.x) / 2;
    m.y = (a.y + b.y) / 2;
    return m;
}

int tagAt(const FT_Outline& outline, int index)
{
    return FT_CURVE_TAG(outline.tags[index]);
}

// One contour from `first` to `last` inclusive.
bool decomposeContour(const FT_Outline& outline, int first, int last, PathWriter& writer)
{
    const FT_Vector* points = outline.points;
    FT_Vector start = points[first];
    // The index of the last point consumed, and of the last one to consume.
    int index = first;
    int limit = last;

    const int firstTag = tagAt(outline, first);
    if (firstTag == FT_CURVE_TAG_CUBIC)
        return false;
    if (firstTag == FT_CURVE_TAG_CONIC) {
        // The contour starts off the curve: start on its last point when that
        // one is on the curve, else halfway between the two control points.
        if (tagAt(outline, last) == FT_CURVE_TAG_ON) {
            start = points[last];
            limit = last - 1;
        } else {
            start = midpoint(start, points[last]);
        }
        index = first - 1;
    }

    writer.moveTo(start);
    while (index < limit) {
        ++index;
        const int tag = tagAt(outline, index);
        if (tag == FT_CURVE_TAG_ON) {
            writer.lineTo(points[index]);
            continue;
        }
        if (tag == FT_CURVE_TAG_CONIC) {
            FT_Vector control = points[index];
            for (;;) {
                if (index >= limit) {
                    writer.conicTo(control, start);
                    return true;
                }
                ++index;
                const FT_Vector& next = points[index];
                const int nextTag = tagAt(outline, index);
                if (nextTag == FT_CURVE_TAG_ON) {
                    writer.conicTo(control, next);
                    break;
                }
                if (nextTag != FT_CURVE_TAG_CONIC)
                    return false;
                writer.conicTo(control, midpoint(control, next));
                control = next;
            }
            continue;
        }
        // Cubic control points come in pairs.
        if (index + 1 > limit || tagAt(outline, index + 1) != FT_CURVE_TAG_CUBIC)
            return false;
        const FT_Vector control1 = points[index];
        const FT_Vector control2 = points[index + 1];
        index += 2;
        if (index > limit) {
            writer.cubicTo(control1, control2, start);
            return true;
        }
        writer.cubicTo(control1, control2, points[index]);
    }
    // The closing segment back to the start is implied by the path format.
    return true;
}

} // namespace

bool decomposeFtOutline(const FT_Outline& outline, bool flipY, const agg::trans_affine& matrix, GlyphPath& path)
{
    PathWriter writer(flipY, matrix, path);
    int first = 0;
    for (int n = 0; n < outline.n_contours; ++n) {
        const int last = outline.contours[n];
        // FreeType checks the outlines it loads; these guard the arrays all the same.
        if (last < first || last >= outline.n_points)
            return false;
        if (!decomposeContour(outline, first, last, writer))
            return false;
        first = last + 1;
    }
    return true;
}

} // namespace gui
