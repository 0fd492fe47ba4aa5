// A file path in a fixed buffer held by value, with the editing operations
// callers need to build and take apart paths, and the well-known folders.
#pragma once

#include "adt/adt_string.h"

namespace adt {

// Paths are UTF-8 bytes with "/" as the separator. Everything that assigns or
// appends cuts the path at Capacity bytes. Operations that split a path first
// turn every "\" into "/", so paths written on other systems split the same way.
class FilePath : public String<4096> {
public:
    static constexpr int Capacity = 4096;

    FilePath() = default;
    explicit FilePath(const char* path);
    explicit FilePath(StringView path);

    FilePath& operator=(const char* path);
    void Assign(const char* path);
    void Assign(StringView path);
    void Append(const char* text);
    void Append(StringView text);
    void Clear() { data()[0] = '\0'; }

    operator const char*() const { return c_str(); }
    int Length() const;
    bool IsEmpty() const { return c_str()[0] == '\0'; }

    // True for "a" and "/" (too short to be anything else), "dir/x";
    // false for "/usr" and "C:x".
    static bool IsRelative(const char* path);

    void Normalize();
    void NormalizeUnix();
    // Collapses every run of "/" into one; the flag is kept for callers and means nothing.
    void RemovesExtraSlash(bool flag = true);
    void AppendSlash();
    void AppendName(const char* name);
    void AppendName(StringView name);
    void AppendName(const LongString& name);
    void AppendName(const StringBuffer& name);
    // Keeps the part before the last "/", without it; no "/" leaves an empty path.
    void ExtractPath();
    // Keeps the part after the last "/"; no "/" leaves the path as it is.
    void ExtractName();
    static const char* GetNamePtr(const char* path);
    // a/b.txt with "log" or ".log" gives a/b.log, with null or "" gives a/b;
    // a.d/b with "log" gives a.d/b.log.
    void ReplaceExtension(const char* ext);
    void DeleteSlash();
    // The canonical absolute path with links resolved; unchanged when that fails.
    void FullPath();

    // $TMPDIR, or /tmp when it is unset, empty or too long.
    void GetTempDirectory();
    static bool GetLocalDirectory(LongString& out);
    static bool GetLocalDirectory(FilePath& out);
    // $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache; the
    // folder is made (one level) when missing. True when the result is not empty.
    static bool GetAppdataDirectory(LongString& out);
    static bool GetAppdataDirectory(FilePath& out);

private:
    void appendBytes(const char* text, int length);
    int lastSlash();
};

} // namespace adt
