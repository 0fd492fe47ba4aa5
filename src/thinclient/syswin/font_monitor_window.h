// The font loading monitor: a developer window over the font registry.
#pragma once

#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class FontMonitorWindow : public Window {
public:
    FontMonitorWindow();
    ~FontMonitorWindow() override;
};

} // namespace gui
