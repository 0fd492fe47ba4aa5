// A recording painter that writes the current drawing colour and alpha in
// front of every shape, so that style tests check geometry and colours in
// one list. Images are written by position and size only: their surfaces
// are cached glyphs.
#pragma once

#include "recording_painter.h"

namespace widgets_test {

class ColourPainter : public fltk_test::RecordingPainter {
public:
    void primitive(paint::Primitive mode, int* points, int count, int dx, int dy) override;
    void lines(const SDL_Point* points, int count) override;
    void polylineStrip(const SDL_Point* points, int count) override;
    void rect(const SDL_Rect& r) override;
    void fillRect(const SDL_Rect& r) override;
    void arc(int x, int y, int w, int h, double start, double sweep, bool pie) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int angle) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int w, int h) override;
    void image(adt::SharedPtr<gui::SdlSurface> image, int x, int y, int sx, int sy, int w, int h) override;
    void text(const char* str, int n, int x, int y) override;

private:
    // "RRGGBB/AA " of the renderer's current colour.
    static std::string colour();
    void tagLast();
};

// Makes it the current painter while it lives.
class ColourRecording {
public:
    ColourRecording() : _scope(&painter) {}
    std::vector<std::string>& calls() { return painter.calls; }

    ColourPainter painter;

private:
    fltk_test::PainterScope _scope;
};

} // namespace widgets_test
