#include "thinclient/core/shell_settings.h"

#include <string>

#include "common/session_data.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/login_screen_services.h"

adt::LongString serverName;
adt::LongString userName;
bool packTrafficCmdOption = false;
adt::LongString serverHost;
adt::LongString agentName;
bool currentADLogin = false;
bool serverActiveDirectoryLogin = false;
adt::LongString httpSessionId;
adt::LongString httpSessionIdV2;
uint16_t httpServerPort = 0;
uint16_t configHttpServerPort = 0;
bool forceLoginDialog = false;
bool launchPanelOnMainWindow = true;
adt::LongString loginWelcome;

bool fileConfigurationMode = false;
bool skipIntegrityCheck = false;
bool showDebugTab = false;
double cmdParamGotoNodeId = 0;
bool runUnitTests = false;
adt::LongString webRoot;
adt::LongString requestInspectorFilePath;
adt::Array<double> globalTraceAppendTables;
adt::Array<adt::LongString> globalAssemblyPaths;
bool virtualKeyboardEnabled = false;
bool htmlInputAllowed = false;
FileDialogKind forcedFileDialogKind = FileDialogKind::Auto;

const char* client_app_name = "vuro-client";
adt::Array<adt::LongString> clientParams;
NodeActivation nodeActivation;

namespace {
constexpr uint32_t DEFAULT_MAX_RECORDS_SIZE = 134217728;
constexpr uint64_t DEFAULT_MAX_MEMORY_USAGE = 1258291200;
constexpr uint64_t DEFAULT_STATISTICS_MEMORY_SIZE = 838860800;
} // namespace

uint32_t MAX_RECORDS_SIZE = DEFAULT_MAX_RECORDS_SIZE;
uint64_t MAX_MEMORY_USAGE = DEFAULT_MAX_MEMORY_USAGE;
uint64_t DATASOURCE_STATISTICS_MEMORY_SIZE = DEFAULT_STATISTICS_MEMORY_SIZE;

int32_t applicationExitCode = 0;

namespace core {
bool clientUpdateEnabled = true;
} // namespace core

namespace test {
adt::LongString testFile;
adt::LongString testFunction;
adt::LongString testWorkDirectory;
adt::LongString testFileDirectoryPath;
int32_t testPoolSize = 0;
int32_t testPoolCurrentNum = 0;
bool needRunTest = false;
bool mouseClickFeature = false;
bool testRecord = false;
int32_t testRecordMode = 0;
} // namespace test

namespace shell {

void applyMemoryLimits(uint64_t totalRam)
{
    constexpr uint64_t threeGiB = 3221225472ull;
    constexpr uint64_t oneGiB = 1073741824ull;
    if (totalRam <= threeGiB)
        return;
    MAX_RECORDS_SIZE *= 2;
    MAX_MEMORY_USAGE = totalRam - oneGiB;
    const uint64_t statistics = (totalRam - oneGiB) * 800 / 1200;
    if (statistics > DATASOURCE_STATISTICS_MEMORY_SIZE)
        DATASOURCE_STATISTICS_MEMORY_SIZE = statistics;
}

void applyServerAddress()
{
    std::string name = serverName.c_str();
    uint16_t port = core::defaultServerPort;
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        const long value = std::strtol(name.c_str() + colon + 1, nullptr, 10);
        if ((value & 0xFFFF) != 0)
            port = static_cast<uint16_t>(value);
        name.resize(colon);
    }
    serverHost.Assign(name.c_str());
    if (port != core::defaultServerPort)
        name += ":" + std::to_string(port);
    serverName.Assign(name.c_str());
}

void keepCommandLineLogin()
{
    commandLineLogin.server = serverName;
    commandLineLogin.agent = agentName;
    commandLineLogin.user = userName;
    commandLineLogin.password = userPassword;
}

void applyLoginDialogRule()
{
    if (forceLoginDialog) {
        showLoginDialog = true;
        currentADLogin = false;
        serverActiveDirectoryLogin = false;
        return;
    }
    // The port only counts as "given" when it differs from the default,
    // which applyServerAddress has then kept in serverName.
    const bool defaultPort = std::string(serverName.c_str()).find(':') == std::string::npos;
    if (serverName.Length() == 0 || (serverAgentName.Length() == 0 && defaultPort && httpServerPort == 0) ||
        (userName.Length() == 0 && !currentADLogin))
        showLoginDialog = true;
}

void resetSettings()
{
    serverName.Clear();
    userName.Clear();
    packTrafficCmdOption = false;
    serverHost.Clear();
    agentName.Clear();
    currentADLogin = false;
    serverActiveDirectoryLogin = false;
    httpSessionId.Clear();
    httpSessionIdV2.Clear();
    httpServerPort = 0;
    configHttpServerPort = 0;
    forceLoginDialog = false;
    launchPanelOnMainWindow = true;
    loginWelcome.Clear();
    fileConfigurationMode = false;
    skipIntegrityCheck = false;
    showDebugTab = false;
    cmdParamGotoNodeId = 0;
    runUnitTests = false;
    webRoot.Clear();
    requestInspectorFilePath.Clear();
    globalTraceAppendTables.clear();
    globalAssemblyPaths.clear();
    virtualKeyboardEnabled = false;
    htmlInputAllowed = false;
    forcedFileDialogKind = FileDialogKind::Auto;
    client_app_name = "vuro-client";
    clientParams.clear();
    nodeActivation = NodeActivation();
    MAX_RECORDS_SIZE = DEFAULT_MAX_RECORDS_SIZE;
    MAX_MEMORY_USAGE = DEFAULT_MAX_MEMORY_USAGE;
    DATASOURCE_STATISTICS_MEMORY_SIZE = DEFAULT_STATISTICS_MEMORY_SIZE;
    applicationExitCode = 0;
    core::clientUpdateEnabled = true;
    test::testFile.Clear();
    test::testFunction.Clear();
    test::testWorkDirectory.Clear();
    test::testFileDirectoryPath.Clear();
    test::testPoolSize = 0;
    test::testPoolCurrentNum = 0;
    test::needRunTest = false;
    test::mouseClickFeature = false;
    test::testRecord = false;
    test::testRecordMode = 0;
}

} // namespace shell
