#include "thinclient/syswin/loader.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace gui {

namespace {

// Made on first use, after the toolkit's own globals: a loader still shown
// at exit goes while its timeout list still stands.
adt::UniquePtr<Loader>& mainLoaderOwner()
{
    static adt::UniquePtr<Loader> owner;
    return owner;
}
bool debugShowMode = false;
// Advanced by the repaint timer; the drawing wraps the frame counter.
int frameCounter = 0;
int paintChangeNo = 0;

constexpr double repaintInterval = 0.1;

int pixelFactor()
{
    return std::max(1, int(fl_pixel_width));
}

int loaderSize()
{
    return int(64 * pixelFactor() + 1 + 6.0);
}

} // namespace

Loader::Loader() : Window(adt::LongString(), 0)
{
    const int S = loaderSize();
    resize((viewport_w() - S) / 2, (viewport_h() - S) / 2, S, S);
    Fl::add_timeout(repaintInterval, repaintTimer, this);
}

Loader::~Loader()
{
    Fl::remove_timeout(repaintTimer, this);
}

void Loader::repaintTimer(void* data)
{
    ++frameCounter;
    ++paintChangeNo;
    damage_viewport();
    if (Loader* shown = mainLoaderOwner().get()) {
        const int x = (viewport_w() - shown->w()) / 2;
        const int y = (viewport_h() - shown->h()) / 2;
        if (shown->x() != x || shown->y() != y)
            shown->position(x, y);
    }
    Fl::repeat_timeout(repaintInterval, repaintTimer, data);
}

void Loader::draw()
{
    if (!engine.get() || paintChangeNo != lastPaintChangeNo) {
        lastPaintChangeNo = paintChangeNo;
        schemes::EngineDraw pass(engine, *this);
        if (engine.get()) {
            double scale = 1;
            engine->viewPoint(viewPoint, scale);
            render();
        }
    }
    if (engine.get())
        engine->draw(x(), y());
}

void Loader::render()
{
    if (!engine.get())
        return;
    int step = 0;
    if (frameCounter < 8 * ticksPerStep)
        step = frameCounter / ticksPerStep;
    else
        frameCounter = 0;
    engine->clip(x(), y(), w(), h());
    const int p = pixelFactor();
    const int S = w();
    const int c = int(32 * p + 1 + 3.0);
    const int d = int(p * 20.127416997969522);
    const int q = 4 * p;
    const int nearEdge = c - d - q;
    const int farEdge = c + d - q - 2;
    const int mid = c - q - 1;
    const int last = int(S - 8 * p - 1 - 3.0);
    engine->pushMatrix();
    // Lower left, bottom, lower right, right, upper right, top, upper left,
    // left: the palette runs clockwise from the first dot.
    drawPart(step, nearEdge, farEdge);
    drawPart(step, mid, last);
    drawPart(step, farEdge, farEdge);
    drawPart(step, last, mid);
    drawPart(step, farEdge, nearEdge);
    drawPart(step, mid, 3);
    drawPart(step, nearEdge, nearEdge);
    drawPart(step, 3, mid);
    engine->popMatrix();
    engine->unclip();
}

void Loader::drawPart(int& index, int x, int y)
{
    if (index == 8)
        index = 0;
    const unsigned grey = palette[index];
    // A grey reads the same in the server's 0x00BBGGRR and the toolkit's
    // 0xRRGGBB00 forms.
    engine->setBColor(grey << 24 | grey << 16 | grey << 8);
    engine->setBPattern(0);
    const int diameter = dotSize * pixelFactor() + 1;
    engine->ellipse(x, y, diameter, diameter, true, (unsigned char)(255 - grey));
    ++index;
}

void startMainLoader()
{
    if (mainLoaderOwner())
        return;
    mainLoaderOwner() = new Loader();
    mainLoaderOwner()->show(nullptr);
}

void stopMainLoader()
{
    if (!mainLoaderOwner() || debugShowMode)
        return;
    mainLoaderOwner()->hide();
    mainLoaderOwner().free();
}

void debugLoaderMode(bool show)
{
    debugShowMode = show;
}

Loader* mainLoader()
{
    return mainLoaderOwner().get();
}

void loaderResetForTests()
{
    if (mainLoaderOwner())
        mainLoaderOwner()->hide();
    mainLoaderOwner().free();
    debugShowMode = false;
    frameCounter = 0;
    paintChangeNo = 0;
}

} // namespace gui
