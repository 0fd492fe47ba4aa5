#include "adt/adt_folder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "adt/adt_file.h"
#include "adt/adt_system.h"

namespace adt {

namespace {

mode_t folderMode(bool ownerOnly) { return ownerOnly ? 0700 : 0755; }

uint8_t linkAttributes(const struct stat& target)
{
    if (S_ISDIR(target.st_mode))
        return FileAttrLink | FileAttrDirectory;
    if (S_ISREG(target.st_mode))
        return FileAttrLink | FileAttrFile;
    return FileAttrLink | FileAttrOther;
}

} // namespace

bool TryMakeDirectory(const char* path, bool ownerOnly)
{
    return mkdir(path, folderMode(ownerOnly)) == 0 || errno == EEXIST;
}

void MakeDirectory(const char* path, bool ownerOnly)
{
    if (mkdir(path, folderMode(ownerOnly)) != 0 && errno != EEXIST)
        ThrowLastErrorFmt("mkdir(%s)", path);
}

void DeleteDirectory(const char* path)
{
    if (rmdir(path) != 0)
        ThrowLastErrorFmt("rmdir(%s)", path);
}

bool MakeRecursiveDirectory(const char* path, bool ownerOnly)
{
    FilePath full(path);
    full.Normalize();
    full.DeleteSlash();
    // Every missing folder is a prefix of the path: remember the lengths, innermost first.
    std::vector<int> missing;
    FilePath current = full;
    while (!current.IsEmpty() && !File::DirectoryExists(current)) {
        missing.push_back(current.Length());
        current.ExtractPath();
    }
    for (auto length = missing.rbegin(); length != missing.rend(); ++length) {
        FilePath level = full;
        level.data()[*length] = '\0';
        if (mkdir(level, folderMode(ownerOnly)) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

DirectoryIterator::DirectoryIterator(const char* folder) { Open(folder); }

DirectoryIterator::~DirectoryIterator() { Close(); }

DirectoryIterator::DirectoryIterator(DirectoryIterator&& other) noexcept { *this = std::move(other); }

DirectoryIterator& DirectoryIterator::operator=(DirectoryIterator&& other) noexcept
{
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, nullptr);
        folder = other.folder;
        name = other.name;
        hasEntry = std::exchange(other.hasEntry, false);
        attributes = std::exchange(other.attributes, FileAttrOther);
        other.folder.Clear();
        other.name.Clear();
    }
    return *this;
}

void DirectoryIterator::Close()
{
    if (handle) {
        closedir(handle);
        handle = nullptr;
    }
    hasEntry = false;
    name.Clear();
}

void DirectoryIterator::Open(const char* path)
{
    Close();
    folder.Assign(path);
    attributes = FileAttrOther;
    handle = opendir(folder);
    if (handle)
        Next();
}

void DirectoryIterator::Next()
{
    hasEntry = false;
    name.Clear();
    if (!handle)
        return;
    while (struct dirent* entry = readdir(handle)) {
        unsigned char type = entry->d_type;
        FilePath full;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            full = folder.c_str();
            full.AppendName(entry->d_name);
        }
        // Some file systems don't say what an entry is: ask for it, or folders
        // (and "." and "..") would pass for files.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (lstat(full, &st) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_DIR) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            attributes = FileAttrDirectory;
        } else if (type == DT_LNK) {
            struct stat target;
            if (stat(full, &target) != 0)
                continue;
            attributes = linkAttributes(target);
        } else {
            attributes = FileAttrFile;
        }
        name.Assign(entry->d_name);
        hasEntry = true;
        return;
    }
}

} // namespace adt
