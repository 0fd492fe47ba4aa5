// An empty program widget that only takes room.
#pragma once

#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

class Spacer : public Widget<Fl_Widget> {
public:
    // n x n, outside any group.
    explicit Spacer(int n);

    void draw() override;
};

} // namespace gui
