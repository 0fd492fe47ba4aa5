#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

const int WidgetDeafultSizes::_w[11] = {0, 10, 15, 15, 18, 120, 100, 120, 640, 320, 640};
const int WidgetDeafultSizes::_h[11] = {0, 10, 15, 17, 18, 20, 26, 30, 40, 240, 480};

} // namespace gui
