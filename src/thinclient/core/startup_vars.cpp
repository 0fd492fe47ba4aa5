#include "thinclient/core/startup_vars.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_system.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/authorized_key.h"
#include "common/session_data.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/user_folders.h"

extern char** environ;

namespace core {

adt::LongString userHomeFolder;
adt::LongString configFolderPath;
adt::LongString commonConfigFolderPath;
adt::LongString crcName;
const char* clientUpdateFiles[3] = {nullptr, nullptr, nullptr};
adt::LongString clientProfile("default");

namespace {

adt::LongString startupFilePath;

enum StartupTag : uint8_t {
    TagDisplay = 1,
    TagX = 2,
    TagY = 3,
    TagWidth = 4,
    TagHeight = 5,
    TagPlacement = 6,
};

// The whole file is small: more than this is not a startup file.
constexpr size_t MAX_STARTUP_FILE = 4096;

void readStartupFile()
{
    const adt::LongString& path = startupVarsFilePath();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    std::string bytes;
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < MAX_STARTUP_FILE)
        bytes.append(chunk, n);
    std::fclose(f);
    tools::MainWindowStartup s = tools::mainWindowStartup;
    try {
        readStartupRecord(bytes.data(), bytes.size(), s);
    } catch (const std::exception& e) {
        // A damaged file leaves the default geometry instead of ending the
        // start.
        adt::WriteLog(adt::LogError, (std::string("startup file ignored: ") + e.what()).c_str());
        return;
    }
    tools::mainWindowStartup = s;
}

void makeFolder(const adt::LongString& path)
{
    ::mkdir(path.c_str(), 0700);
}

adt::LongString joined(const adt::LongString& folder, const char* name)
{
    adt::StringBuffer text;
    text.Append(folder.c_str()).Append("/").Append(name);
    return adt::LongString(text.c_str());
}

void setExecutable(const char* path)
{
    struct stat st;
    if (::stat(path, &st) == 0)
        ::chmod(path, (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH);
}

void addSecret(const char* name, const char* value, adt::Array<adt::LongString>& secrets)
{
    adt::StringBuffer entry;
    entry.Append(name).Append("=").Append(value);
    secrets.pushBack(adt::LongString(entry.c_str()));
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Step 5 of both command lines: the login of the started client.
void addLogin(const adt::LongString& user, const adt::LongString& password, adt::Array<const char*>& argv,
              adt::Array<adt::LongString>& strings, adt::Array<adt::LongString>& secrets)
{
    if (currentADLogin) {
        addArg("-c", "", argv, strings);
        return;
    }
    addArg("-u", user.c_str(), argv, strings);
    // In place of "-x": an empty password, too, tells the child that no
    // login dialog is wanted.
    addSecret(ENV_PASSWORD, password.c_str(), secrets);
    if (serverActiveDirectoryLogin)
        addArg("-l", "1", argv, strings);
}

bool isSecretVariable(const char* entry)
{
    for (const char* name : {ENV_PASSWORD, ENV_JWT, ENV_HSESSION}) {
        const size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=')
            return true;
    }
    return false;
}

adt::LongString trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return adt::LongString();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return adt::LongString(text.substr(first, last - first + 1).c_str());
}

} // namespace

void readStartupRecord(const void* data, size_t size, tools::MainWindowStartup& s)
{
    adt::MemoryTaggedReader reader;
    if (size != 0) {
        uint8_t* to = reader.AllocBuffer(unsigned(size));
        std::memcpy(to, data, size);
    }
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        int32_t value = 0;
        switch (tag) {
        case TagDisplay: reader.GetInt32(tag, s.displayIndex); break;
        case TagX: reader.GetInt32(tag, s.x); break;
        case TagY: reader.GetInt32(tag, s.y); break;
        case TagWidth: reader.GetInt32(tag, s.width); break;
        case TagHeight: reader.GetInt32(tag, s.height); break;
        case TagPlacement:
            reader.GetInt32(tag, value);
            s.state = uint32_t(value) <= 2 ? value : 0;
            break;
        default: break;
        }
    }
    // The size before a move or a resize is the stored one: maximising
    // right after the start must give back this size, not the built-in one.
    s.previousX = s.x;
    s.previousY = s.y;
    s.previousWidth = s.width;
    s.previousHeight = s.height;
}

void writeStartupRecord(const tools::MainWindowStartup& s, adt::MemoryBuffer& out)
{
    adt::MemoryTaggedWriter writer;
    writer.PutInt32(TagDisplay, s.displayIndex);
    writer.PutInt32(TagX, s.x);
    writer.PutInt32(TagY, s.y);
    writer.PutInt32(TagWidth, s.width);
    writer.PutInt32(TagHeight, s.height);
    writer.PutInt32(TagPlacement, s.state);
    writer.Flush();
    writer.AssignTo(out);
}

