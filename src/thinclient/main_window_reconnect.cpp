// The reconnect window: shown modally while a lost connection is being
// restored; its close button asks whether to quit instead.
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/login_window.h"

void MainWindow::cancelLoginCallback(core::Signal& signal)
{
    if (signal.intData != gui::ModalResult::Cancel || !mainWindow || !mainWindow->_reconnectWindow)
        return;
    mainWindow->_reconnectWindow->askClose();
}

bool MainWindow::reconnectWindowStep()
{
    if (!_reconnectWindow)
        return false;
    if (_reconnectWindow->processing())
        return true;
    if (!_reconnectWindow->visible()) {
        showReconnectWindow();
        gui::damage_viewport();
    }
    return false;
}

void MainWindow::showReconnectWindow()
{
    if (!_reconnectWindow) {
        _reconnectWindow = std::make_unique<gui::LoginStateWindow>();
        _reconnectWindow->reconnecting = true;
    }
    if (!_reconnectWindow->visible())
        _reconnectWindow->showModal(nullptr, cancelLoginCallback);
}
