#include "thinclient/shell_test_reset.h"

#include "thinclient/main_entry.h"
#include "thinclient/main_loop.h"
#include "thinclient/ask_new_password_dialog.h"
#include "thinclient/main_window.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/main_window_init.h"
#include "thinclient/main_window_integrity.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/termination_signals.h"

namespace shell {

void resetForTests()
{
    mainWindow.reset();
    integrity::resetIntegrityCheckForTests();
    resetInitializeForTests();
    AskNewPasswordDialog::setSaltSource(nullptr);
    MainWindow::runRQLmode = false;
    MainWindow::srqlCache.reset();
    MainWindow::helpFolderPath = adt::LongString();
    resetFrameLoop();
    resetStartState();
    resetTerminationSignals();
    gui::installNavigatorPanelServices(nullptr);
    gui::installOverFrameServices(nullptr);
    last_fl_pixel_width = 0;
    installMainWindowTables(false);
}

} // namespace shell
