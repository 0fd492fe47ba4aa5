// The start of the process and its end: settings from the command line, the
// environment, the system ini file and the saved geometry; the
// configuration storage, the GUI system and the main window; the frame
// loop; then the ordered shutdown.
#pragma once

namespace adt {
class LongString;
}

// The whole run; answers the process exit code.
int mainEntry(int argc, char** argv);

// The decimal hook's formatter: the double in the foundation's number format.
void doubleToDecimalString(double value, adt::LongString& out);

// Toolkit timeouts of the seasonal window icon.
void checkNYMode(void*);
void nyModeIdle(void*);
// In test runs: the whole viewport is repainted every 0.1 s.
void testRepaintTimeout(void*);

namespace shell {
// The executable's full path, and its folder, as read at start.
const char* executablePath();
const char* executableFolder();
// Fills the machine, domain and user names the session reports.
void fillClientComputerNames();
// For tests: the executable's path and the seasonal icon's state as before
// the start.
void resetStartState();
} // namespace shell
