// The command line: every option of the client, its help table, and the
// system ini file and profile option read before it.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct HelpRow {
    const char* option;
    const char* description;
};

// The option help, ended by an empty row.
extern const HelpRow commandLineHelp[];

// Reads the arguments, the program path first, into the settings. False
// when the process is to end at once (the help was printed).
bool parseCommandLine(int argc, char** argv);

// Writes the help: the header, one "\t%s\t%s\n" line per row, an empty line.
void printHelp(const char* header, const HelpRow* table);
// The header of the option help for this executable file name.
std::string helpHeader(const char* exeName);

// Reads "<executable name up to its last '.'>.ini" in the executable's folder.
void parsSystemIniFile(const char* exePath);
// The first "--profile=" with a value becomes core::clientProfile.
void parseProfileArgs(int argc, char** argv);
// Whether the executable's file name starts with "davezadov".
bool isDAVezadovExeName(const char* exePath);

bool parseFormIdentificator(const char* text, bool isNew);
bool parseActivationFuncIdentificator(const char* text);
void turnOnVirtualKeyboard();

// The secrets a launching client passed in the environment (VURO_PASSWORD,
// VURO_JWT, VURO_HSESSION), as the options "-x", "--jwt=" and "--hsession=";
// the variables are removed, so that nothing this process starts inherits
// them.
std::vector<std::string> takeSecretEnvironment();

// The arguments as the start-up log shows them: each after one blank, the
// values of the secret options replaced by "***".
std::string maskedArguments(int argc, char** argv);
// Overwrites the values of the secret options ("-x", "-l", "--jwt=",
// "--hsession=") in the process's own argument memory, so that the process
// list and /proc/PID/cmdline no longer show them; the names stay.
void hidePasswordArguments(int argc, char** argv);

} // namespace shell
