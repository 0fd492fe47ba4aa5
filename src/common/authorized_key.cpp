#include "common/authorized_key.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"

namespace {

// Key files are a few hundred bytes; anything far larger is not one.
const off_t MAX_KEY_FILE_SIZE = 64 * 1024;

void logError(const std::string& text)
{
    adt::WriteLog(adt::LogError, text.c_str());
}

// A part of a file name taken from the login or the server text: it must
// not name another folder.
bool safeNamePart(const std::string& part)
{
    return !part.empty() && part.find('/') == std::string::npos && part.find('\\') == std::string::npos
           && part.find("..") == std::string::npos;
}

bool canonical(const std::string& path, std::string& out)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    out = resolved;
    return true;
}

// Answers the canonical path when it stays inside the folder.
bool insideFolder(const std::string& folder, const std::string& path, std::string& realPath)
{
    std::string realFolder;
    if (!canonical(folder, realFolder) || !canonical(path, realPath))
        return false;
    if (realFolder.back() != '/')
        realFolder += '/';
    return realPath.compare(0, realFolder.size(), realFolder) == 0;
}

bool readKeyFile(const std::string& realPath, const std::string& path, adt::LongString& text)
{
    const int fd = ::open(realPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        logError("Невозможно открыть сертификат: " + path);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MAX_KEY_FILE_SIZE;
    if (!ok) {
        logError("Невозможно открыть сертификат: " + path);
    } else if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        logError(std::string("Сертификат доступен не только владельцу (права ") + mode
                 + "), нужны права 0600: " + path);
        ok = false;
    } else {
        std::string content;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0 && content.size() <= size_t(MAX_KEY_FILE_SIZE))
            content.append(chunk, size_t(n));
        OPENSSL_cleanse(chunk, sizeof chunk);
        ok = n == 0;
        if (ok)
            text.Assign(content.data(), int(content.size()));
        else
            logError("Невозможно открыть сертификат: " + path);
        // The private key is in there.
        if (!content.empty())
            OPENSSL_cleanse(content.data(), content.size());
    }
    ::close(fd);
    return ok;
}

} // namespace

bool readAuthorizedKeyFile(const adt::LongString& folder, const adt::LongString& name, const adt::LongString& host,
                           adt::LongString& text)
{
    const std::string base(folder.c_str());
    const std::string keyName(name.c_str());
    if (!safeNamePart(keyName)) {
        logError("Недопустимое имя сертификата: " + keyName);
        return false;
    }
    std::string path;
    const std::string hostName(host.c_str());
    if (safeNamePart(hostName)) {
        const std::string hostPath = base + "/" + keyName + "@" + hostName + ".ppk";
        if (::access(hostPath.c_str(), F_OK) == 0)
            path = hostPath;
    }
    if (path.empty())
        path = base + "/" + keyName + ".ppk";
    if (::access(path.c_str(), F_OK) != 0) {
        logError("Отсутствует сертификат: " + path);
        return false;
    }
    std::string realPath;
    if (!insideFolder(base, path, realPath)) {
        logError("Сертификат вне папки ключей: " + path);
        return false;
    }
    return readKeyFile(realPath, path, text);
}

void createAuthorizedKeyFolder(const adt::LongString& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw adt::LastError((std::string("mkdir(") + folder.c_str() + ")").c_str());
    if (::chmod(folder.c_str(), 0700) != 0)
        throw adt::LastError((std::string("chmod(") + folder.c_str() + ")").c_str());
}
