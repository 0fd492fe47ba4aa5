#include "thinclient/gui/tabs/tabs_reset.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"

namespace gui {

void tabsResetForTests()
{
    Fl::remove_timeout(processCloseTabProcess);
    closeTabProcess.free();
    chromeTitle.Clear();
    installChromeTabsServices(nullptr);
}

} // namespace gui