const adt::LongString& startupVarsFilePath()
{
    if (startupFilePath.Length() == 0) {
        adt::FilePath path;
        adt::GetSystemLogFileName(path);
        path.ExtractPath();
        adt::StringBuffer text;
        text.Append(path.c_str()).Append("/.startup");
        if (clientProfile.Length() != 0)
            text.Append("-").Append(clientProfile.c_str());
        startupFilePath.Assign(text.c_str());
    }
    return startupFilePath;
}

void initStartupVars()
{
    const char* home = std::getenv("HOME");
    if (home && *home) {
        userHomeFolder = joined(adt::LongString(home), ".config");
        makeFolder(userHomeFolder);
        configFolderPath = joined(userHomeFolder, client_app_name);
        makeFolder(configFolderPath);
        const adt::LongString common = joined(userHomeFolder, "vuro-client");
        try {
            // The folder holds login keys and launch settings: the user's
            // own, never through a link planted in its place.
            tools::makeUserFolder(common.c_str(), true);
            commonConfigFolderPath = common;
            const adt::LongString keys = joined(common, "keys");
            createAuthorizedKeyFolder(keys);
            authorizedKeyFolder = keys;
        } catch (const std::exception& e) {
            adt::WriteLog(adt::LogError, e.what());
        }
    }
    crcName.Assign((std::string(client_app_name) + ".x64").c_str());
    clientUpdateFiles[0] = client_app_name;
    clientUpdateFiles[1] = crcName.c_str();
    clientUpdateFiles[2] = nullptr;
    readStartupFile();
}

void storeStartupVars()
{
    const tools::MainWindowStartup& s = tools::mainWindowStartup;
    const std::string path = startupVarsFilePath().c_str();
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    try {
        adt::MemoryBuffer bytes;
        writeStartupRecord(s, bytes);
        const bool written = ::write(fd, bytes.Data(), bytes.Size()) == ssize_t(bytes.Size());
        const bool closed = ::close(fd) == 0;
        // The old file stays until the new one is whole.
        if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0)
            throw adt::LastError(path.c_str());
    } catch (const std::exception& e) {
        std::remove(temp.c_str());
        adt::WriteLog(adt::LogError, (std::string("Failed store login history: ") + e.what()).c_str());
    }
}

void addArg(const char* name, const char* value, adt::Array<const char*>& argv, adt::Array<adt::LongString>& strings)
{
    adt::StringBuffer text;
    text.Append(name ? name : "").Append(value ? value : "");
    const adt::LongString& held = strings.pushBack(adt::LongString(text.c_str()));
    argv.pushBack(held.c_str());
}

void makeCmdLine(const char* folder, adt::LongString& exePath, adt::Array<const char*>& argv,
                 adt::Array<adt::LongString>& strings, adt::Array<adt::LongString>& secrets)
{
    exePath = joined(adt::LongString(folder), client_app_name);
    setExecutable(exePath.c_str());
    for (size_t i = 1; i < clientParams.count(); ++i) {
        const char* arg = clientParams[i].c_str();
        if (arg[0] != '-' || std::strchr("clnpsux", arg[1]) != nullptr)
            continue;
        if (startsWith(arg, "--jwt="))
            addSecret(ENV_JWT, arg + 6, secrets);
        else if (startsWith(arg, "--hsession="))
            addSecret(ENV_HSESSION, arg + 11, secrets);
        else
            addArg(arg, "", argv, strings);
    }
    const std::string server = serverName.c_str();
    const size_t colon = server.find(':');
    if (colon != std::string::npos) {
        addArg("-s", server.substr(0, colon).c_str(), argv, strings);
        addArg("-p", server.substr(colon + 1).c_str(), argv, strings);
    } else {
        addArg("-s", server.c_str(), argv, strings);
    }
    if (serverAgentName.Length() != 0)
        addArg("-n", serverAgentName.c_str(), argv, strings);
    addLogin(userName, userPassword, argv, strings, secrets);
    if (explicitAuthorizedKey.Length() != 0)
        addArg("--authorized-key=", explicitAuthorizedKey.c_str(), argv, strings);
    addArg("--updated", "", argv, strings);
}

