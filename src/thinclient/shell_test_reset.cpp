#include "thinclient/shell_test_reset.h"

#include "thinclient/main_entry.h"
#include "thinclient/main_loop.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"

namespace shell {

void resetForTests()
{
    mainWindow.reset();
    MainWindow::runRQLmode = false;
    resetFrameLoop();
    resetStartState();
    gui::installNavigatorPanelServices(nullptr);
    installMainWindowTables(false);
}

} // namespace shell
