#include "thinclient/gui/widgets/gui_spacer.h"

namespace gui {

Spacer::Spacer(int n) : Widget<Fl_Widget>(nullptr, ws0x0)
{
    resize(0, 0, n, n);
}

void Spacer::draw() {}

} // namespace gui