void makeCustomCmdLine(adt::LongString& exePath, adt::Array<const char*>& argv, adt::Array<adt::LongString>& strings,
                       adt::Array<adt::LongString>& secrets, const adt::LongString& server,
                       const adt::LongString& database, bool useSessionLogin, const adt::LongString& user,
                       const adt::LongString& password, bool loginDialog, bool runNode, double nodeId)
{
    char self[4096] = {};
    adt::GetExeFileName(self, sizeof self);
    adt::FilePath folder;
    folder.Assign(self);
    folder.ExtractPath();
    exePath = joined(adt::LongString(folder.c_str()), client_app_name);
    setExecutable(exePath.c_str());
    addArg(exePath.c_str(), "", argv, strings);
    if (loginDialog)
        addArg("--login-dialog", "", argv, strings);
    if (server.Length() != 0) {
        addArg("-s", server.c_str(), argv, strings);
        if (const char* colon = std::strchr(server.c_str(), ':'))
            addArg("-p", colon + 1, argv, strings);
    }
    if (database.Length() != 0)
        addArg("-n", database.c_str(), argv, strings);
    if (useSessionLogin)
        addLogin(userName, userPassword, argv, strings, secrets);
    else
        addLogin(user, password, argv, strings, secrets);
    if (nodeId != 0 && runNode) {
        adt::StringBuffer id;
        id << nodeId;
        addArg("--runnodeid=", id.c_str(), argv, strings);
    }
}

void makeChildEnvironment(const adt::Array<adt::LongString>& secrets, adt::Array<const char*>& envp,
                          adt::Array<adt::LongString>& strings)
{
    for (char** e = environ; e && *e; ++e)
        if (!isSecretVariable(*e))
            envp.pushBack(*e);
    for (size_t i = 0; i < secrets.count(); ++i)
        envp.pushBack(strings.pushBack(secrets[i]).c_str());
    envp.pushBack(nullptr);
}

int spawnProgram(const char* path, const char* const* argv, const char* const* envp)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (envp)
            ::execve(path, const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        else
            ::execv(path, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    return int(pid);
}

void splitProgramArguments(const char* text, adt::Array<adt::LongString>& out)
{
    std::string current;
    for (size_t i = 0; text[i]; ++i) {
        const char c = text[i];
        if (c == '-' && (i == 0 || text[i - 1] == ' ')) {
            if (const adt::LongString item = trimmed(current); item.Length() != 0)
                out.pushBack(item);
            current.clear();
        }
        if (c != '"')
            current += c;
    }
    if (!current.empty())
        out.pushBack(adt::LongString(current.c_str()));
}

void launchThin(forms::ExternalAppType kind, const adt::LongString& program, const adt::LongString& arguments,
                const adt::LongString& server, const adt::LongString& database, bool useSessionLogin,
                const adt::LongString& user, const adt::LongString& password, bool loginDialog, bool runNode,
                double nodeId)
{
    adt::Array<const char*> argv;
    adt::Array<adt::LongString> strings;
    if (kind == forms::ExternalThinClient) {
        adt::LongString exePath;
        adt::Array<adt::LongString> secrets;
        makeCustomCmdLine(exePath, argv, strings, secrets, server, database, useSessionLogin, user, password,
                          loginDialog, runNode, nodeId);
        argv.pushBack(nullptr);
        adt::Array<const char*> envp;
        makeChildEnvironment(secrets, envp, strings);
        spawnProgram(exePath.c_str(), argv.data(), envp.data());
    } else if (kind == forms::ExternalProgram) {
        addArg(program.c_str(), "", argv, strings);
        adt::Array<adt::LongString> parts;
        splitProgramArguments(arguments.c_str(), parts);
        for (size_t i = 0; i < parts.count(); ++i)
            addArg(parts[i].c_str(), "", argv, strings);
        argv.pushBack(nullptr);
        spawnProgram(program.c_str(), argv.data(), nullptr);
    }
}

bool getSystemCurrentUser(adt::LongString& name, bool checkShift)
{
    if (checkShift && isShiftKeyHeld())
        return false;
    char login[1024] = {};
    if (::getlogin_r(login, sizeof login) == 0 && login[0]) {
        std::string text = login;
        const size_t at = text.rfind('@');
        if (at != std::string::npos)
            text.resize(at);
        name.Assign(text.c_str());
    }
    if (name.Length() == 0) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
            name.Assign(found->pw_name);
    }
    return name.Length() != 0;
}

void loginAsSystemUser()
{
    adt::LongString name;
    if (getSystemCurrentUser(name, false)) {
        userName = name;
        currentADLogin = true;
        showLoginDialog = false;
        userPassword.Clear();
    }
}

bool serverPort_Http2Socket(int32_t, const adt::LongString&, uint16_t, uint16_t&, adt::LongString& outError)
{
    outError.Assign("Определение порта по http-ссылке не поддерживается");
    return false;
}

bool isDefaultRE()
{
    return false;
}

void setDefaultRE() {}

bool canLaunchKrv()
{
    return false;
}

void launchKrv(KrvLaunch, double, int32_t) {}

void resetStartupVars()
{
    userHomeFolder.Clear();
    configFolderPath.Clear();
    commonConfigFolderPath.Clear();
    crcName.Clear();
    clientUpdateFiles[0] = clientUpdateFiles[1] = clientUpdateFiles[2] = nullptr;
    clientProfile.Assign("default");
    startupFilePath.Clear();
}

} // namespace core
