#include "thinclient/gui/widgets/widgets_reset.h"

#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/fl_tooltip_box.h"
#include "thinclient/gui/widgets/gui_form_control_services.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/gui/widgets/spell_check.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

void widgetsResetForTests()
{
    resetTooltipsForTests();
    globalDrawLayoutLines = false;
    installFormControlServices(nullptr);
    installWindowMenuServices(nullptr);
    installImageMenuServices(nullptr);
    installNavigatorMenuServices(nullptr);
    installOverFrameServices(nullptr);
    Window::floatingBorderW = 5;
    Window::windowBorderW = 10;
    theme::resetForTests();
    resetEditNavigatorStyleForTests();
    Input::resetSharedStateForTests();
    spell::globalSpellCache.reset();
}

} // namespace gui
