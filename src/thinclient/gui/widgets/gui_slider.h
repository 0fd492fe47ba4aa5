// The page swipe helper a page container owns: while the user drags
// sideways the current page follows the pointer with its neighbour sliding
// in beside it, or, at the first or last page, a glow grows at the edge.
// After the release the pages are animated on to the neighbour or back and
// the glow shrinks away. The container provides the pages through Slides,
// forwards its mouse events to slideHandle and, while slideDrawable(),
// draws through slideDraw instead of drawing its page.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"

class Fl_Widget;

namespace paint {
class OffScreen;
}

namespace gui {

class Slides {
public:
    virtual ~Slides() = default;
    virtual Fl_Widget* slidePrev() = 0;
    virtual Fl_Widget* slideCurrent() = 0;
    virtual Fl_Widget* slideNext() = 0;
    virtual void slideCurrent(Fl_Widget* page) = 0;
    virtual void slideRect(int& x, int& y, int& w, int& h) = 0;
    // Draws a page widget at its present bounds.
    virtual void slideDrawSlide(Fl_Widget& page) = 0;
};

class SliderDelegate {
public:
    virtual ~SliderDelegate() = default;
    virtual int delegateSlideHandle(int event) = 0;
};

class Slider {
public:
    // What is shown.
    enum Kind : int32_t {
        None = 0,
        GlowLeft = 1,
        CurrentOnly = 2,
        GlowRight = 3,
        CurrentOnlyToo = 4,
        WithPrev = 5,
        WithNext = 6,
        WithPrevAbove = 7,
        WithNextBelow = 8,
    };

    Slider();
    ~Slider();
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    void slideAttach(Slides* slides);
    void slideClose();
    // The container's mouse events; 1 when the helper used the event.
    int slideHandle(int event);
    int slideProcess();
    bool slideProcessing() const { return active; }
    bool slideDrawable() const { return active && kind != None; }
    void slideDraw();
    void drawSlide(int x, int y, Fl_Widget& page);
    // How far the previous or the next page has come in, 0 to 1.
    void slideInfo(double& toPrev, double& toNext) const;
    // Aborts a gesture that is not animating.
    void slideStop();
    void invalidate();
    // One animation step; the timer's callback.
    void slideApply();
    static void slideTimeout(void* slider);

    Slides* slides = nullptr;
    uint8_t active = 0;
    uint8_t animating = 0;
    uint32_t timeStamp = 0;
    int32_t releaseDistance = 0;
    int32_t pageX = 0;
    int32_t pageY = 0;
    int32_t pageW = 0;
    int32_t pageH = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t currentX = 0;
    int32_t currentY = 0;
    // 0 to 10, three pixels each.
    int32_t glowSteps = 0;
    uint32_t pace = 0;
    int32_t kind = None;
    adt::UniquePtr<paint::OffScreen> glowImage;

private:
    void arm(double seconds);
    void disarm();
    void dropGlow();
    void reset();
    void finish();
    void drawGlow(int x, int y, int h, bool left);
    int offerToScrollableParents();
};

} // namespace gui
