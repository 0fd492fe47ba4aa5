// The widget mix-in for widgets whose natural size is their caption: the
// toolkit label measured as one line in its own font, plus the client insets.
#pragma once

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

template <class T>
class TextWidget : public Widget<T> {
public:
    TextWidget(const char* label, WidgetSize size) : Widget<T>(label, size) {}

    // The label font stays selected afterwards. Line breaks and shortcut or
    // symbol marks are measured as plain text.
    int calc_w() override
    {
        fl_font(this->labelfont(), this->labelsize());
        return int(fl_width(this->label())) + this->client_dw();
    }
    int calc_h() override
    {
        fl_font(this->labelfont(), this->labelsize());
        return fl_height() + this->client_dh();
    }
};

} // namespace gui
