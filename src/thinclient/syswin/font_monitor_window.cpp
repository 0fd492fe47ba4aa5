#include "thinclient/syswin/font_monitor_window.h"

namespace gui {

FontMonitorWindow::FontMonitorWindow()
    : Window("Состояние шрифтов", CentredAtFirstShow | CloseButton | Resizable)
{
    resize(0, 0, 640, 480);
}

FontMonitorWindow::~FontMonitorWindow() = default;

} // namespace gui
