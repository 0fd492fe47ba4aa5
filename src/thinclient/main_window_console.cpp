// The agent manager console in the main window: the switch from the start
// screen and the console tab, which stands in for the login while the
// console runs.
#include <string>

#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/davezadov_tab.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/login_panel.h"

namespace {

// What a relaunch is given to come back in console mode.
constexpr const char* CONSOLE_ARGUMENT = "--davezadov";

} // namespace

void MainWindow::switchToDAVezadov()
{
    if (core::agentManagerConsoleMode)
        return;
    _loginWindow.reset();
    if (_launchPanel) {
        remove(_launchPanel.get());
        _launchPanel.reset();
    }
    if (_requestsButton && !_removedRequestsButton) {
        _statusBar.remove(_requestsButton);
        for (size_t i = 0; i < _statusBar.fitOrder.count(); ++i)
            if (_statusBar.fitOrder[i] == _requestsButton) {
                _statusBar.fitOrder.deleteAt(i);
                break;
            }
        _removedRequestsButton.reset(_requestsButton);
        _statusBar.relayout();
    }
    core::agentManagerConsoleMode = true;
    fileConfigurationMode = true;
    bool given = false;
    for (const adt::LongString& param : clientParams)
        given = given || std::string(param.c_str()) == CONSOLE_ARGUMENT;
    if (!given)
        clientParams.pushBack(adt::LongString(CONSOLE_ARGUMENT));
    if (fl_window)
        setMainWindowIcon(fl_window);
    gui::damage_viewport();
}

void MainWindow::consoleStep()
{
    if (!_formCache.isEmpty())
        return;
    if (_quitRequested && (_quitRule == QuitAtOnce || core::requests_to_send.getCount() == 0))
        return;
    if (!_tabs->visible())
        _tabs->show();
    auto* tab = new davezadov::Tab(&_formCache);
    try {
        tab->init();
    } catch (...) {
        delete tab;
        throw;
    }
    _tabs->add_tab(tab, tab->form()->caption().c_str(), callbackCloseForm, tab->form()->imageId());
    activate(tab);
    gui::damage_viewport();
}
