#include "thinclient/core/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_path.h"
#include "thinclient/core/startup_vars.h"

namespace tools {

namespace {

struct FolderKind {
    const char* firstLevel;
    const char* application;
    const char* name;
    bool profileLevel;
};

constexpr int kindCount = 8;

const FolderKind folderKinds[kindCount] = {
    {".cache", "vuro-client", "report", false},
    {".cache", "vuro-client", "blobs", false},
    {".config", "vuro-client", "configurations", false},
    {".cache", "vuro-client", "node-content", false},
    {".cache", "vuro-client", "email-temp", false},
    {".config", "davezadov", "configurations", false},
    {".cache", "vuro-client", "schemes", false},
    {".config", "vuro-client", "local-conf", true},
};

const FolderKind& folderKind(FolderHint hint)
{
    ADT_ASSERT(int(hint) >= 0 && int(hint) < kindCount);
    return folderKinds[int(hint)];
}

// The folders made so far, by kind.
std::string rememberedFolders[kindCount];

// The client profile's name, "default" unless the command line named one.
std::string profileName()
{
    return core::clientProfile.Length() != 0 ? std::string(core::clientProfile.c_str()) : std::string("default");
}

bool fits(const std::string& path) { return path.size() < size_t(adt::FilePath::Capacity); }

// A folder that belongs to the user alone: made 0700, and never followed
// through a link planted in its place.
bool makePrivateFolder(const std::string& path)
{
    if (!fits(path))
        return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The temporary folder is shared with every user: a folder there is ours only
// when we own it and nobody else may enter it.
bool makeCheckedPrivateFolder(const std::string& path)
{
    if (!makePrivateFolder(path))
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string tempRoot()
{
    const char* tmp = getenv("TMPDIR");
    std::string root = (tmp && *tmp && strlen(tmp) < size_t(adt::FilePath::Capacity)) ? tmp : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root + "/vuro-client-" + std::to_string(geteuid());
}

// The levels below the first one; the whole path is built even when a level
// can't be made, and the answer tells whether all of them are there.
bool makeLevels(std::string& path, const FolderKind& kind)
{
    const std::string profile = kind.profileLevel ? profileName() : std::string();
    const char* levels[] = {kind.application, kind.name, kind.profileLevel ? profile.c_str() : nullptr};
    bool made = true;
    for (const char* level : levels) {
        if (!level)
            break;
        path += '/';
        path += level;
        made = made && makePrivateFolder(path);
    }
    return made;
}

bool buildFolder(FolderHint hint, bool underHome, std::string& path)
{
    const FolderKind& kind = folderKind(hint);
    const char* home = getenv("HOME");
    if (underHome && home && *home) {
        path = home;
        path += '/';
        path += kind.firstLevel;
        struct stat st;
        // The home's own first level may be a link of the user's choosing.
        bool haveFirst = fits(path) && (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) &&
                         stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (haveFirst)
            return makeLevels(path, kind);
    }
    path = tempRoot();
    if (!makeCheckedPrivateFolder(path)) {
        path.clear();
        return false;
    }
    return makeLevels(path, kind);
}

} // namespace

void makeUserFolder(const char* path, bool followLink)
{
    if (mkdir(path, 0700) == 0)
        return;
    if (errno != EEXIST)
        throw adt::LastError(path);
    struct stat st;
    int rc = followLink ? stat(path, &st) : lstat(path, &st);
    if (rc != 0)
        throw adt::LastError(path);
    if (!S_ISDIR(st.st_mode))
        throw adt::LastError(ENOTDIR, path);
}

int openRegularFile(const char* path, int flags, unsigned mode)
{
    int fd = open(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode_t(mode));
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

FileDescriptor::~FileDescriptor()
{
    if (_fd >= 0)
        close(_fd);
}

void getFolder(FolderHint hint, adt::FilePath& path, bool& exists)
{
    std::string& remembered = rememberedFolders[&folderKind(hint) - folderKinds];
    if (!remembered.empty()) {
        path.Assign(remembered.c_str());
        struct stat st;
        exists = stat(remembered.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return;
    }
    std::string built;
    exists = buildFolder(hint, true, built);
    path.Assign(built.c_str());
    if (exists)
        remembered = built;
}

bool getTempFolder(FolderHint hint, adt::FilePath& path)
{
    std::string built;
    const bool made = buildFolder(hint, false, built);
    path.Assign(built.c_str());
    return made;
}

void resetUserFoldersForTests()
{
    for (std::string& folder : rememberedFolders)
        folder.clear();
}

} // namespace tools
