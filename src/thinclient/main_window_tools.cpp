// The commands of the main menu and the requests menu that open tools:
// desktop links, the mouse-wheel lines, the developer tabs and windows and
// the exchange wizard.
#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_writer.h"
#include "client-v6/tools/exchange/exchange_wnd.h"
#include "common/session_data.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/datamodel/datamodel_diagnostics.h"
#include "thinclient/datamodel/datamodel_inspector_holder.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/jobs_monitor_tab.h"
#include "thinclient/main_window.h"
#include "thinclient/rq_inspector_tab.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/font_monitor_window.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/line_count_window.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/tools/desktop_integration.h"

namespace {

bool isAdministrator()
{
    return core::userUiSettings.userInterface == 1;
}

// Where the user's line count is kept on the server, as tag 1 (i32).
const core::ConfigurationType WheelLinesConfiguration = core::ConfigurationType(109);

// The confirmation of an existing link: the place it asks about.
class LinkConfirmDialog : public gui::ConfirmDialog {
public:
    LinkConfirmDialog(const char* text, int place)
        : ConfirmDialog("Подтверждение", text, "Создать новый ярлык", "Перезаписать существующий", core::Question,
                        gui::AlertNoCancel, 0, nullptr),
          place(place)
    {
    }
    int place;
};

struct LinkTexts {
    const char* exists;
    const char* written;
    const char* failed;
};

const LinkTexts desktopTexts{"Ярлык на рабочем столе уже существует.\nЧто сделать?",
                             "Создание ярлыка приложения на рабочем столе успешно",
                             "Не удалось создать ярлык приложения на рабочем столе"};
const LinkTexts startMenuTexts{"Ярлык в Start Menu уже существует.\nЧто сделать?",
                               "Создание ярлыка приложения в Start Menu успешно",
                               "Не удалось создать ярлык приложения в Start Menu"};

// A message box that deletes itself when it closes.
void showMessageBox(const char* caption, const char* text, unsigned flags)
{
    auto* box = static_cast<gui::ConfirmDialog*>(gui::createMessageBox(caption, text, flags, false));
    box->showModal(box, MainWindow::removeMessageBoxCallback);
    box->execute(false);
}

} // namespace

// --- Desktop integration

void MainWindow::addToDesktopCallback(core::Signal&)
{
    if (mainWindow)
        mainWindow->addLink(LinkPlace::Desktop);
}

void MainWindow::addToStartMenuCallback(core::Signal&)
{
    if (mainWindow)
        mainWindow->addLink(LinkPlace::StartMenu);
}

void MainWindow::addLink(LinkPlace place)
{
    const bool desktop = place == LinkPlace::Desktop;
    const bool exists = desktop ? tools::isAppAlreadyAddedToDesktop() : tools::isAppAlreadyAddedToStartMenu();
    if (!exists) {
        writeLink(place, false);
        return;
    }
    auto* dialog = new LinkConfirmDialog((desktop ? desktopTexts : startMenuTexts).exists, int(place));
    dialog->showModal(dialog, linkConfirmClosed);
    dialog->execute(false);
}

void MainWindow::linkConfirmClosed(core::Signal& signal)
{
    auto* dialog = dynamic_cast<LinkConfirmDialog*>(signal.receiver);
    if (!dialog)
        return;
    const int result = signal.intData;
    const auto place = LinkPlace(dialog->place);
    Fl::delete_widget(dialog);
    if (!mainWindow)
        return;
    if (result == gui::ModalResult::OK)
        mainWindow->writeLink(place, true);
    else if (result == gui::ModalResult::No)
        mainWindow->writeLink(place, false);
}

void MainWindow::writeLink(LinkPlace place, bool newEntry)
{
    const bool desktop = place == LinkPlace::Desktop;
    const LinkTexts& texts = desktop ? desktopTexts : startMenuTexts;
    int code;
    try {
        code = desktop ? tools::createDesktopFiles(newEntry, false) : tools::createStartMenuLink(newEntry);
    } catch (const adt::Exception& e) {
        core::globalAsyncErrors.add(adt::LongString(texts.failed), e);
        return;
    }
    if (code == tools::DesktopLinkWritten) {
        showMessageBox("Уведомление", texts.written, gui::mbIconInformation);
        return;
    }
    const std::string line = std::string(texts.failed) + ": " + std::to_string(code);
    adt::WriteLog(adt::LogWarning, line.c_str());
    showMessageBox("Внимание", texts.failed, 0x30);
}

// --- Mouse-wheel lines

void MainWindow::changeLineCountScrolledByMouseWheel(core::Signal&)
{
    if (!mainWindow)
        return;
    auto dialog = std::make_unique<gui::LineCountScrollByMouseWheelSettingWindow>(
        theme::scrollLineCountScrolledByMouseWheel);
    dialog->showModal(dialog.get(), lineCountDialogClosed);
    mainWindow->_lineCountDialog = std::move(dialog);
}

