// The flat slider as a program widget, with a callback for the release of
// the left mouse button (where a drag ends and the value settles).
#pragma once

#include "thinclient/gui/widgets/fl_vuro_slider.h"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

class ValueSlider : public Widget<FL_Vuro_Slider> {
public:
    using ReleaseCallback = void (*)(Fl_Widget* w, void* data);

    // At 0, 0 with size class 6; the caption is kept, not copied. The
    // integer is not used.
    ValueSlider(const char* caption, int);

    int handle(int event) override;

    void releaseCallback(ReleaseCallback cb, void* data)
    {
        _releaseCallback = cb;
        _releaseData = data;
    }

private:
    ReleaseCallback _releaseCallback = nullptr;
    void* _releaseData = nullptr;
};

} // namespace gui
