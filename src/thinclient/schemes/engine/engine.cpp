#include "thinclient/schemes/engine/engine.h"

#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace schemes {

Engine::Engine(int w, int h) : paint::OffScreen(0, 0, w, h) {}

bool Engine::viewPoint(RealPoint v, double& scale)
{
    if (gtm.scale == scale && gtm.origin.x == v.x && gtm.origin.y == v.y)
        return false;
    gtm.scale = scale;
    gtm.origin = v;
    return true;
}

void Engine::ellipse(int x, int y, int w, int h, bool fill, unsigned char alpha)
{
    const double s = gtm.scale;
    const int left = originX + int(s * (x + gtm.origin.x));
    const int top = originY + int(s * (y + gtm.origin.y));
    const uint8_t saved[4] = {fl_color_r, fl_color_g, fl_color_b, fl_color_a};
    gui::set_full_color(uint8_t(bColor >> 24), uint8_t(bColor >> 16), uint8_t(bColor >> 8), alpha);
    paint::OffScreen::ellipse(left, top, int(s * w), int(s * h), 0, 360, fill);
    fl_color_r = saved[0];
    fl_color_g = saved[1];
    fl_color_b = saved[2];
    fl_color_a = saved[3];
}

void Engine::pushMatrix()
{
    matrixStack.pushBack(gtm);
}

void Engine::popMatrix()
{
    if (matrixStack.count() == 0)
        return;
    gtm = matrixStack[matrixStack.count() - 1];
    matrixStack.deleteAt(matrixStack.count() - 1);
}

void Engine::draw(int x, int y)
{
    drawX = x;
    drawY = y;
    paint::OffScreen::draw(x, y);
}

EngineDraw::EngineDraw(adt::AutoPtr<Engine>& slot, Fl_Widget& widget, bool, bool, bool recreate) : _slot(slot)
{
    const int W = widget.w();
    const int H = widget.h();
    Engine* engine = slot.get();
    const bool reusable = engine && !recreate && engine->width == W && engine->height == H &&
                          engine->creationPixelWidth == fl_pixel_width;
    if (!reusable) {
        slot.Free();
        if (W < 1 || H < 1)
            return;
        slot = new Engine(W, H);
        engine = slot.get();
    }
    // Every pass paints a whole new frame.
    engine->clear();
    engine->drawX = engine->originX = widget.x();
    engine->drawY = engine->originY = widget.y();
    _savedPainter = paint::draw;
    paint::draw = engine;
}

EngineDraw::~EngineDraw()
{
    if (!_savedPainter)
        return;
    paint::draw = _savedPainter;
    if (Engine* engine = _slot.get(); engine && !engine->texture)
        engine->flush();
}

} // namespace schemes
