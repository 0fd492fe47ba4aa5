// The small flat button of caption bars, tab lines, docked panels and
// scrolling strips: one of ten built-in symbols (or its icon or caption) on
// a rectangular or round highlight, rendered into an off-screen image that
// is reused until the look it shows changes.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_button.h"

namespace paint {
class OffScreen;
}

namespace gui {

class BarButton : public Button {
public:
    enum Style : int32_t {
        Icon = 0,
        Restore = 1,
        Maximize = 2,
        Minimize = 3,
        Close = 4,
        Chevron = 5,
        ArrowLeft = 6,
        ArrowRight = 7,
        TriangleDown = 8,
        TriangleUp = 9,
    };
    enum Shape : int32_t { Rect = 0, Round = 1 };

    BarButton(Style style, Shape shape);
    ~BarButton() override;

    // Never takes the keyboard focus.
    int handle(int event) override;
    void draw() override;

    // Writing the style or shape is enough: the cached rendering is keyed by
    // them as well.
    int32_t style = Icon;
    int32_t shape = Rect;

    // How many times the symbol was rendered; the cache works when repaints
    // do not raise it.
    int renderCount() const { return _renderCount; }

private:
    void renderSymbol(int state);

    adt::UniquePtr<paint::OffScreen> _offScreen;
    unsigned char _cacheValid = 0;
    int _cachedW = 0;
    int _cachedH = 0;
    int _cachedState = -1;
    int _cachedPixelWidth = 0;
    int32_t _cachedStyle = -1;
    int32_t _cachedShape = -1;
    int _renderCount = 0;
};

} // namespace gui
