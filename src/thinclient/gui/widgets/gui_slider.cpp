#include "thinclient/gui/widgets/gui_slider.h"

#include <cstdlib>

#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_paint_offscreen.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

constexpr int MaxGlowSteps = 10;
constexpr int GlowStepPixels = 3;
constexpr uint32_t MinPace = 5000;
constexpr uint32_t PaceStep = 5000;
constexpr uint32_t MaxPace = 50000;
// While the pace is this low every step moves at least a pixel.
constexpr uint32_t CreepPace = 15000;
constexpr double StepInterval = 0.0075;
constexpr double GlowInterval = 0.01;

} // namespace

Slider::Slider() = default;

Slider::~Slider()
{
    slides = nullptr;
    disarm();
}

void Slider::arm(double seconds)
{
    Fl::add_timeout(seconds, slideTimeout, this);
}

void Slider::disarm()
{
    Fl::remove_timeout(slideTimeout, this);
}

void Slider::dropGlow()
{
    glowImage.free();
    damage_viewport();
}

void Slider::invalidate()
{
    dropGlow();
}

void Slider::slideAttach(Slides* s)
{
    slideClose();
    slides = s;
}

void Slider::slideClose()
{
    slides = nullptr;
    active = 0;
    kind = None;
    disarm();
}

void Slider::reset()
{
    if (active && kind != None)
        dropGlow();
    active = 0;
    kind = None;
    disarm();
}

void Slider::slideStop()
{
    if (animating)
        return;
    reset();
}

void Slider::finish()
{
    // A step that re-armed the timer keeps the swipe going.
    if (animating)
        return;
    reset();
}

void Slider::slideTimeout(void* slider)
{
    static_cast<Slider*>(slider)->slideApply();
}

int Slider::offerToScrollableParents()
{
    Fl_Widget* page = slides ? slides->slideCurrent() : nullptr;
    auto* client = dynamic_cast<ClientSize*>(page);
    return client ? handleParentScrollable(*client, FL_DRAG) : 0;
}

int Slider::slideHandle(int event)
{
    switch (event) {
    case FL_DRAG:
        return animating ? 1 : slideProcess();
    case FL_RELEASE:
        if (!active)
            return 0;
        pace = 0;
        timeStamp = core::frameTick;
        releaseDistance = std::abs(currentX - anchorX);
        if (kind != None)
            slideApply();
        else
            finish();
        return 1;
    default:
        return 0;
    }
}

int Slider::slideProcess()
{
    if (animating)
        return active ? 1 : 0;
    timeStamp = core::frameTick;
    const int px = Fl::event_x();
    const int py = Fl::event_y();
    if (!active) {
        Fl_Widget* page = slides ? slides->slideCurrent() : nullptr;
        int x = 0, y = 0, w = 0, h = 0;
        if (page)
            slides->slideRect(x, y, w, h);
        const int vw = viewport_w();
        const int vh = viewport_h();
        const bool usable = page && w > 4 && h > 4 && vw - x > 4 && x + w > 4 && vh - y > 4 && y + h > 4;
        if (!usable) {
            reset();
            return 0;
        }
        pageX = x;
        pageY = y;
        pageW = w;
        pageH = h;
        active = 1;
        glowSteps = 0;
        anchorX = currentX = px;
        anchorY = currentY = py;
        offerToScrollableParents();
        return 1;
    }
    if (px == currentX)
        return offerToScrollableParents();
    const bool pushingEnd = (kind == GlowLeft && px > currentX) || (kind == GlowRight && px < currentX);
    if (pushingEnd) {
        anchorX = px;
        if (++glowSteps > MaxGlowSteps)
            glowSteps = MaxGlowSteps;
        else
            dropGlow();
        currentX = px;
        currentY = py;
        return 1;
    }
    glowSteps = 0;
    currentX = px;
    currentY = py;
    int newKind = kind;
    if (px != anchorX) {
        const bool towardsNext = px < anchorX;
        Fl_Widget* neighbour = towardsNext ? slides->slideNext() : slides->slidePrev();
        if (neighbour) {
            newKind = towardsNext ? WithNext : WithPrev;
        } else {
            newKind = towardsNext ? GlowRight : GlowLeft;
            anchorX = currentX;
            if (glowSteps < 1)
                glowSteps = 1;
        }
    }
    if (newKind != kind)
        dropGlow();
    kind = newKind;
    return 1;
}

