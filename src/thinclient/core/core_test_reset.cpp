#include "thinclient/core/core_test_reset.h"

#include "thinclient/core/async_error_list.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/choose_value_services.h"
#include "thinclient/core/component_configurations.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/configurations.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_babysitter_unix.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/core_mail_unix.h"
#include "thinclient/core/core_locks.h"
#include "thinclient/core/data_filter_services.h"
#include "thinclient/core/data_script_services.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/images_for_load.h"
#include "thinclient/core/inspector_services.h"
#include "thinclient/core/login_screen_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/metadata_services.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_draw_cache.h"
#include "thinclient/core/paint_services.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/script_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/thread_pool.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/core/toolkit_text.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/core/user_folders.h"
#include "thinclient/core/web_unix.h"
#include "thinclient/core/widget_services.h"

namespace core {

namespace {

// The tables later subsystems install: null or empty puts each default back.
void restoreServiceDefaults()
{
    installChooseValueServices(nullptr);
    installClipboardServices(nullptr);
    installConnectionServices(nullptr);
    installDataFilterServices(nullptr);
    installDataScriptServices(nullptr);
    installDialogServices(nullptr);
    installFileDialogServices(nullptr);
    installImagesForLoadServices(nullptr);
    installInspectorServices(nullptr);
    installPaintServices(nullptr);
    installRecordStorageServices(nullptr);
    installScriptServices(nullptr);
    installShellServices(nullptr);
    installToolsServices(nullptr);
    installWidgetServices(nullptr);
    installToolkitUtf8Services(nullptr);
}

// What the metadata of the last login left behind.
void forgetMetadata()
{
    dm::globalConstants.clear();
    NodeContentCache::resetForTests();
    globalNodeInfoCache.resetForTests();
    globalNodeInfoCacheWithOptions.resetForTests();
    nodeDrawInfoCache.resetForTests();
    globalLocks.clear();
    resetConfNames();
    resetFormConfigurationManagers();
    globalConfigurationStorage.reset();
    clientConfigurable = false;
    fl_mobile = false;
    userUiSettings = UserUiSettings();
    theme::CollectionIcons::instance()->clear();
}

} // namespace

void resetForTests()
{
    // Requests first: they may still point at the caches and queues below.
    resetRequestQueues();
    requestIdGenerator = 0;
    requestInspector.resetForTests();
    Request::setMessageWindow(nullptr);
    showWaitWindowMode = true;
    forgetMetadata();
    globalATQ.resetForTests();
    resetChildProcessWaiterForTests();
    globalAsyncErrors.resetForTests();
    async_error_list.resetForTests();
    modalActionStack.resetForTests();
    resetThreadPoolForTests();
    resetGlobalClipboard();
    restoreServiceDefaults();
    resetServerConnectionServices();
    resetShellServices();
    shell::resetSettings();
    gui::installLoginScreenServices(nullptr);
    resetDesktopServices();
    resetStartupVars();
    tools::resetUserFoldersForTests();
    resetMailForTests();
    resetWebBrowserForTests();
    resetLoginServices();
    resetStartupModes();
    frameTick = 0;
    tools::resetMainWindowStartup();
}

} // namespace core
