#include "adt/adt_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "adt/adt_system.h"

namespace adt {

namespace {

int openFlags(int mode)
{
    int flags = O_CLOEXEC;
    switch (mode & 3) {
    case AccessWrite: flags |= O_WRONLY; break;
    case AccessReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    switch (mode & 0x300) {
    case CreateNew: flags |= O_CREAT | O_EXCL; break;
    case OpenOrCreate: flags |= O_CREAT; break;
    case CreateOrTruncate: flags |= O_CREAT | O_TRUNC; break;
    default: break;
    }
    return flags;
}

mode_t newFileMode(int mode) { return (mode & OwnerOnly) ? 0600 : 0644; }

int openPath(const char* path, int mode)
{
    int fd;
    do
        fd = open(path ? path : "", openFlags(mode), newFileMode(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

void copyByReading(int in, int out)
{
    char buffer[1024];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowLastErrorFmt("read(handle, buffer, len)");
        if (n == 0)
            return;
        ssize_t w;
        do
            w = write(out, buffer, static_cast<size_t>(n));
        while (w < 0 && errno == EINTR);
        if (w < 0)
            ThrowLastErrorFmt("write(fo.handle(), buff, n)");
        if (w != n)
            throw IOException("not all bytes written");
    }
}

void copyFile(const char* from, const char* to, bool overwrite)
{
    Descriptor in(openPath(from, AccessRead));
    if (in.get() < 0)
        ThrowLastErrorFmt("\"%s\"", from);
    struct stat source;
    if (fstat(in.get(), &source) != 0)
        ThrowLastErrorFmt("fstat(handle, &st)");

    // Truncating the target would empty the source when both are one file.
    struct stat target;
    if (overwrite && stat(to, &target) == 0 && target.st_dev == source.st_dev && target.st_ino == source.st_ino)
        return;

    const mode_t permissions = source.st_mode & 0777;
    int outFd;
    do
        outFd = open(to, O_WRONLY | O_CLOEXEC | O_CREAT | (overwrite ? O_TRUNC : O_EXCL), permissions);
    while (outFd < 0 && errno == EINTR);
    Descriptor out(outFd);
    if (out.get() < 0)
        ThrowLastErrorFmt("open(%s)", to);
    // An existing target keeps its mode through O_TRUNC, a new one loses the umask's bits.
    fchmod(out.get(), permissions);

    off_t remaining = source.st_size;
    while (remaining > 0) {
        size_t chunk = remaining > 0x7ffff000 ? 0x7ffff000 : static_cast<size_t>(remaining);
        ssize_t n = sendfile(out.get(), in.get(), nullptr, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
            copyByReading(in.get(), out.get());
            return;
        }
        if (n < 0)
            throw LastError(static_cast<uint32_t>(errno), "sendfile");
        if (n == 0)
            break;  // the source became shorter while we copied
        remaining -= n;
    }
}

const char kNameAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void fillRandom(unsigned char* bytes, size_t n)
{
    while (n > 0) {
        ssize_t got = getrandom(bytes, n, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowLastErrorFmt("getrandom");
        bytes += got;
        n -= static_cast<size_t>(got);
    }
}

// "file" + 7 characters of the alphabet, without the bias of a plain modulo.
void makeUniqueName(char (&name)[12])
{
    memcpy(name, "file", 4);
    int filled = 4;
    unsigned char random[32];
    while (filled < 11) {
        fillRandom(random, sizeof random);
        for (unsigned char r : random) {
            if (r >= 62 * 4)
                continue;
            name[filled++] = kNameAlphabet[r % 62];
            if (filled == 11)
                break;
        }
    }
    name[11] = '\0';
}

// The desktop handler must not take over this program's start-up notification.
void forgetStartupId() { unsetenv("DESKTOP_STARTUP_ID"); }

// A leading "~" stands for the home folder (when there is one).
std::string expandHome(const char* path)
{
    const char* home = getenv("HOME");
    if (path[0] == '~' && home)
        return std::string(home) + (path + 1);
    return path;
}

// Keeps the letters, digits, "-._~" and "/"; everything else becomes %XX, so
// that the URI reaches the file manager as one item whatever the path holds
// (a "," would otherwise split the argument array of the D-Bus call).
std::string percentEncode(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string startupId()
{
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    host[sizeof host - 1] = '\0';
    char id[512];
    snprintf(id, sizeof id, "vuro/%s_%d_TIME%lld", host, static_cast<int>(getpid()),
             static_cast<long long>(CurrentDateTime().asUnixTimestamp(true)));
    return id;
}

void openWithDesktop(const std::string& path)
{
    const char* argv[] = {"/usr/bin/xdg-open", path.c_str(), nullptr};
    StartDetached(argv);
}

void showInFileManager(const char* path)
{
    forgetStartupId();
    std::string item = expandHome(path);
    if (File::DirectoryExists(item.c_str())) {
        openWithDesktop(item);
        return;
    }
    const bool absolute = path[0] == '/' || path[0] == '~';
    const std::string uri = (absolute ? "file://" : "") + percentEncode(item);
    const std::string items = "array:string:" + uri;
    const std::string id = "string:" + startupId();
    const char* argv[] = {"/usr/bin/dbus-send",
                          "--session",
                          "--type=method_call",
                          "--print-reply",
                          "--dest=org.freedesktop.FileManager1",
                          "/org/freedesktop/FileManager1",
                          "org.freedesktop.FileManager1.ShowItems",
                          items.c_str(),
                          id.c_str(),
                          nullptr};
    StartDetached(argv);
}

} // namespace

File::File(const char* path, int mode) { Open(path, mode); }

File::~File() { Close(); }

void File::Open(const char* path, int mode)
{
    if (!TryOpen(path, mode))
        ThrowLastErrorFmt("\"%s\"", path ? path : "");
}

bool File::TryOpen(const char* path, int mode)
{
    Close();
    _path.Assign(path);
    _handle = openPath(path, mode);
    return _handle >= 0;
}

void File::CreateUnique(const char* folder, const char* ext, int mode)
{
    Close();
    char name[12];
    std::string path;
    // Another process may have taken the name between our pick and the
    // creation: pick again rather than open its file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        makeUniqueName(name);
        path = folder && *folder ? std::string(folder) + "/" + name : std::string(name);
        if (ext && *ext) {
            if (*ext != '.')
                path += '.';
            path += ext;
        }
        _path.Assign(path.c_str());
        _handle = openPath(path.c_str(), (mode & ~0x300) | CreateNew);
        if (_handle >= 0 || errno != EEXIST)
            break;
    }
    if (_handle < 0)
        ThrowLastErrorFmt("\"%s\"", path.c_str());
}

void File::Close()
{
    if (_handle >= 0) {
        close(_handle);
        _handle = -1;
    }
}

unsigned File::Read(void* buffer, unsigned len)
{
    ssize_t n;
    do
        n = read(_handle, buffer, len);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        ThrowLastErrorFmt("read(handle, buffer, len)");
    return static_cast<unsigned>(n);
}

void File::Write(const void* data, unsigned len)
{
    ssize_t n;
    do
        n = write(_handle, data, len);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        ThrowLastErrorFmt("write(handle, buffer, len)");
    if (static_cast<size_t>(n) != len)
        throw IOException("Write file error");
}

size_t File::Size()
{
    struct stat st;
    if (fstat(_handle, &st) != 0)
        ThrowLastErrorFmt("fstat(handle, &st)");
    return static_cast<size_t>(st.st_size);
}

size_t File::Position()
{
    off_t pos = lseek(_handle, 0, SEEK_CUR);
    if (pos < 0)
        ThrowLastErrorFmt("lseek(handle, 0, SEEK_CUR)");
    return static_cast<size_t>(pos);
}

unsigned File::Available()
{
    size_t size = Size();
    size_t pos = Position();
    if (pos >= size)
        return 0;
    return size - pos > UINT_MAX ? UINT_MAX : static_cast<unsigned>(size - pos);
}

void File::Seek(size_t pos)
{
    if (lseek(_handle, static_cast<off_t>(pos), SEEK_SET) < 0)
        ThrowLastErrorFmt("lseek(handle, pos, SEEK_SET)");
}

void File::SeekToEnd()
{
    if (lseek(_handle, 0, SEEK_END) < 0)
        ThrowLastErrorFmt("lseek(handle, 0, SEEK_END)");
}

void File::Skip(unsigned n)
{
    if (lseek(_handle, static_cast<off_t>(n), SEEK_CUR) < 0)
        ThrowLastErrorFmt("lseek(handle, distanse, SEEK_CUR)");
}

void File::Flush()
{
    if (fsync(_handle) != 0)
        ThrowLastErrorFmt("fsync(handle)");
}

void File::SetSize(uint64_t size)
{
    if (ftruncate(_handle, static_cast<off_t>(size)) != 0)
        ThrowLastErrorFmt("ftruncate(handle, file_size)");
}

void File::TruncateToPosition()
{
    off_t pos = lseek(_handle, 0, SEEK_CUR);
    if (pos < 0)
        ThrowLastErrorFmt("lseek(handle, 0, SEEK_CUR)");
    if (ftruncate(_handle, pos) != 0)
        ThrowLastErrorFmt("ftruncate(handle, pos)");
}

bool File::IsExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0;
}

bool File::DirectoryExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void File::Rename(const char* from, const char* to)
{
    if (rename(from, to) != 0)
        ThrowLastErrorFmt("rename(%s, %s)", from, to);
}

void File::RenameOverwrite(const char* from, const char* to)
{
    // rename() replaces a file atomically. Removing the target first would lose
    // it whenever the rename then fails; only a folder in the way has to go first.
    if (DirectoryExists(to) && remove(to) != 0 && errno != ENOENT)
        ThrowLastErrorFmt("remove(%s)", to);
    Rename(from, to);
}

void File::Copy(const char* from, const char* to) { copyFile(from, to, false); }
void File::CopyOverwrite(const char* from, const char* to) { copyFile(from, to, true); }

void File::Delete(const char* path)
{
    if (unlink(path) != 0)
        ThrowLastErrorFmt("unlink(%s)", path);
}

bool File::TryDelete(const char* path) { return unlink(path) == 0 || errno == ENOENT; }

bool File::GetReadOnly(const char* path)
{
    File file(path, AccessRead);
    struct stat st;
    if (fstat(file.handle(), &st) != 0)
        return true;
    return (st.st_mode & 0222) == 0;
}

void File::SetReadOnly(const char* path, bool readOnly)
{
    // Only the write bits change: making a file read-only must not make it
    // readable or executable by others, and giving write back gives it to the
    // owner alone.
    struct stat st;
    if (stat(path, &st) != 0 || chmod(path, readOnly ? (st.st_mode & 07555) : ((st.st_mode & 07777) | S_IWUSR)) != 0)
        ThrowLastErrorFmt("chmod(%s), errno: (%d)", path, errno);
}

bool File::GetFileInfo(const char* path, FileAttributes& attributes)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return false;
    attributes.modificationTime = DateTime::unixTimestampToWindowsFileEpochTimestamp(st.st_mtime);
    attributes.size = static_cast<uint64_t>(st.st_size);
    return true;
}

DateTime File::GetFileDateTime(const char* path)
{
    struct stat st;
    struct tm local;
    if (!path || stat(path, &st) != 0 || !timeSource().localTime(static_cast<int64_t>(st.st_mtime), local))
        return DateTime(0.0);
    return DateTime(local);
}

LongString File::GetUniqueName()
{
    char name[12];
    makeUniqueName(name);
    return LongString(name);
}

void File::SystemExecute(const char* path)
{
    if (!path || !*path)
        return;
    forgetStartupId();
    openWithDesktop(expandHome(path));
}

void File::SystemExecute(const char* path, const char* verb)
{
    if (!path || !*path || !verb)
        return;
    if (strcasecmp(verb, "open") == 0)
        SystemExecute(path);
    else if (strcasecmp(verb, "explore") == 0)
        showInFileManager(path);
}

bool File::SelectFileInExplorer(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos)
        return false;
    SystemExecute(path.substr(0, slash).c_str(), "open");
    return true;
}

} // namespace adt
