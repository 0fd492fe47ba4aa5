#include "thinclient/gui/widgets/gui_value_slider.h"

#include "thinclient/gui/fltk/FL/Fl.H"

namespace gui {

ValueSlider::ValueSlider(const char* caption, int) : Widget<FL_Vuro_Slider>(caption, ws100x26) {}

int ValueSlider::handle(int event)
{
    if (event == FL_RELEASE && Fl::event_button() == FL_LEFT_MOUSE && _releaseCallback)
        _releaseCallback(this, _releaseData);
    return FL_Vuro_Slider::handle(event);
}

} // namespace gui
