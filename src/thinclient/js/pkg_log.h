// The script packages Log, SysLog and Debug, and the native entry points
// through which the rest of the client writes to the same script log.
#pragma once

#include "adt/adt_string_buffer.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

// The pending script log line, shared by every context and native writer;
// it starts with "[JS] " and goes to the program log at the next line end.
extern adt::StringBuffer currentLogLine;
// Written by Debug.trap, read by nothing: a place for a debugger's eye.
extern int32_t globalTrapNo;

// What the packages need of later parts of the client: the script message
// window, the scripted GUI test flag, opening a node in the main window and
// the main loading indicator. The shell installs the real table; until then
// there is no window, no test runs, no main window and no indicator.
struct LogPackageServices {
    // Appends to the script message window, created on first use.
    void (*addText)(const char* text, bool lineEnd) = noWindowText;
    void (*clearText)() = noWindowClear;
    bool (*testRunning)() = noTest;
    // Opens the metadata node as the main window's node activation does;
    // nothing without a main window.
    void (*executeNode)(double id) = noMainWindow;
    void (*debugLoaderMode)(bool on) = noLoaderMode;
    void (*startMainLoader)() = noLoader;
    void (*stopMainLoader)() = noLoader;

    static void noWindowText(const char*, bool);
    static void noWindowClear();
    static bool noTest();
    static void noMainWindow(double);
    static void noLoaderMode(bool);
    static void noLoader();
};

const LogPackageServices* installLogPackageServices(const LogPackageServices* services);

// As Log.write, for a native caller.
void mainWindow_writeLog(const char* text);
// As Log.writeLine, for a native caller; with noWindow the window stays
// untouched. The shell installs it behind the core's mainWindow_writeLogLine.
void writeScriptLogLine(const char* text, bool noWindow);
// The script call stack of ctx to the program log as a warning.
void mainWindow_writeLogLine(duk_context* ctx);

void initPkgLog(duk_context* ctx);
void initPkgSysLog(duk_context* ctx);
void initPkgDebug(duk_context* ctx);

// Empties the pending line and the trap number (tests).
void resetPkgLogForTests();
