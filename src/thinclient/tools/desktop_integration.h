// Registering the client with the freedesktop desktop: a link on the user's
// desktop and an entry in the user's application menu, as desktop entry
// files that name the running executable.
#pragma once

#include <cstddef>
#include <string>

namespace tools {

// Results of the link operations.
enum DesktopLinkResult : int {
    DesktopLinkWritten = 0,
    DesktopLinkEmptyText = -1,
    DesktopLinkNoDesktopFolder = -8,
    DesktopLinkNoStartMenuFolder = -32,
    DesktopLinkNoName = -64,
};

// Writes the desktop link: with newNumbered and an entry already there, a
// further one under the first free numbered name, else the plain name
// (overwriting); intoCurrentFolder writes it into "./" instead.
int createDesktopFiles(bool newNumbered, bool intoCurrentFolder);
// The same for the user's application menu.
int createStartMenuLink(bool newNumbered);
// Whether the folder already holds the entry file of the application.
bool isAppAlreadyAddedToDesktop();
bool isAppAlreadyAddedToStartMenu();

// 0 when folder + fileName + extension is free, else the smallest n from 1
// for which folder + fileName + " (n)" + extension is free. folder ends
// with '/'; extension is empty or a dot and at least one more character.
size_t findSuitableNumberForNewFile(const std::string& fileName, const std::string& extension,
                                    const std::string& folder);
// Makes path and its missing parents (mode 0755); false when one cannot be
// made. What then stands at path, a folder or a link to one, is for the
// caller to check.
bool makeFolderChain(const std::string& path);
bool checkIfDirectoryExists(const std::string& path);
bool checkIfFileExists(const std::string& path);
// The Russian name of the entry.
const char* getProductName();

// Writes the installed entry into the "applications" folder of the data
// folder (XDG_DATA_HOME when set and usable, else $HOME/.local/share) and
// has update-desktop-database refresh that folder. Four nulls install the
// client and claim the "vuro" URL scheme; appName names the entry file and
// the icon prefix. The file layer's error when the file cannot be written.
void installApplication(const char* appName, const char* name, const char* nameRu, const char* execArgs);
// Creates path if missing (0644), writes text from the start and cuts the
// file to its length.
void stringToFile(const std::string& path, const std::string& text);

// The program that refreshes the desktop's entry cache, run without waiting
// after an installation; tests point it at a stub. The build setting
// VURO_UPDATE_DESKTOP_DATABASE gives the default.
extern const char* updateDesktopDatabaseProgram;
// Forgets the data folder installApplication chose and puts the program
// above back.
void desktopIntegrationResetForTests();

// The entry text: urlScheme and mimeTypes may be empty (not given);
// a null iconPrefix, name or nameRu takes the application's own; a null
// execArgs adds nothing to the command line.
std::string createDesktopContent(const char* urlScheme, const char* mimeTypes, const char* iconPrefix,
                                 const char* name, const char* nameRu, const char* execArgs);

} // namespace tools
