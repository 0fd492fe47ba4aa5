// The diagram paint engine, as far as the client's small animations use it:
// an anti-aliased painter over a surface of its own, bound to a widget for
// one drawing pass, whose finished frame is then put on the screen as a
// texture. Shapes give their coordinates from the surface's top-left corner
// (the view), scaled by the view scale.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "thinclient/gui/gui_paint_offscreen.h"

class Fl_Widget;

namespace schemes {

struct RealPoint {
    double x = 0;
    double y = 0;
};

class Engine : public paint::OffScreen {
public:
    // A surface of w by h logical pixels.
    Engine(int w, int h);

    // Sets the view; answers whether it changed.
    bool viewPoint(RealPoint v, double& scale);
    // The fill colour, a toolkit colour 0xRRGGBB00, and its pattern (0 solid).
    void setBColor(unsigned color) { bColor = color; }
    void setBPattern(int pattern) { bPattern = pattern; }
    // The ellipse inside the box in view coordinates; filled in the fill
    // colour, whose opacity the alpha gives, or outlined.
    void ellipse(int x, int y, int w, int h, bool fill, unsigned char alpha);
    void pushMatrix();
    // An unbalanced pop leaves the view as it is.
    void popMatrix();
    // Puts the frame's texture with its top-left at (x, y).
    void draw(int x, int y);

    struct Matrix {
        double scale = 1;
        RealPoint origin;
    };

    unsigned bColor = 0;
    int bPattern = 0;
    Matrix gtm;
    adt::Array<Matrix, true> matrixStack;
    int drawX = 0;
    int drawY = 0;

private:
    using paint::OffScreen::ellipse;
};

// Binds the engine in the slot to the widget for one pass: made (or made
// again) at the widget's size, cleared, and the current painter until the
// scope ends, when the frame is uploaded and the previous painter restored.
// A widget without area frees the engine and binds nothing.
class EngineDraw {
public:
    EngineDraw(adt::AutoPtr<Engine>& slot, Fl_Widget& widget, bool isEdit = false, bool primitiveEdit = false,
               bool recreate = false);
    ~EngineDraw();
    EngineDraw(const EngineDraw&) = delete;
    EngineDraw& operator=(const EngineDraw&) = delete;

private:
    adt::AutoPtr<Engine>& _slot;
    paint::Painter* _savedPainter = nullptr;
};

} // namespace schemes
