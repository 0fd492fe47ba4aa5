#include "thinclient/shell_test_reset.h"

#include "thinclient/main_entry.h"
#include "thinclient/main_loop.h"
#include "thinclient/ask_new_password_dialog.h"
#include "thinclient/main_window.h"
#include "thinclient/main_window_init.h"
#include "thinclient/main_window_integrity.h"
#include "thinclient/navigator_panel_services.h"

namespace shell {

void resetForTests()
{
    mainWindow.reset();
    integrity::resetIntegrityCheckForTests();
    resetInitializeForTests();
    AskNewPasswordDialog::setSaltSource(nullptr);
    MainWindow::runRQLmode = false;
    resetFrameLoop();
    resetStartState();
    gui::installNavigatorPanelServices(nullptr);
}

} // namespace shell
