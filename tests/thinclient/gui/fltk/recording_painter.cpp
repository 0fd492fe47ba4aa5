#include "recording_painter.h"

#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <tuple>

#include "adt/adt_array.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace fltk_test {

namespace {

std::string pointList(const SDL_Point* points, int count)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i)
        out << " (" << points[i].x << "," << points[i].y << ")";
    return out.str();
}

} // namespace

void RecordingPainter::primitive(paint::Primitive mode, int* points, int count, int dx, int dy)
{
    lastPoints.clear();
    for (int i = 0; i < count; ++i)
        lastPoints.push_back(SDL_Point{points[2 * i], points[2 * i + 1]});
    std::ostringstream out;
    out << "primitive " << int(mode) << " +" << dx << "+" << dy << pointList(lastPoints.data(), count);
    calls.push_back(out.str());
}

void RecordingPainter::point(int x, int y)
{
    calls.push_back("point " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingPainter::line(int x1, int y1, int x2, int y2)
{
    calls.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                    std::to_string(y2));
}

void RecordingPainter::polylineStrip(const SDL_Point* points, int count)
{
    lastPoints.assign(points, points + count);
    calls.push_back("strip" + pointList(points, count));
}

void RecordingPainter::lines(const adt::Array<SDL_Point, true>& points)
{
    lastPoints.assign(points.begin(), points.end());
    calls.push_back("lines[]" + pointList(points.data(), int(points.count())));
}

void RecordingPainter::lines(const SDL_Point* points, int count)
{
    lastPoints.assign(points, points + count);
    calls.push_back("lines" + pointList(points, count));
}

void RecordingPainter::polylineLoop(const SDL_Point* points, int count)
{
    lastPoints.assign(points, points + count);
    calls.push_back("loop" + pointList(points, count));
}

void RecordingPainter::rect(const SDL_Rect& r)
{
    calls.push_back("rect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                    std::to_string(r.h));
}

void RecordingPainter::fillRect(const SDL_Rect& r)
{
    calls.push_back("fillRect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                    std::to_string(r.h));
}

void RecordingPainter::selectionRect(const SDL_Rect& r)
{
    calls.push_back("selectionRect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) +
                    " " + std::to_string(r.h));
}

void RecordingPainter::overRect(const SDL_Rect& r)
{
    calls.push_back("overRect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                    std::to_string(r.h));
}

void RecordingPainter::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    std::ostringstream out;
    out << "triangle " << x1 << " " << y1 << " " << x2 << " " << y2 << " " << x3 << " " << y3;
    calls.push_back(out.str());
}

void RecordingPainter::fillTriangle(SDL_Point p1, unsigned color1, unsigned char alpha1, SDL_Point p2,
                                    unsigned color2, unsigned char alpha2, SDL_Point p3, unsigned color3,
                                    unsigned char alpha3)
{
    std::ostringstream out;
    out << std::hex << "colourTriangle";
    for (auto [p, c, a] : {std::tuple{p1, color1, alpha1}, std::tuple{p2, color2, alpha2},
                           std::tuple{p3, color3, alpha3}})
        out << std::dec << " (" << p.x << "," << p.y << ")" << std::hex << " " << c << "/" << int(a);
    calls.push_back(out.str());
}

void RecordingPainter::fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    std::ostringstream out;
    out << "quad " << x1 << " " << y1 << " " << x2 << " " << y2 << " " << x3 << " " << y3 << " " << x4 << " " << y4;
    calls.push_back(out.str());
}

void RecordingPainter::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int angle)
{
    std::ostringstream out;
    out << "image " << img.get() << " " << x << " " << y << " @" << angle;
    calls.push_back(out.str());
}

void RecordingPainter::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int w, int h)
{
    std::ostringstream out;
    out << "image " << img.get() << " " << x << " " << y << " " << w << "x" << h;
    calls.push_back(out.str());
}

void RecordingPainter::image(adt::SharedPtr<gui::SdlSurface> img, int x, int y, int sx, int sy, int w, int h)
{
    std::ostringstream out;
    out << "image " << img.get() << " " << x << " " << y << " from " << sx << " " << sy << " " << w << "x" << h;
    calls.push_back(out.str());
}

void RecordingPainter::text(const char* str, int n, int x, int y)
{
    calls.push_back("text " + std::string(str, size_t(n)) + " " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingPainter::text(int angle, const char* str, int n, int x, int y)
{
    calls.push_back("text@" + std::to_string(angle) + " " + std::string(str, size_t(n)) + " " + std::to_string(x) +
                    " " + std::to_string(y));
}

void RecordingPainter::clip(int x, int y, int w, int h)
{
    calls.push_back("clip " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                    std::to_string(h));
}

void RecordingPainter::unclip()
{
    calls.push_back("unclip");
}

void RecordingPainter::arc(int x, int y, int w, int h, double start, double sweep, bool fill)
{
    std::ostringstream out;
    out << (fill ? "pie " : "arc ") << x << " " << y << " " << w << " " << h << " " << start << " " << sweep;
    calls.push_back(out.str());
}

std::vector<std::string> ToolkitMessages::warnings;
std::vector<std::string> ToolkitMessages::errors;

namespace {

std::string format(const char* fmt, va_list args)
{
    char buffer[512];
    vsnprintf(buffer, sizeof buffer, fmt, args);
    return buffer;
}

void recordWarning(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    ToolkitMessages::warnings.push_back(format(fmt, args));
    va_end(args);
}

void recordError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    ToolkitMessages::errors.push_back(format(fmt, args));
    va_end(args);
}

} // namespace

ToolkitMessages::ToolkitMessages() : _savedWarning(Fl::warning), _savedError(Fl::error)
{
    warnings.clear();
    errors.clear();
    Fl::warning = recordWarning;
    Fl::error = recordError;
}

ToolkitMessages::~ToolkitMessages()
{
    Fl::warning = _savedWarning;
    Fl::error = _savedError;
}

} // namespace fltk_test
