// What the core uses of the application shell. The shell is a later library,
// which installs its handlers here at start-up; until then the defaults below
// stand in.
#pragma once

#include <cstdint>

// The process exit codes. The shell names them; the core only passes numbers.
enum ExitCodes : int32_t;

// The shell's MainWindow::setApplicationExitCode: sets the code the process
// ends with in batch runs. Until the shell is installed there is no batch run
// and nothing happens.
void setApplicationExitCode(ExitCodes code);

using ApplicationExitCodeHook = void (*)(ExitCodes code);
// Installs the handler behind setApplicationExitCode; null puts the default
// back. Returns the handler that was installed before.
ApplicationExitCodeHook setApplicationExitCodeHook(ApplicationExitCodeHook hook);
