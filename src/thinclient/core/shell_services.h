// What the core uses of the application shell. The shell is a later library:
// its frame loop and command line keep the values below, and it installs its
// table here at start-up; until then the defaults stand in.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

// The process exit codes. The shell names them; the core only passes numbers.
enum ExitCodes : int32_t;

// The shell's MainWindow::setApplicationExitCode: sets the code the process
// ends with in batch runs. Until the shell is installed there is no batch run
// and nothing happens.
void setApplicationExitCode(ExitCodes code);

namespace core {

// The frame loop's frame counter, one more at the start of every frame.
extern int32_t globalFrameNo;
// The value of the option "--net-activity=": at 2 a queued request is sent at
// once instead of on the next frame. Starts at 2.
extern int netActivityCmdOption;
// The frame loop's tick in milliseconds, taken at the start of every frame.
extern uint32_t frameTick;
// The server port used when a server text names none: 5001 unless the
// system ini file sets another.
extern uint16_t defaultServerPort;
// "--nagle-off": the connection's socket sends without delay.
extern bool nagleOffCmdOption;
// "--ws-path=": the path the connection appends to the server's host.
extern adt::LongString webSocketPath;
// "--authorized-key=": the key file used when the login names none.
extern adt::LongString explicitAuthorizedKey;

// The local date-time and the clock value at start-up, taken by the shell
// before anything is traced; the request trace turns clock values into
// times of day with them. Both 0 until the shell sets them.
extern double applicationStartDateTime;
extern uint32_t applicationStartClock;

// Opens the URL in the user's default web browser (WebBrowser::openUrl,
// web_unix.h), with the next target window name; tests install a table that
// records the URL instead.
void webOpenUrl(const char* url);

// For tests: every value as at start-up.
void resetShellServices();

} // namespace core

// The main window's script log: appends the text to the pending script log
// line (started with "[JS] "), writes the line to the log at information
// level and, unless `silent`, shows the text in the debug log window. Until
// the main window installs its handler, only the log line is written.
void mainWindow_writeLogLine(const char* text, bool silent);

struct NodeActivation;

namespace core {

// Whether a Shift key is held; false until the shell installs the toolkit's
// answer.
bool isShiftKeyHeld();

// The main window as activation links see it. Until the shell installs its
// table there is no main window: links are carried out as at start-up.
// Whether the main window exists.
bool hasMainWindow();
// MainWindow::running(): the frame loop goes on.
bool mainWindowRunning();
// MainWindow::checkNodeActivationReadiness(): true while a node activation
// is still being carried out.
bool checkNodeActivationReadiness();
// MainWindow::activateNodeByUrl.
// Nothing without a main window.
void activateNodeByUrl(NodeActivation&& activation);

// The shell's operations behind the forwarders above.
struct ShellServices {
    void (*setApplicationExitCode)(ExitCodes code) = noBatchRun;
    void (*webOpenUrl)(const char* url) = openInDefaultBrowser;
    void (*writeLogLine)(const char* text, bool silent) = logScriptLine;
    bool (*isShiftKey)() = answerFalse;
    bool (*hasMainWindow)() = answerFalse;
    bool (*mainWindowRunning)() = answerFalse;
    bool (*checkNodeActivationReadiness)() = answerFalse;
    void (*activateNodeByUrl)(NodeActivation&& activation) = noMainWindow;

    static void noBatchRun(ExitCodes code);
    // webOpenUrl(url, nextWebTarget()).
    static void openInDefaultBrowser(const char* url);
    // Writes "[JS] " and the text to the log at information level.
    static void logScriptLine(const char* text, bool silent);
    static bool answerFalse();
    static void noMainWindow(NodeActivation&& activation);
};

// Installs the shell's table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const ShellServices* installShellServices(const ShellServices* services);

} // namespace core
