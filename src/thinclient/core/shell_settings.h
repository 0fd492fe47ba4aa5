// The process settings of the application shell: filled from the system ini
// file, the saved geometry and the command line before the first frame, and
// read by everything that runs after. Connection settings that lower
// libraries read live with them (serverName and userName with the login,
// the modes in core/startup_modes.h, the GUI's in fltk_sdl2.h).
#pragma once

#include <cstdint>
#include <utility>

#include "adt/adt_array.h"
#include "adt/adt_string.h"

// The connection settings the command line and the system ini file fill,
// which the login reads.
extern adt::LongString serverName;
extern adt::LongString userName;
// "--packtraffic": the connection asks the server for compressed bodies.
extern bool packTrafficCmdOption;
// Host part of serverName, without the port.
extern adt::LongString serverHost;
// Copy of the database name (serverAgentName).
extern adt::LongString agentName;
// "-c": log in as the operating-system user.
extern bool currentADLogin;
// "-l" with one character: the server's directory login.
extern bool serverActiveDirectoryLogin;
// "-l" with a longer value, and "--hsession=".
extern adt::LongString httpSessionId;
extern adt::LongString httpSessionIdV2;
extern uint16_t httpServerPort;
extern uint16_t configHttpServerPort;
extern bool forceLoginDialog;
extern bool launchPanelOnMainWindow;
extern adt::LongString loginWelcome;

extern bool fileConfigurationMode;
extern bool skipIntegrityCheck;
extern bool showDebugTab;
// The node to show in the metadata tree after login; 0 = none.
extern double cmdParamGotoNodeId;
extern bool runUnitTests;
extern adt::LongString webRoot;
extern adt::LongString requestInspectorFilePath;
extern adt::Array<double> globalTraceAppendTables;
extern adt::Array<adt::LongString> globalAssemblyPaths;
// The on-screen keyboard is shown for text input.
extern bool virtualKeyboardEnabled;
// Edits accept HTML input.
extern bool htmlInputAllowed;

// Which file dialogs "--nfd.os" and "--nfd.ex" forced; Auto lets the start
// decide from the desktop portal.
enum class FileDialogKind : int { Auto = 0, Portal = 1, Own = 2 };
extern FileDialogKind forcedFileDialogKind;

// The application title, which message boxes of the application carry.
inline constexpr const char S_PRODUCT_TITLE[] = "ВУРО-клиент (средства администрирования)";

// "davezadov" in console mode, "vuro-client" otherwise.
extern const char* client_app_name;
// Every command-line argument in order, the program path first, for a relaunch.
extern adt::Array<adt::LongString> clientParams;

// The node to open after login.
struct NodeActivation {
    double nodeId = 0;
    bool newInstance = false;
    // The window key of the form to reuse or create.
    adt::LongString windowKey;
    adt::Array<std::pair<adt::LongString, adt::LongString>> params;
    adt::LongString activateFunction;
};
extern NodeActivation nodeActivation;

// Data loading limits; raised at start on machines with much memory.
extern uint32_t MAX_RECORDS_SIZE;
extern uint64_t MAX_MEMORY_USAGE;
extern uint64_t DATASOURCE_STATISTICS_MEMORY_SIZE;

// The exit code of the process (ExitCodes), set by the main window.
extern int32_t applicationExitCode;

namespace core {
// Off in batch runs and with "--updated".
extern bool clientUpdateEnabled;
} // namespace core

namespace test {
extern adt::LongString testFile;
extern adt::LongString testFunction;
extern adt::LongString testWorkDirectory;
extern adt::LongString testFileDirectoryPath;
extern int32_t testPoolSize;
extern int32_t testPoolCurrentNum;
extern bool needRunTest;
// Click logging wanted by the running test (its mouseClickMode).
extern bool mouseClickFeature;
extern bool testRecord;
extern int32_t testRecordMode;
} // namespace test

namespace shell {

// The limits for a machine with totalRam bytes of memory (0 = unknown).
void applyMemoryLimits(uint64_t totalRam);

// Cuts a port off serverName into serverHost, and keeps the port in
// serverName only when it is not the default one.
void applyServerAddress();

// After the address rule: the command line's connection and its "-x"
// password are kept apart from the login settings, which every login
// overwrites (commandLineLogin).
void keepCommandLineLogin();

// After the command line: whether the login screen has to be shown.
void applyLoginDialogRule();

// Every setting of this header as at start-up.
void resetSettings();

} // namespace shell
