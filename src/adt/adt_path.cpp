#include "adt/adt_path.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_folder.h"
#include "adt/adt_string_buffer.h"

namespace adt {

FilePath::FilePath(const char* path) { Assign(path); }
FilePath::FilePath(StringView path) { Assign(path); }

FilePath& FilePath::operator=(const char* path)
{
    Assign(path);
    return *this;
}

void FilePath::Assign(const char* path)
{
    // Assigning part of itself (a pointer into the buffer) must keep working.
    if (path == data())
        return;
    size_t n = path ? strnlen(path, Capacity) : 0;
    memmove(data(), path ? path : "", n);
    data()[n] = '\0';
}

void FilePath::Assign(StringView path)
{
    size_t n = path.length() < Capacity ? path.length() : Capacity;
    if (n)
        memmove(data(), path.data(), n);
    data()[n] = '\0';
}

void FilePath::appendBytes(const char* text, int length)
{
    int used = Length();
    int n = length < Capacity - used ? length : Capacity - used;
    if (n > 0) {
        memmove(data() + used, text, static_cast<size_t>(n));
        data()[used + n] = '\0';
    }
}

void FilePath::Append(const char* text)
{
    if (text)
        appendBytes(text, static_cast<int>(strnlen(text, Capacity)));
}

void FilePath::Append(StringView text)
{
    appendBytes(text.data(), text.length() < Capacity ? static_cast<int>(text.length()) : Capacity);
}

int FilePath::Length() const { return static_cast<int>(strlen(c_str())); }

bool FilePath::IsRelative(const char* path)
{
    ADT_ASSERT_TEXT(path != nullptr, "path");
    if (!path || !path[0] || !path[1])
        return true;
    return path[0] != '/' && path[1] != ':';
}

void FilePath::Normalize()
{
    for (char* p = data(); *p; ++p)
        if (*p == '\\')
            *p = '/';
}

void FilePath::NormalizeUnix() { Normalize(); }

void FilePath::RemovesExtraSlash(bool)
{
    char* out = data();
    for (const char* p = data(); *p; ++p)
        if (!(*p == '/' && out > data() && out[-1] == '/'))
            *out++ = *p;
    *out = '\0';
}

void FilePath::AppendSlash()
{
    int n = Length();
    if (n > 0 && data()[n - 1] != '/')
        appendBytes("/", 1);
}

void FilePath::AppendName(const char* name)
{
    AppendSlash();
    Append(name);
}

void FilePath::AppendName(StringView name)
{
    AppendSlash();
    Append(name);
}

void FilePath::AppendName(const LongString& name) { AppendName(StringView(name)); }
void FilePath::AppendName(const StringBuffer& name) { AppendName(StringView(name)); }

int FilePath::lastSlash()
{
    Normalize();
    const char* slash = strrchr(data(), '/');
    return slash ? static_cast<int>(slash - data()) : -1;
}

void FilePath::ExtractPath()
{
    int slash = lastSlash();
    data()[slash < 0 ? 0 : slash] = '\0';
}

void FilePath::ExtractName()
{
    int slash = lastSlash();
    if (slash >= 0)
        memmove(data(), data() + slash + 1, strlen(data() + slash + 1) + 1);
}

const char* FilePath::GetNamePtr(const char* path)
{
    if (!path)
        return path;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

void FilePath::ReplaceExtension(const char* ext)
{
    int slash = lastSlash();
    char* dot = strrchr(data() + slash + 1, '.');
    const bool noExt = !ext || !*ext;
    if (!dot) {
        if (noExt)
            return;
        if (*ext != '.')
            appendBytes(".", 1);
        Append(ext);
        return;
    }
    if (noExt) {
        *dot = '\0';
        return;
    }
    dot[*ext == '.' ? 0 : 1] = '\0';
    Append(ext);
}

void FilePath::DeleteSlash()
{
    int n = Length();
    if (n > 0 && data()[n - 1] == '/')
        data()[n - 1] = '\0';
}

void FilePath::FullPath()
{
    char resolved[PATH_MAX];
    if (realpath(data(), resolved))
        Assign(resolved);
}

void FilePath::GetTempDirectory()
{
    const char* tmp = getenv("TMPDIR");
    Assign(tmp && *tmp && strlen(tmp) < static_cast<size_t>(Capacity) ? tmp : "/tmp");
}

bool FilePath::GetLocalDirectory(FilePath& out)
{
    out.Assign(getenv("HOME"));
    return true;
}

bool FilePath::GetLocalDirectory(LongString& out)
{
    out.Assign(getenv("HOME"));
    return true;
}

bool FilePath::GetAppdataDirectory(FilePath& out)
{
    const char* cache = getenv("XDG_CACHE_HOME");
    if (cache && *cache && !IsRelative(cache)) {
        out.Assign(cache);
    } else {
        const char* home = getenv("HOME");
        out.Assign(home);
        if (!out.IsEmpty())
            out.Append("/.cache");
    }
    if (out.IsEmpty())
        return false;
    if (!File::DirectoryExists(out))
        TryMakeDirectory(out);
    return true;
}

bool FilePath::GetAppdataDirectory(LongString& out)
{
    FilePath path;
    bool ok = GetAppdataDirectory(path);
    out.Assign(path.c_str());
    return ok;
}

} // namespace adt
