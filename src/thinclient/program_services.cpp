#include "thinclient/program_services.h"

#include <utility>

#include "adt/adt_string.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/datamodel/dm_notify.h"
#include "thinclient/datamodel/scriptable_user_constant.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/core_clipboard_unix.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/fl_tooltip_box.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/js/pkg_log.h"
#include "thinclient/js/pkg_system.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/debug_log_window.h"
#include "thinclient/syswin/loader.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/notify_window.h"
#include "thinclient/syswin/process_login.h"
#include "thinclient/tools/scripting/runnable_process_script.h"
#include "thinclient/tools/unique_identifiers.h"

namespace {

// Activation links reach the main window through these.
bool hasMainWindow()
{
    return mainWindow != nullptr;
}

bool mainWindowRunning()
{
    return mainWindow && mainWindow->running();
}

bool nodeActivationBusy()
{
    return mainWindow && mainWindow->checkNodeActivationReadiness();
}

void activateNodeByUrl(NodeActivation&& activation)
{
    if (mainWindow)
        mainWindow->activateNodeByUrl(std::move(activation));
}

const core::ShellServices shellServices{
    .setApplicationExitCode = MainWindow::setApplicationExitCode,
    .writeLogLine = writeScriptLogLine,
    .isShiftKey = gui::is_shift_key,
    .hasMainWindow = hasMainWindow,
    .mainWindowRunning = mainWindowRunning,
    .checkNodeActivationReadiness = nodeActivationBusy,
    .activateNodeByUrl = activateNodeByUrl,
};

// The boxes of a form's script are titled with the form's caption.
adt::LongString formCaption(ScriptableObject* root)
{
    const auto* form = dynamic_cast<const forms::Form*>(root);
    return form ? form->caption() : adt::LongString();
}

// The script package System asks its questions through the common dialogs
// and runs programs through the tools' process objects.
const SystemPackageServices systemPackageServices{
    .createMessageBox = gui::createMessageBox,
    .createPrompt = gui::createPrompt,
    .getPromptBuffer = gui::getPromptBuffer,
    .formCaption = formCaption,
    .createProcess = tools::newRunnableProcessScript,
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

// The script packages Log and Debug reach the script message window, the
// main window and its loading indicator.
const LogPackageServices logPackageServices{
    .addText = [](const char* text, bool lineEnd) { gui::DebugLogWindow::instance()->addText(text, lineEnd); },
    .clearText = [] { gui::DebugLogWindow::instance()->clearText(); },
    .testRunning = [] { return test::needRunTest; },
    .executeNode =
        [](double id) {
            if (mainWindow)
                mainWindow->executeNode(id, 0);
        },
    .debugLoaderMode = gui::debugLoaderMode,
    .startMainLoader = gui::startMainLoader,
    .stopMainLoader = gui::stopMainLoader,
};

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

// A notification opens its node in the main window; one with an activation
// waits for the node's information first.
int executeNotificationActivator(double nodeId, const adt::LongString& activationName,
                                 const adt::MemoryBuffer& params)
{
    if (!mainWindow)
        return 0;
    core::NodeInfo node;
    const int state = core::globalNodeInfoCache.getNodeInfo(nodeId, node);
    if (state == core::NodeCacheLoading)
        return 1;
    if (state != core::NodeCacheReady)
        return 0;
    mainWindow->executeWithActivatorNode(node, activationName.c_str(), &params, nullptr, false, nullptr);
    return 0;
}

const gui::NotifyExecuteServices notifyExecuteServices{
    .executeNode =
        [](double nodeId, int mode) {
            if (mainWindow)
                mainWindow->executeNode(nodeId, mode);
        },
    .executeWithActivatorNode = executeNotificationActivator,
};

} // namespace

void installProgramServices()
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
    installLogPackageServices(&logPackageServices);
    // Pushed row changes reach the records caches.
    core::installRecordStorageServices(&dm::recordStorageServices);
    // The items of "GlobalConsts" are the data model's objects.
    core::installDataScriptServices(&dm::dataScriptServices);
    gui::installNavigatorPanelServices(&navigatorPanelServices);
    gui::installOverFrameServices(&overFrameServices);
    notify::installNotifyButtonServices(&notifyButtonServices);
    gui::installNotifyExecuteServices(&notifyExecuteServices);
    installMainWindowTables(true);
}
