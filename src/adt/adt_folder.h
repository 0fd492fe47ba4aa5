// Folders: making and removing them, and listing their entries.
#pragma once

#include <cstdint>
#include <dirent.h>

#include "adt/adt_path.h"

namespace adt {

// Folders are made 0755, or 0700 with ownerOnly (secrets, per-user caches).
// True when the folder was made or already existed.
bool TryMakeDirectory(const char* path, bool ownerOnly = false);
// The same; any failure other than "already exists" throws adt::LastError.
void MakeDirectory(const char* path, bool ownerOnly = false);
// Removes an empty folder.
void DeleteDirectory(const char* path);
// Makes the folder and every missing parent; false at the first one that can't be made.
bool MakeRecursiveDirectory(const char* path, bool ownerOnly = false);

enum FileAttr : uint8_t {
    FileAttrOther = 0x01,
    FileAttrDirectory = 0x02,
    FileAttrFile = 0x04,
    // Set together with the kind of the link's target.
    FileAttrLink = 0x80,
};

// Lists a folder without "." and "..":
//     for (DirectoryIterator it(folder); it.hasEntry; it.Next()) use(it.name, it.attributes);
// Broken symbolic links are left out; a link carries FileAttrLink and its target's kind.
class DirectoryIterator {
public:
    DirectoryIterator() = default;
    explicit DirectoryIterator(const char* folder);
    ~DirectoryIterator();
    DirectoryIterator(DirectoryIterator&& other) noexcept;
    DirectoryIterator& operator=(DirectoryIterator&& other) noexcept;
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    // A folder that can't be opened gives an iterator without an entry.
    void Open(const char* folder);
    void Next();
    void Close();

    DIR* handle = nullptr;
    FilePath folder;
    FilePath name;
    bool hasEntry = false;
    uint8_t attributes = FileAttrOther;
};

} // namespace adt
