// Files over POSIX descriptors, and the operations on files by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "adt/adt_date.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"

namespace adt {

// Open mode: one access value plus one creation value. Other bits mean nothing
// (callers traditionally add 16).
enum FileMode : int {
    AccessRead = 1,
    AccessWrite = 2,
    AccessReadWrite = 3,
    CreateNew = 0x100,         // fails when the file exists
    OpenOrCreate = 0x200,
    CreateOrTruncate = 0x300,
    // New files are made 0600 instead of 0644: for secrets and per-user caches.
    OwnerOnly = 0x1000,
};

struct FileAttributes {
    uint64_t modificationTime = 0;  // 100 ns units since 1601-01-01 UTC, whole seconds
    uint64_t size = 0;
};

// Every failing system call throws adt::LastError naming the call; the Try
// operations answer false instead.
class File : public SeekableInputStream, public SeekableOutputStream {
public:
    File() = default;
    File(const char* path, int mode);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Open(const char* path, int mode);
    void OpenUtf8(const char* path, int mode) { Open(path, mode); }
    bool TryOpen(const char* path, int mode);
    bool TryOpenUtf8(const char* path, int mode) { return TryOpen(path, mode); }
    // Creates folder/fileXXXXXXX[.ext] with a name nobody can guess and that did
    // not exist before (the name is taken by the creation itself), open for
    // reading and writing; Path() tells the name.
    void CreateUnique(const char* folder, const char* ext, int mode = AccessReadWrite);
    void Close();

    bool IsOpen() const { return _handle >= 0; }
    int handle() const { return _handle; }
    const LongString& Path() const { return _path; }

    unsigned Read(void* buffer, unsigned len) override;
    unsigned Available() override;
    void Skip(unsigned n) override;
    size_t Size() override;
    void Seek(size_t pos) override;
    void SeekToEnd() override;
    // The current position.
    size_t Position();
    void Write(const void* data, unsigned len) override;
    void Flush() override;
    void SetSize(uint64_t size);
    void TruncateToPosition();

    static bool IsExists(const char* path);
    static bool DirectoryExists(const char* path);
    static void Rename(const char* from, const char* to);
    static void RenameOverwrite(const char* from, const char* to);
    static void Copy(const char* from, const char* to);
    static void CopyOverwrite(const char* from, const char* to);
    static void Delete(const char* path);
    static bool TryDelete(const char* path);
    static bool GetReadOnly(const char* path);
    static void SetReadOnly(const char* path, bool readOnly);
    static bool GetFileInfo(const char* path, FileAttributes& attributes);
    static DateTime GetFileDateTime(const char* path);
    // "file" and seven letters or digits from the system's random source.
    static LongString GetUniqueName();
    // Opens a file, folder or URL with the desktop's default handler.
    static void SystemExecute(const char* path);
    // "open" as above; "explore" shows the item in the file manager; other verbs do nothing.
    static void SystemExecute(const char* path, const char* verb);
    static bool SelectFileInExplorer(const std::string& path);

private:
    int _handle = -1;
    LongString _path;
};

} // namespace adt
