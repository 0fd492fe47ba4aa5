#include "thinclient/tools/desktop_integration.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "common/product_descriptor.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"

#ifndef VURO_UPDATE_DESKTOP_DATABASE
#define VURO_UPDATE_DESKTOP_DATABASE "/usr/bin/update-desktop-database"
#endif

namespace tools {

const char* updateDesktopDatabaseProgram = VURO_UPDATE_DESKTOP_DATABASE;

namespace {

// The data folder installApplication settled on, kept for the run.
std::string installDataFolder;

const char* applicationName()
{
    return core::agentManagerConsoleMode ? "davezadov" : productDescriptor.name;
}

const char* englishEntryName()
{
    return core::agentManagerConsoleMode ? "Vuro Agent Manager Console" : "Vuro Client V6 Design Kit";
}

const char* extraArgument()
{
    return core::agentManagerConsoleMode ? "--davezadov" : nullptr;
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// HOME first, so that a run under another home (a sandbox, a test) stays
// inside it; the password database only when HOME is not set.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string xdgUserDesktop()
{
    FILE* pipe = ::popen("xdg-user-dir DESKTOP 2>/dev/null", "r");
    if (!pipe)
        return {};
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    ::pclose(pipe);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string userDesktopFolder()
{
    const std::string xdg = xdgUserDesktop();
    if (!xdg.empty() && checkIfDirectoryExists(xdg))
        return withSlash(xdg);
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    for (const char* name : {"/Рабочий стол/", "/Desktop/"})
        if (checkIfDirectoryExists(home + name))
            return home + name;
    return {};
}

bool makeFolders(const std::string& path)
{
    return makeFolderChain(path) && checkIfDirectoryExists(path);
}

std::string userDataFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && checkIfDirectoryExists(data))
        return withSlash(data);
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    const std::string folder = home + "/.local/share";
    return makeFolders(folder) ? folder + "/" : std::string();
}

std::string userStartMenuFolder()
{
    const std::string data = userDataFolder();
    if (data.empty())
        return {};
    const std::string folder = data + "applications";
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return {};
    return checkIfDirectoryExists(folder) ? folder + "/" : std::string();
}

std::string executablePath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string iconFile(const std::string& executable, const char* prefix)
{
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = executable.substr(0, slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    const size_t prefixLength = std::strlen(prefix);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < prefixLength + 4 || name.compare(0, prefixLength, prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        struct stat st;
        if (::stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = folder + name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void runUpdateDesktopDatabase(const std::string& folder)
{
    const char* program = updateDesktopDatabaseProgram;
    const char* const argv[] = {"update-desktop-database", folder.c_str(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(program, const_cast<char* const*>(argv));
        ::_exit(127);
    }
}

} // namespace

void stringToFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw adt::LastError(("open(" + path + ")").c_str());
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw adt::LastError(uint32_t(error), ("write(" + path + ")").c_str());
        }
        done += size_t(n);
    }
    if (::ftruncate(fd, off_t(text.size())) != 0) {
        const int error = errno;
        ::close(fd);
        throw adt::LastError(uint32_t(error), ("write(" + path + ")").c_str());
    }
    ::close(fd);
}

namespace {

void writeDesktopFile(const std::string& content, const std::string& folder, const char* fileName, bool runUpdate,
                      size_t number)
{
    if (!checkIfDirectoryExists(folder))
        return;
    std::string path = withSlash(folder) + fileName;
    if (number != 0)
        path += " (" + std::to_string(number) + ")";
    path += ".desktop";
    stringToFile(path, content);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IXUSR | S_IXGRP);
    if (runUpdate)
        runUpdateDesktopDatabase(folder);
}

std::string installationDataFolder()
{
    if (!installDataFolder.empty())
        return installDataFolder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && makeFolders(data)) {
        installDataFolder = withSlash(data);
        return installDataFolder;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    const std::string folder = std::string(home) + "/.local/share";
    if (makeFolders(folder))
        installDataFolder = folder + "/";
    return installDataFolder;
}

// The link into a folder of the user: the desktop or the application menu.
int createLink(const std::string& folder, bool newNumbered)
{
    const char* name = applicationName();
    const char* nameRu = getProductName();
    if (!name || !*name || !nameRu || !*nameRu)
        return DesktopLinkNoName;
    size_t number = newNumbered ? findSuitableNumberForNewFile(name, ".desktop", folder) : 0;
    std::string english = englishEntryName();
    std::string russian = nameRu;
    if (number != 0) {
        const std::string suffix = " (" + std::to_string(number) + ")";
        english += suffix;
        russian += suffix;
    }
    const std::string content =
        createDesktopContent(nullptr, nullptr, name, english.c_str(), russian.c_str(), extraArgument());
    if (content.empty())
        return DesktopLinkEmptyText;
    writeDesktopFile(content, folder, name, false, number);
    return DesktopLinkWritten;
}

bool entryExists(const std::string& folder)
{
    return !folder.empty() && checkIfFileExists(folder + applicationName() + ".desktop");
}

} // namespace

bool makeFolderChain(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return true;
}

bool checkIfDirectoryExists(const std::string& path)
{
    ADT_ASSERT(!path.empty());
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool checkIfFileExists(const std::string& path)
{
    ADT_ASSERT(!path.empty());
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const char* getProductName()
{
    return core::agentManagerConsoleMode ? "ВУРО Консоль Менеджера Агентов" : S_PRODUCT_TITLE;
}

size_t findSuitableNumberForNewFile(const std::string& fileName, const std::string& extension,
                                    const std::string& folder)
{
    ADT_ASSERT(!fileName.empty());
    ADT_ASSERT(!folder.empty() && folder.back() == '/');
    ADT_ASSERT(extension.empty() || (extension[0] == '.' && extension.size() > 1));
    if (!checkIfFileExists(folder + fileName + extension) && !checkIfDirectoryExists(folder + fileName + extension))
        return 0;
    for (size_t n = 1;; ++n) {
        const std::string path = folder + fileName + " (" + std::to_string(n) + ")" + extension;
        if (!checkIfFileExists(path) && !checkIfDirectoryExists(path))
            return n;
    }
}

std::string createDesktopContent(const char* urlScheme, const char* mimeTypes, const char* iconPrefix,
                                 const char* name, const char* nameRu, const char* execArgs)
{
    const bool hasScheme = urlScheme && *urlScheme;
    const bool hasMime = mimeTypes && *mimeTypes;
    const std::string executable = executablePath();
    std::string text = "[Desktop Entry]\nVersion=1.0\nType=Application\n";
    text += std::string("Name=") + (name ? name : englishEntryName()) + "\n";
    text += std::string("Name[ru]=") + (nameRu ? nameRu : getProductName()) + "\n";
    text += "Exec=";
    for (char c : executable) {
        switch (c) {
        case '%': text += "%%"; break;
        case '\\': text += '/'; break;
        case ' ': text += "\\ "; break;
        default: text += c;
        }
    }
    if (execArgs)
        text += std::string(" ") + execArgs;
    if (hasScheme || hasMime)
        text += " %U";
    text += "\n";
    const std::string icon = iconFile(executable, iconPrefix ? iconPrefix : applicationName());
    if (!icon.empty()) {
        text += "Icon=";
        for (char c : icon)
            text += c == '\\' ? '/' : c;
        text += "\n";
    }
    if (hasScheme || hasMime) {
        text += "MimeType=";
        if (hasMime)
            text += mimeTypes;
        if (hasScheme) {
            if (hasMime && text.back() != ';')
                text += ';';
            text += std::string("x-scheme-handler/") + urlScheme;
        }
        text += "\n";
    }
    text += "Categories=Office;\nTerminal=false\n";
    return text;
}

int createDesktopFiles(bool newNumbered, bool intoCurrentFolder)
{
    if (intoCurrentFolder)
        return createLink("./", false);
    const std::string folder = userDesktopFolder();
    if (folder.empty() || !checkIfDirectoryExists(folder))
        return DesktopLinkNoDesktopFolder;
    return createLink(folder, newNumbered);
}

int createStartMenuLink(bool newNumbered)
{
    const std::string folder = userStartMenuFolder();
    if (folder.empty())
        return DesktopLinkNoStartMenuFolder;
    return createLink(folder, newNumbered);
}

bool isAppAlreadyAddedToDesktop()
{
    return entryExists(userDesktopFolder());
}

bool isAppAlreadyAddedToStartMenu()
{
    return entryExists(userStartMenuFolder());
}

void installApplication(const char* appName, const char* name, const char* nameRu, const char* execArgs)
{
    const std::string content = createDesktopContent(appName ? nullptr : "vuro", nullptr, appName, name, nameRu, execArgs);
    const std::string data = installationDataFolder();
    if (data.empty())
        return;
    const std::string folder = data + "applications";
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return;
    writeDesktopFile(content, folder, appName ? appName : applicationName(), true, 0);
}

void desktopIntegrationResetForTests()
{
    installDataFolder.clear();
    updateDesktopDatabaseProgram = VURO_UPDATE_DESKTOP_DATABASE;
}

} // namespace tools
