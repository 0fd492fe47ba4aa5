#include "thinclient/core/startup_vars.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/authorized_key.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/user_folders.h"

namespace core {

adt::LongString commonConfigFolderPath;
adt::LongString clientProfile;

namespace {

enum StartupTag : uint16_t {
    TagDisplay = 1,
    TagX = 2,
    TagY = 3,
    TagWidth = 4,
    TagHeight = 5,
    TagState = 6,
};

std::string startupFilePath()
{
    return std::string(commonConfigFolderPath.c_str()) + "/.startup" + clientProfile.c_str();
}

void readStartupFile()
{
    const std::string path = startupFilePath();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    std::string bytes;
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < 4096)
        bytes.append(chunk, n);
    std::fclose(f);
    // Read whole into a copy first: a damaged file leaves the default geometry.
    tools::MainWindowStartup s = tools::mainWindowStartup;
    try {
        adt::MemoryTaggedReader reader;
        uint8_t* to = reader.AllocBuffer(unsigned(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), to);
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            int32_t* field = tag == TagDisplay ? &s.displayIndex
                             : tag == TagX     ? &s.x
                             : tag == TagY     ? &s.y
                             : tag == TagWidth ? &s.width
                             : tag == TagHeight ? &s.height
                             : tag == TagState  ? &s.state
                                                : nullptr;
            if (field)
                reader.GetInt32(tag, *field);
        }
    } catch (const std::exception& e) {
        adt::WriteLog(adt::LogError, (std::string("startup file ignored: ") + e.what()).c_str());
        return;
    }
    s.previousX = s.x;
    s.previousY = s.y;
    s.previousWidth = s.width;
    s.previousHeight = s.height;
    tools::mainWindowStartup = s;
}

} // namespace

void initStartupVars()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return;
    const std::string config = std::string(home) + "/.config";
    const std::string folder = config + "/vuro-client";
    try {
        ::mkdir(config.c_str(), 0700);
        tools::makeUserFolder(folder.c_str(), true);
        commonConfigFolderPath.Assign(folder.c_str());
        const std::string keys = folder + "/keys";
        createAuthorizedKeyFolder(adt::LongString(keys.c_str()));
        authorizedKeyFolder.Assign(keys.c_str());
    } catch (const std::exception& e) {
        adt::WriteLog(adt::LogError, e.what());
        return;
    }
    readStartupFile();
}

void storeStartupVars()
{
    if (commonConfigFolderPath.Length() == 0)
        return;
    const tools::MainWindowStartup& s = tools::mainWindowStartup;
    adt::MemoryTaggedWriter writer;
    writer.PutInt32(TagDisplay, s.displayIndex);
    writer.PutInt32(TagX, s.x);
    writer.PutInt32(TagY, s.y);
    writer.PutInt32(TagWidth, s.width);
    writer.PutInt32(TagHeight, s.height);
    writer.PutInt32(TagState, s.state);
    writer.Flush();
    adt::MemoryBuffer bytes;
    writer.AssignTo(bytes);
    const std::string path = startupFilePath();
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.Data(), 1, bytes.Size(), f) == bytes.Size();
    if (f)
        ok = std::fclose(f) == 0 && ok;
    // The old file stays until the new one is whole.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        adt::WriteLog(adt::LogError, ("cannot write \"" + path + "\"").c_str());
    }
}

bool getSystemCurrentUser(adt::LongString& name, bool flag)
{
    std::string login;
    if (const char* user = std::getenv("USER"); user && *user)
        login = user;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        login = pw->pw_name;
    const size_t at = login.find('@');
    if (at != std::string::npos)
        login.resize(at);
    if (login.empty())
        return false;
    name.Assign(login.c_str());
    return true;
}

void resetStartupVars()
{
    commonConfigFolderPath.Clear();
    clientProfile.Clear();
}

} // namespace core
