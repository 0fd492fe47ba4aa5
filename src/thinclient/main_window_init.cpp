#include "thinclient/main_window_init.h"

#include <algorithm>
#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "thinclient/ask_new_password_dialog.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/component_configurations.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/script_module.h"

std::unique_ptr<core::ComponentConfigurations> mainWindowConfiguration;

namespace {

constexpr core::ConfigurationType MAIN_WINDOW_CONFIGURATION = core::ConfigurationType(107);
constexpr core::ConfigurationType SYSTEM_SETTINGS_CONFIGURATION = core::ConfigurationType(109);
constexpr int GET_USER_STARTUP = 116;
constexpr int32_t TASK_TYPE_USER_STARTUP = 5;
constexpr int32_t NODE_TYPE_FORM = 11;
constexpr int32_t NODE_TYPE_RUN_NODE = 20;
constexpr int32_t NODE_TYPE_SCRIPT_MODULE = 24;
constexpr uint32_t TAG_START_NODE = 2;
constexpr uint32_t TAG_START_SCRIPT = 4;
constexpr uint32_t TAG_NODE_ID = 151;

// The font configuration is asked of the server once per process.
bool fontConfigurationRequested = false;

class GetUserStartupTask : public core::RequestCallbackTask {
public:
    explicit GetUserStartupTask(core::RequestCallback* callback)
        : core::RequestCallbackTask(GET_USER_STARTUP, application::currentUserId(), callback)
    {
        taskKind = TASK_TYPE_USER_STARTUP;
        description.Assign("Получение свойств пользователя для начала работы");
    }
};

// The value announced by the item just read: the next item, tag 151, 8 bytes.
double announcedNodeId(adt::TaggedReader& reader)
{
    reader.NextTag();
    double id = 0;
    reader.GetDouble(TAG_NODE_ID, id);
    return id;
}

} // namespace

const char* const MainWindow::InitializeProcess::stageNames[13] = {
    "Ready",          "Init",          "InitFonts",        "ChangeUserPassword",
    "InitStartScript", "GetUserStartup", "GetStartScriptNodeInfo", "LaunchStartNodeInfo",
    "GetStartScriptNodeContent", "LaunchStartScript", "WaitStartScriptLaunched", "InitMtdTree",
    "Halt",
};

void MainWindow::InitializeProcess::SystemSettingsConfigurable::notifyConfigurationLoaded(
    core::ConfigurationType, double, const adt::LongString&, const adt::MemoryBuffer& content)
{
    bool found = false;
    uint32_t lines = 0;
    adt::TaggedBufferReader reader(content);
    while (const auto tag = reader.NextTag()) {
        if (tag == 1) {
            lines = reader.GetUint32();
            found = true;
        }
    }
    const auto current = static_cast<uint32_t>(theme::scrollLineCountScrolledByMouseWheel);
    changed = found ? lines != current : current != 1;
    loaded = true;
}

MainWindow::InitializeProcess::InitializeProcess(int32_t mode, int32_t stage) : _mode(mode), _stage(stage) {}

MainWindow::InitializeProcess::~InitializeProcess()
{
    if (_settingsReader && core::globalConfigurationStorage)
        core::globalConfigurationStorage->detach(_settingsReader.get());
}

void MainWindow::InitializeProcess::setStage(int32_t stage)
{
    _stage = stage;
}

void MainWindow::InitializeProcess::logStage()
{
    if (!core::globalVerboseMode || _stage == _lastLoggedStage)
        return;
    _lastLoggedStage = _stage;
    const std::string line = std::string("[verbose]Application Initialize - ") + stageNames[_stage];
    adt::WriteLog(adt::LogInfo, line.c_str());
}

int MainWindow::InitializeProcess::process()
{
    while (_stage != Ready) {
        logStage();
        if (step())
            return 1;
    }
    logStage();
    return 0;
}

