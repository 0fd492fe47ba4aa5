#include "thinclient/core/file_configuration_storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_path.h"
#include "adt/adt_string_buffer.h"
#include "common/md5.h"
#include "thinclient/core/user_folders.h"

namespace core {

namespace {

constexpr size_t kPathCapacity = 4096;

void appendComponent(std::string& path, const char* component)
{
    path += '/';
    path += component;
    if (path.size() >= kPathCapacity)
        throw adt::LastError(ENAMETOOLONG, path.c_str());
}

// Configurations are the user's own: folders are made 0700.
void makeFolder(const std::string& path, bool followLink)
{
    tools::makeUserFolder(path.c_str(), followLink);
}

std::string md5Hex(const char* key)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, key, strlen(key));
    unsigned char digest[16];
    MD5Final(digest, &context);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

adt::LongString nodeIdKey(double nodeId)
{
    adt::StringBuffer text;
    adt::doubleToString(text, nodeId);
    return adt::LongString(text);
}

using Descriptor = tools::FileDescriptor;

int openRegular(const char* path, int flags, mode_t mode)
{
    return tools::openRegularFile(path, flags, mode);
}

} // namespace

FileConfigurationStorage::FileConfigurationStorage()
{
    adt::FilePath path;
    bool exists = false;
    tools::getFolder(tools::ConfigurationsFolder, path, exists);
    folder = path.c_str();
    if (!exists) {
        tools::getTempFolder(tools::ConfigurationsFolder, path);
        fallbackFolder = path.c_str();
    }
}

FileConfigurationStorage::FileConfigurationStorage(const char* folder) : folder(folder) {}

bool FileConfigurationStorage::getFilePath(ConfigurationType type, const char* key, adt::LongString& path,
                                           bool forRead)
{
    try {
        std::string built = (forRead && fallbackFolder.Length() > 0) ? fallbackFolder.c_str() : folder.c_str();
        if (built.size() >= kPathCapacity)
            throw adt::LastError(ENAMETOOLONG, built.c_str());
        makeFolder(built, true);
        appendComponent(built, std::to_string(int32_t(type)).c_str());
        makeFolder(built, false);
        appendComponent(built, (md5Hex(key) + ".conf").c_str());
        path = built.c_str();
        return true;
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
        return false;
    }
}

bool FileConfigurationStorage::getFilePath(ConfigurationType type, double nodeId, adt::LongString& path,
                                           bool forRead)
{
    return getFilePath(type, nodeIdKey(nodeId).c_str(), path, forRead);
}

void FileConfigurationStorage::readFile(ConfigurationType type, const char* key, adt::MemoryBuffer& content)
{
    adt::LongString path;
    if (!getFilePath(type, key, path, true))
        return;
    Descriptor fd(openRegular(path.c_str(), O_RDONLY, 0));
    if (fd.get() < 0)
        return;
    struct stat st;
    if (fstat(fd.get(), &st) != 0)
        throw adt::LastError(path.c_str());
    content.SetSize(size_t(st.st_size));
    size_t done = 0;
    while (done < content.Size()) {
        ssize_t n = read(fd.get(), content.Data() + done, content.Size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw adt::LastError(path.c_str());
        if (n == 0)
            break;
        done += size_t(n);
    }
    // A file that shrank meanwhile gives what it held.
    content.SetSize(done);
}

void FileConfigurationStorage::writeFile(ConfigurationType type, const char* key, const adt::MemoryBuffer& content)
{
    adt::LongString path;
    if (!getFilePath(type, key, path, false))
        return;
    Descriptor fd(openRegular(path.c_str(), O_WRONLY | O_CREAT, 0600));
    if (fd.get() < 0)
        return;
    // Files written by earlier versions were readable by everyone.
    if (fchmod(fd.get(), 0600) != 0)
        throw adt::LastError(path.c_str());
    size_t done = 0;
    while (done < content.Size()) {
        ssize_t n = pwrite(fd.get(), content.Data() + done, content.Size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw adt::LastError(path.c_str());
        done += size_t(n);
    }
    if (ftruncate(fd.get(), off_t(content.Size())) != 0)
        throw adt::LastError(path.c_str());
}

void FileConfigurationStorage::requestConfiguration(ConfigurationType type, double nodeId, Configurable* receiver)
{
    adt::MemoryBuffer content;
    readFile(type, nodeIdKey(nodeId).c_str(), content);
    receiver->notifyConfigurationLoaded(type, nodeId, adt::LongString(), content);
}

void FileConfigurationStorage::requestConfiguration(ConfigurationType type, const adt::LongString& key,
                                                    Configurable* receiver)
{
    adt::MemoryBuffer content;
    readFile(type, key.c_str(), content);
    receiver->notifyConfigurationLoaded(type, 0, key, content);
}

void FileConfigurationStorage::storeConfiguration(ConfigurationType type, double nodeId, adt::MemoryBuffer&& content)
{
    writeFile(type, nodeIdKey(nodeId).c_str(), content);
}

void FileConfigurationStorage::storeConfiguration(ConfigurationType type, const adt::LongString& key,
                                                  adt::MemoryBuffer&& content)
{
    writeFile(type, key.c_str(), content);
}

void FileConfigurationStorage::detach(Configurable*) {}

FileConfigurationStorage* FileConfigurationStorage::localHostConfigurationStorage()
{
    static std::unique_ptr<FileConfigurationStorage> storage(createLocalHostConfigurationStorage());
    return storage.get();
}

FileConfigurationStorage* FileConfigurationStorage::createLocalHostConfigurationStorage()
{
    adt::FilePath path;
    bool exists = false;
    tools::getFolder(tools::LocalConfigurationFolder, path, exists);
    if (!exists)
        tools::getTempFolder(tools::LocalConfigurationFolder, path);
    return new FileConfigurationStorage(path.c_str());
}

} // namespace core