void Slider::slideApply()
{
    double interval;
    if (pace < MinPace) {
        pace = MinPace;
        interval = 0;
    } else {
        pace = pace + PaceStep > MaxPace ? MaxPace : pace + PaceStep;
        interval = StepInterval;
    }
    const int X = pageX;
    const int W = pageW;
    const int A = anchorX;
    const int C = currentX;
    const int V = releaseDistance;
    const uint32_t E = core::frameTick - timeStamp;
    const int T = int(uint32_t(E * uint32_t(W)) / pace);
    const int moved = std::abs(C - A);
    auto atLeastOne = [this](int step) { return step <= 0 && pace <= CreepPace ? 1 : step; };

    animating = 0;
    dropGlow();
    bool moves = false;
    switch (kind) {
    case GlowLeft:
    case CurrentOnly:
    case GlowRight:
    case CurrentOnlyToo:
        if (glowSteps > 0) {
            --glowSteps;
            animating = 1;
            arm(GlowInterval);
        }
        break;
    case WithPrev: {
        const int P = X + C - A;
        if (P >= X + W) {
            slides->slideCurrent(slides->slidePrev());
        } else if (P >= X + W / 4) {
            const int step = atLeastOne(T - V + moved);
            currentX = X + (C + step) - A > X + W ? A + W : C + step;
            moves = true;
        } else if (P > X) {
            const int step = atLeastOne(T + V - moved);
            currentX = X + (C - step) - A < X ? A : C - step;
            moves = true;
        }
        break;
    }
    case WithNext: {
        const int R = X + W + C - A;
        if (R <= X) {
            slides->slideCurrent(slides->slideNext());
        } else if (R <= X + 3 * W / 4) {
            const int step = atLeastOne(T - V + moved);
            currentX = X + W + (C - step) - A < X ? A - W : C - step;
            moves = true;
        } else if (R < X + W - 2) {
            const int step = atLeastOne(T + V - moved);
            currentX = X + W + (C + step) - A > X + W ? A : C + step;
            moves = true;
        }
        break;
    }
    default:
        break;
    }
    if (moves) {
        animating = 1;
        arm(interval);
    }
    finish();
}

void Slider::slideInfo(double& toPrev, double& toNext) const
{
    toPrev = toNext = 0;
    if ((!active && !animating) || pageW == 0)
        return;
    double part = std::abs(currentX - anchorX) / double(pageW);
    if (part > 1)
        part = 1;
    if (kind == WithPrev)
        toPrev = part;
    else if (kind == WithNext)
        toNext = part;
}

void Slider::drawSlide(int x, int y, Fl_Widget& page)
{
    Fl_TempBounds bounds(page);
    bounds.resize(x, y, pageW, pageH);
    const bool hidden = !page.visible();
    page.set_visible();
    slides->slideDrawSlide(page);
    if (hidden)
        page.clear_visible();
}

void Slider::drawGlow(int x, int y, int h, bool left)
{
    const int g = GlowStepPixels * glowSteps;
    if (!glowImage) {
        paint::OffScreenDraw scope(glowImage, 0, 0, g + 2, h + 2);
        const int boxX = left ? -g / 2 : 0;
        const double start = left ? 270 : 90;
        set_full_color(0xc1dcfc00u, 85);
        paint::draw->arc(boxX, 0, g, h - 1, start, 180, true);
        set_full_color(0x7f9db900u, 170);
        paint::draw->arc(boxX, 0, g, h - 1, start, 180, false);
    }
    if (glowImage)
        glowImage->draw(left ? x : x + pageW - g / 2, y - 1);
}

void Slider::slideDraw()
{
    if (!active || !slides)
        return;
    Fl_Widget* current = slides->slideCurrent();
    if (!current)
        return;
    const int x = pageX;
    const int y = pageY;
    const int w = pageW;
    const int h = pageH;
    const int dx = currentX - anchorX;
    const int dy = currentY - anchorY;
    Fl_Widget* neighbour = nullptr;
    switch (kind) {
    case GlowLeft:
    case GlowRight:
        slides->slideDrawSlide(*current);
        drawGlow(x, y, h, kind == GlowLeft);
        break;
    case CurrentOnly:
    case CurrentOnlyToo:
        slides->slideDrawSlide(*current);
        break;
    case WithPrev:
        drawSlide(x + dx, y, *current);
        if ((neighbour = slides->slidePrev()))
            drawSlide(x + dx - w, y, *neighbour);
        break;
    case WithNext:
        drawSlide(x + dx, y, *current);
        if ((neighbour = slides->slideNext()))
            drawSlide(x + dx + w, y, *neighbour);
        break;
    case WithPrevAbove:
        drawSlide(x, y + dy, *current);
        if ((neighbour = slides->slidePrev()))
            drawSlide(x, y + dy - h, *neighbour);
        break;
    case WithNextBelow:
        drawSlide(x, y + dy, *current);
        if ((neighbour = slides->slideNext()))
            drawSlide(x, y + dy + h, *neighbour);
        break;
    default:
        break;
    }
}

} // namespace gui