bool MainWindow::InitializeProcess::step()
{
    switch (_stage) {
    case Init:
        if (_mode == 1) {
            setStage(InitStartScript);
            return false;
        }
        if (!mainWindowConfiguration)
            mainWindowConfiguration = std::make_unique<core::ComponentConfigurations>(MAIN_WINDOW_CONFIGURATION);
        if (mainWindowConfiguration->needLoad() && !mainWindowConfiguration->isLoaded()) {
            mainWindowConfiguration->initLoading(0);
            _configurationLoading = true;
        }
        if (!fontConfigurationRequested) {
            fontConfigurationRequested = true;
            fontFileCache.loadConf();
        }
        setStage(InitFonts);
        return false;
    case InitFonts:
        if (!fontFileCache.serverConfAnswered())
            return true;
        setStage(ChangeUserPassword);
        return false;
    case ChangeUserPassword:
        if (_passwordDialog) {
            const int result = _passwordDialog->modalResult();
            if (result == 0)
                return true;
            if (result != 1) {
                if (mainWindow)
                    mainWindow->quit(MainWindow::QuitAtOnce);
                return true;
            }
            _passwordDialog.reset();
            setStage(InitStartScript);
            return false;
        }
        if (serverConnection && serverConnection->_mustChangePassword) {
            // The user-interface settings that would mark an administrator
            // are not received yet: the ordinary minimum length applies.
            _passwordDialog = std::make_unique<AskNewPasswordDialog>(false);
            _passwordDialog->showModal(nullptr, nullptr);
            return true;
        }
        setStage(InitStartScript);
        return false;
    case InitStartScript:
        setStage(GetUserStartup);
        if (!serverConnection) {
            setStage(InitMtdTree);
            return false;
        }
        serverConnection->addNetTask(new GetUserStartupTask(this));
        return true;
    case GetUserStartup:
        return true;
    case GetStartScriptNodeInfo: {
        const int answer = core::globalNodeInfoCache.getNodeInfo(_startScriptNodeId, _nodeInfo);
        if (answer == 1)
            return true;
        setStage(answer == 0 && _nodeInfo.type == NODE_TYPE_SCRIPT_MODULE ? GetStartScriptNodeContent : InitMtdTree);
        return false;
    }
    case GetStartScriptNodeContent: {
        int answer = -1;
        if (_startScriptNodeId != 0) {
            long stamp = 0;
            answer = core::globalTranslatedContentCache.getContent(_startScriptNodeId, _scriptContent, &stamp);
            _contentVersion = stamp;
        }
        if (answer == 1)
            return true;
        if (answer == 0)
            setStage(LaunchStartScript);
        else
            setStage(_mode == 1 ? Ready : InitMtdTree);
        return false;
    }
    case LaunchStartScript:
        setStage(WaitStartScriptLaunched);
        _scriptModule = std::make_unique<forms::ScriptModule>();
        _scriptModule->execute(_nodeInfo, _scriptContent, _contentVersion);
        return false;
    case WaitStartScriptLaunched:
        if (_scriptModule && _scriptModule->finished())
            _scriptModule.reset();
        if (mainWindow && mainWindow->hasScriptModules())
            return true;
        setStage(_mode == 1 ? Ready : InitMtdTree);
        return false;
    case InitMtdTree:
        if (_configurationLoading && mainWindowConfiguration && !mainWindowConfiguration->isLoaded())
            return true;
        if (_startNodeId == 0 || nodeActivation.nodeId != 0 || _mode == 1) {
            setStage(Halt);
            return false;
        }
        setStage(LaunchStartNodeInfo);
        return checkStartNode();
    case LaunchStartNodeInfo:
        return checkStartNode();
    case Halt:
        if (!core::globalConfigurationStorage) {
            setStage(Ready);
            return false;
        }
        if (!_settingsReader) {
            _settingsReader = std::make_unique<SystemSettingsConfigurable>();
            core::globalConfigurationStorage->requestConfiguration(SYSTEM_SETTINGS_CONFIGURATION,
                                                                   application::currentUserId(),
                                                                   _settingsReader.get());
        }
        if (!_settingsReader->loaded)
            return true;
        core::globalConfigurationStorage->detach(_settingsReader.get());
        if (_settingsReader->changed) {
            adt::MemoryTaggedWriter writer;
            writer.PutUint32(1, static_cast<uint32_t>(theme::scrollLineCountScrolledByMouseWheel));
            adt::MemoryBuffer content;
            writer.AssignTo(content);
            core::globalConfigurationStorage->storeConfiguration(SYSTEM_SETTINGS_CONFIGURATION,
                                                                 application::currentUserId(), std::move(content));
        }
        _settingsReader.reset();
        setStage(Ready);
        return false;
    default:
        setStage(Ready);
        return false;
    }
}

