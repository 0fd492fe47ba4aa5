#include "thinclient/shell_test_reset.h"

#include "thinclient/main_entry.h"
#include "thinclient/main_loop.h"
#include "thinclient/main_window.h"
#include "thinclient/shell_settings.h"

namespace shell {

void resetForTests()
{
    mainWindow.reset();
    MainWindow::runRQLmode = false;
    resetFrameLoop();
    resetStartState();
    resetSettings();
}

} // namespace shell
