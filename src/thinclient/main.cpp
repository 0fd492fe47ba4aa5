// vuro-client: the program. It wires the services that lower libraries call
// up the layer order, then runs the client.
#include <SDL.h>
#include <exception>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/core_clipboard_unix.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/fl_tooltip_box.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/js/pkg_log.h"
#include "thinclient/js/pkg_system.h"
#include "thinclient/main_entry.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/schemes/scheme_tab.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/navigator_services.h"
#include "thinclient/syswin/notify_window.h"
#include "thinclient/syswin/process_login.h"
#include "thinclient/tools/unique_identifiers.h"

namespace {

void showFatal(const char* text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "VURO Client", text, nullptr);
}

const core::ShellServices shellServices{
    .setApplicationExitCode = MainWindow::setApplicationExitCode,
    .writeLogLine = writeScriptLogLine,
};

// The script package System asks its questions through the common dialogs.
const SystemPackageServices systemPackageServices{
    .createMessageBox = gui::createMessageBox,
    .createPrompt = gui::createPrompt,
    .getPromptBuffer = gui::getPromptBuffer,
};

// The main window's navigator tab: a new panel with its tree made and
// focused.
Fl_Group* newNavigatorPanel()
{
    auto* panel = new gui::MtdTreeGroup();
    panel->init();
    panel->tree()->take_focus();
    return panel;
}

const gui::NavigatorPanelServices navigatorPanelServices{.createNavigatorPanel = newNavigatorPanel};

const gui::OverFrameServices overFrameServices{.registerOverFrame = MainWindow::registerOverFrame};
// The notification centre's news reach the tab line's notification button.
void setNotifyButtonImages(Fl_Widget* button, const adt::Array<int>& images, const adt::LongString& hint)
{
    if (auto* b = dynamic_cast<gui::ChromeNotifyButton*>(button))
        b->setNewNotifications(images, hint);
}

void setNotifyButtonHint(Fl_Widget* button, const adt::LongString& hint)
{
    if (auto* b = dynamic_cast<gui::ChromeNotifyButton*>(button))
        b->setNewNotifications(hint);
}

const notify::NotifyButtonServices notifyButtonServices{
    .setNewNotifications = setNotifyButtonImages,
    .setHint = setNotifyButtonHint,
};

void installServices()
{
    gui::installFontServices();
    gui::installColorConversions();
    gui::installImageServices();
    theme::installThemeInit();
    gui::installTooltips();
    gui::installMenuServices();
    gui::installSyswinServices();
    gui::installLoginScreen();
    core::installShellServices(&shellServices);
    core::installClipboardServices(gui::xClipboardServices());
    // The identifiers of audit events and new records.
    core::installToolsServices(tools::toolsServices());
    installSystemPackageServices(&systemPackageServices);
    gui::installNavigatorPanelServices(&navigatorPanelServices);
    gui::installOverFrameServices(&overFrameServices);
    notify::installNotifyButtonServices(&notifyButtonServices);
    installMainWindowTables(true);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        installServices();
        const int code = mainEntry(argc, argv);
        // The bookmarks keep a configuration, which leaves the core's
        // caches: those go with the other statics at exit.
        gui::bookmarks.reset();
        return code;
    } catch (const std::exception& e) {
        adt::StringBuffer text;
        text.Append(e.what());
        adt::Exception::dumpStackTrace(e, text, "\nCallstack:");
        adt::WriteLog(adt::LogError, text.c_str());
        showFatal(dynamic_cast<const std::bad_alloc*>(&e) ? "Недостаточно памяти для выполнения операции" : e.what());
    } catch (...) {
        showFatal("Unknown application error");
    }
    return 1;
}
