// A painter for tests without a window: it writes every call it receives as
// one line of text, and a driver whose hooks the tests can reach.
#pragma once

#include <string>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/paint_painter.h"

namespace fltk_test {

class RecordingPainter : public paint::Painter {
public:
    void primitive(paint::Primitive mode, int* points, int count, int dx, int dy) override;
    void point(int x, int y) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polylineStrip(const SDL_Point* points, int count) override;
    void lines(const adt::Array<SDL_Point, true>& points) override;
    void lines(const SDL_Point* points, int count) override;
    void polylineLoop(const SDL_Point* points, int count) override;
    void rect(const SDL_Rect& r) override;
    void fillRect(const SDL_Rect& r) override;
    void selectionRect(const SDL_Rect& r) override;
    void overRect(const SDL_Rect& r) override;
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    void fillTriangle(SDL_Point p1, unsigned color1, unsigned char alpha1, SDL_Point p2, unsigned color2,
                      unsigned char alpha2, SDL_Point p3, unsigned color3, unsigned char alpha3) override;
    void fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void arc(int x, int y, int w, int h, double start, double sweep, bool fill) override;
    // Images are written with the address of their surface holder.
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int angle) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int w, int h) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int sx, int sy, int w, int h) override;
    void text(const char* str, int n, int x, int y) override;
    void text(int angle, const char* str, int n, int x, int y) override;
    void clip(int x, int y, int w, int h) override;
    void unclip() override;

    std::vector<std::string> calls;
    // The points of the last primitive or polyline.
    std::vector<SDL_Point> lastPoints;
};

// Points the current painter at a recording painter for its lifetime.
class PainterScope {
public:
    explicit PainterScope(paint::Painter* painter) : _saved(paint::draw) { paint::draw = painter; }
    ~PainterScope() { paint::draw = _saved; }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

private:
    paint::Painter* _saved;
};

class TestDriver : public Fl_Graphics_Driver {
public:
    TestDriver() = default;
    using Fl_Graphics_Driver::n;
    using Fl_Graphics_Driver::p;
    using Fl_Graphics_Driver::what;
};

// Replaces Fl::warning and Fl::error with recorders for its lifetime.
class ToolkitMessages {
public:
    ToolkitMessages();
    ~ToolkitMessages();
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;

    static std::vector<std::string> warnings;
    static std::vector<std::string> errors;

private:
    void (*_savedWarning)(const char*, ...);
    void (*_savedError)(const char*, ...);
};

} // namespace fltk_test