bool MainWindow::InitializeProcess::checkStartNode()
{
    core::NodeInfo info;
    const int answer = core::globalNodeInfoCache.getNodeInfo(_startNodeId, info);
    if (answer == 1)
        return true;
    if (answer == 0 && (info.type == NODE_TYPE_FORM || info.type == NODE_TYPE_RUN_NODE)) {
        nodeActivation = NodeActivation();
        nodeActivation.nodeId = _startNodeId;
    }
    setStage(Halt);
    return false;
}

void MainWindow::InitializeProcess::requestComplete(core::RequestCallbackTask* task)
{
    if (task->taskKind != TASK_TYPE_USER_STARTUP) {
        core::RequestCallback::requestComplete(task);
        throw adt::Exception("Unhandled request MainWindow::InitilizeProcess::requestComplete");
    }
    _startNodeId = 0;
    _startScriptNodeId = 0;
    try {
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        while (const auto tag = reader.NextTag()) {
            if (tag == TAG_START_NODE)
                _startNodeId = announcedNodeId(reader);
            else if (tag == TAG_START_SCRIPT)
                _startScriptNodeId = announcedNodeId(reader);
        }
    } catch (...) {
        core::RequestCallback::requestComplete(task);
        setStage(InitMtdTree);
        throw;
    }
    core::RequestCallback::requestComplete(task);
    if (_startScriptNodeId == 0) {
        setStage(InitMtdTree);
        return;
    }
    setStage(GetStartScriptNodeInfo);
    const int answer = core::globalNodeInfoCache.getNodeInfo(_startScriptNodeId, _nodeInfo);
    if (answer == 0)
        setStage(_nodeInfo.type == NODE_TYPE_SCRIPT_MODULE ? GetStartScriptNodeContent : InitMtdTree);
    else if (answer != 1)
        setStage(InitMtdTree);
}

void MainWindow::InitializeProcess::requestError(core::RequestCallbackTask* task)
{
    task->postError();
    core::RequestCallback::requestError(task);
    setStage(InitMtdTree);
}

void MainWindow::startInitializeProcess(int32_t mode)
{
    _initProcess = std::make_unique<InitializeProcess>(mode, InitializeProcess::Init);
}

bool MainWindow::initializeStep()
{
    if (!_initStarted) {
        _initStarted = true;
        startInitializeProcess(0);
    }
    if (!_initProcess)
        return false;
    if (_initProcess->process() == 1)
        return true;
    _initProcess.reset();
    return false;
}

void MainWindow::runScriptModule(const core::NodeInfo& node, const adt::MemoryBuffer& content, int64_t version)
{
    auto module = std::make_unique<forms::ScriptModule>();
    module->execute(node, content, version);
    if (!module->finished())
        _launchedScriptModules.push_back(std::move(module));
}

void MainWindow::dropFinishedScriptModules()
{
    std::erase_if(_launchedScriptModules, [](const std::unique_ptr<forms::ScriptModule>& m) { return m->finished(); });
}

void MainWindow::registerScriptModule(forms::ScriptModule* module)
{
    _scriptModules.push_back(module);
}

void MainWindow::unregisterScriptModule(forms::ScriptModule* module)
{
    _scriptModules.erase(std::remove(_scriptModules.begin(), _scriptModules.end(), module), _scriptModules.end());
}

namespace shell {

void resetInitializeForTests()
{
    fontConfigurationRequested = false;
    mainWindowConfiguration.reset();
}

} // namespace shell