void MainWindow::lineCountDialogClosed(core::Signal& signal)
{
    auto* dialog = dynamic_cast<gui::LineCountScrollByMouseWheelSettingWindow*>(signal.receiver);
    if (!dialog || !mainWindow || mainWindow->_lineCountDialog.get() != dialog)
        return;
    const int lines = dialog->lineCountScrolledByMouseWheel();
    if (signal.intData == 1 && lines != theme::scrollLineCountScrolledByMouseWheel) {
        // Written to its file when it goes, at the end of this block.
        gui::LaunchConfiguration configuration;
        configuration.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY;
        configuration.lineCountScrolledByMouseWheel(lines);
        if (!core::agentManagerConsoleMode && core::globalConfigurationStorage) {
            adt::MemoryTaggedWriter writer;
            writer.PutInt32(1, lines);
            writer.Flush();
            adt::MemoryBuffer content;
            writer.AssignTo(content);
            core::globalConfigurationStorage->storeConfiguration(WheelLinesConfiguration, currentConnectedUserID,
                                                                 std::move(content));
        }
    }
    // The dialog's result call is the last thing it does: it may go here.
    mainWindow->_lineCountDialog.reset();
}

// --- Developer tabs and windows

void MainWindow::showRequestInspector(core::Signal&)
{
    if (!mainWindow)
        return;
    auto* tab = new core::RqInspectorTab(&mainWindow->_formCache);
    try {
        tab->init();
    } catch (const adt::Exception& e) {
        delete tab;
        core::globalAsyncErrors.add(e);
        return;
    }
    mainWindow->showTopForm(tab);
}

void MainWindow::monitorFonts(core::Signal&)
{
    if (!mainWindow)
        return;
    mainWindow->_fontMonitor.reset();
    mainWindow->_fontMonitor = std::make_unique<gui::FontMonitorWindow>();
    mainWindow->_fontMonitor->showModal(nullptr, nullptr);
}

void MainWindow::monitorJobs(core::Signal&)
{
    if (!mainWindow)
        return;
    FormCache& cache = mainWindow->_formCache;
    for (size_t i = 0; i < cache.count(); ++i)
        if (cache.at(i)->checkTabId(gui::JobsMonitorTab::TabId)) {
            mainWindow->activate(cache.at(i));
            return;
        }
    auto* tab = new gui::JobsMonitorTab(&cache);
    try {
        tab->init();
    } catch (const adt::Exception& e) {
        delete tab;
        core::globalAsyncErrors.add(e);
        return;
    }
    mainWindow->showTopForm(tab);
}

void MainWindow::showDatamodelInspector(core::Signal&)
{
    if (mainWindow)
        mainWindow->showDatamodelInspector();
}

void MainWindow::showDatamodelInspector()
{
    if (!isAdministrator())
        return;
    if (auto* holder = dynamic_cast<dm::DatamodelInspectorHolder*>(activeTab()))
        holder->showDatamodelInspector();
}

void MainWindow::datamodelDiagnostics(core::Signal&)
{
    dm::logDatamodelsDiagnostics();
}

// --- Exchange packages

void MainWindow::importVex(core::Signal&)
{
    retryImportVex(nullptr);
}

void MainWindow::exportVex(core::Signal&)
{
    if (mainWindow)
        mainWindow->exportVex_(false);
}

void MainWindow::exportVexWhole(core::Signal&)
{
    if (mainWindow)
        mainWindow->exportVex_(true);
}

void MainWindow::exportVex_(bool whole)
{
    openExchange(exchange::emExport, whole, whole ? 0 : currentTreeNodeId());
}

void MainWindow::retryImportVex(void*)
{
    if (mainWindow)
        mainWindow->openExchange(exchange::emImport, true, 0);
}

void MainWindow::retryExportVex(void*)
{
    if (mainWindow)
        mainWindow->exportVex_(false);
}

void MainWindow::retryExportVexWhole(void*)
{
    if (mainWindow)
        mainWindow->exportVex_(true);
}

double MainWindow::currentTreeNodeId() const
{
    // A run started by an activation link has no tree: the root stands in.
    auto* tree = dynamic_cast<gui::MtdTreeGroup*>(_navigator);
    if (!tree || !tree->tree())
        return 0;
    const core::MetadataNode* node = tree->tree()->getCurrentNode();
    return node ? node->id : 0;
}

void MainWindow::openExchange(int32_t mode, bool flag, double nodeId)
{
    core::NodeInfo info;
    switch (core::globalNodeInfoCache.getNodeInfo(nodeId, info)) {
    case core::NodeCacheFailed: return;
    case core::NodeCacheLoading:
        if (mode == exchange::emImport)
            Fl::add_timeout(0.05, retryImportVex, nullptr);
        else
            Fl::add_timeout(0.05, flag ? retryExportVexWhole : retryExportVex, nullptr);
        return;
    default: break;
    }
    if (_exchangeWnd)
        Fl::remove_timeout(continueExchange, _exchangeWnd.get());
    _exchangeWnd.reset();
    auto window = std::make_unique<gui::ExchangeWnd>();
    window->setSizeConstraints(400, mode == exchange::emImport ? 350 : 420);
    adt::Array<core::NodeInfo> nodes;
    nodes.pushBack(info);
    window->invoke(nodes, exchange::ExchangeMode(mode), flag);
    window->initConfiguration();
    _exchangeWnd = std::move(window);
    Fl::add_timeout(0.5, continueExchange, _exchangeWnd.get());
}

void MainWindow::continueExchange(void* window)
{
    // Only the wizard this wait was armed for: a newer one has its own.
    if (!mainWindow || !mainWindow->_exchangeWnd || mainWindow->_exchangeWnd.get() != window)
        return;
    mainWindow->_exchangeWnd->invokeAfter();
    mainWindow->_exchangeWnd->showModal(nullptr, nullptr);
}
