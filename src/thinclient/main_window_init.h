// The initialisation after login, stepped once per frame by the main
// window: its configuration and the fonts, a password change the server
// demands, the user's start-up settings (request 116), the start script,
// the start node and the system settings kept with the server.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_buffer.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/request_task.h"
#include "thinclient/main_window.h"

class AskNewPasswordDialog;

class MainWindow::InitializeProcess : public core::RequestCallback {
public:
    enum Stage : int32_t {
        Ready = 0,
        Init = 1,
        InitFonts = 2,
        ChangeUserPassword = 3,
        InitStartScript = 4,
        GetUserStartup = 5,
        GetStartScriptNodeInfo = 6,
        LaunchStartNodeInfo = 7,
        GetStartScriptNodeContent = 8,
        LaunchStartScript = 9,
        WaitStartScriptLaunched = 10,
        InitMtdTree = 11,
        Halt = 12,
    };
    static const char* const stageNames[13];

    // The configuration type 109 reader: tag 1 the lines a wheel step scrolls.
    class SystemSettingsConfigurable : public core::Configurable {
    public:
        void notifyConfigurationLoaded(core::ConfigurationType type, double nodeId, const adt::LongString& key,
                                       const adt::MemoryBuffer& content) override;
        bool loaded = false;
        bool changed = false;
    };

    InitializeProcess(int32_t mode, int32_t stage);
    ~InitializeProcess() override;

    // 1 while running (call again next frame), 0 when finished.
    int process();

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    int32_t mode() const { return _mode; }
    int32_t stage() const { return _stage; }
    double startScriptNodeId() const { return _startScriptNodeId; }
    double startNodeId() const { return _startNodeId; }
    AskNewPasswordDialog* passwordDialog() const { return _passwordDialog.get(); }

private:
    // One stage; true when the process must wait for the next frame.
    bool step();
    void setStage(int32_t stage);
    void logStage();
    // The start node check of stages 11 and 7; true to wait.
    bool checkStartNode();

    int32_t _mode;
    int32_t _stage;
    int32_t _lastLoggedStage = INT32_MAX;
    double _startScriptNodeId = 0;
    double _startNodeId = 0;
    core::NodeInfo _nodeInfo;
    adt::MemoryBuffer _scriptContent;
    int64_t _contentVersion = 0;
    std::unique_ptr<AskNewPasswordDialog> _passwordDialog;
    std::unique_ptr<SystemSettingsConfigurable> _settingsReader;
    bool _configurationLoading = false;
    std::unique_ptr<forms::ScriptModule> _scriptModule;
};

namespace shell {
// Forgets the process-wide state of the initialisation (the font
// configuration asked for once, the main window configuration).
void resetInitializeForTests();
} // namespace shell
