#include "thinclient/core/core_files.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/invalid_path_chars.h"

namespace core {

namespace {

// The dialog takes no more descriptions than this.
constexpr int maxDescriptions = 128;

[[noreturn]] void throwFilterError(const char* filters)
{
    adt::StringBuffer text;
    text.Append("Ошибка настройки расширений файлов: количество описаний не соответствует количеству фильтров.\n"
                "Они должны быть заданы попарно, например: \"Описание|*.расширение\"");
    text.Append("\nПолучено: \"").Append(filters).Append("\"");
    throw adt::Exception(text.c_str());
}

void logProblem(const adt::LongString& path)
{
    adt::StringBuffer line;
    line.Append("Problem save file, path: ").Append(path.c_str());
    adt::WriteLog(adt::LogError, line.c_str());
}

bool endsWithIgnoringCase(const std::string& path, const char* extension)
{
    const size_t n = strlen(extension);
    if (path.size() <= n)
        return true;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(path[path.size() - n + i])) !=
            tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The new file beside the target; removed unless it replaced the target.
class SiblingFile {
public:
    explicit SiblingFile(const std::string& target)
    {
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        _path = folder + "/." + name + ".XXXXXX";
        _fd = mkostemp(_path.data(), O_CLOEXEC);
        if (_fd < 0)
            _path.clear();
    }
    ~SiblingFile()
    {
        if (_fd >= 0)
            close(_fd);
        if (!_path.empty())
            unlink(_path.c_str());
    }
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    bool made() const { return _fd >= 0; }

    // Writes the bytes and puts the file in the target's place.
    bool replace(const std::string& target, const adt::MemoryBuffer& bytes)
    {
        const bool written = writeAll(_fd, bytes.Data(), bytes.Size()) && fchmod(_fd, 0644) == 0;
        const bool closed = close(_fd) == 0;
        _fd = -1;
        if (!written || !closed || rename(_path.c_str(), target.c_str()) != 0)
            return false;
        _path.clear();
        return true;
    }

private:
    std::string _path;
    int _fd = -1;
};

} // namespace

void findExtsAndTips(const char* filters, adt::LongString& outExtensions, adt::Array<adt::LongString>& outTips)
{
    outExtensions.Clear();
    outTips.clear();
    if (!filters || !*filters)
        return;
    std::string extensions;
    std::string description;
    bool inDescription = true;
    for (const char* p = filters; *p; ++p) {
        const char c = *p;
        if (inDescription) {
            if (c == '|') {
                if (!extensions.empty())
                    extensions += ';';
                outTips.pushBack(adt::LongString(description.c_str(), int(description.size())));
                description.clear();
                inDescription = false;
            } else {
                description += c;
            }
        } else if (c == '|') {
            inDescription = true;
        } else if (c == '*' && p[1] == '.') {
            ++p;
        } else {
            extensions += c == ';' ? ',' : c;
        }
    }
    if (inDescription || filters[strlen(filters) - 1] == '|')
        throwFilterError(filters);
    outExtensions.Assign(extensions.c_str(), int(extensions.size()));
}

void saveToFile(const adt::LongString& defaultPath, const char* filters, const char* defaultExtension,
                const SaveToFileWriter& writer)
{
    adt::LongString extensions;
    adt::Array<adt::LongString> tips;
    findExtsAndTips(filters, extensions, tips);
    std::vector<const char*> descriptions;
    if (defaultPath.Length() != 0)
        for (const adt::LongString& tip : tips)
            if (descriptions.size() < size_t(maxDescriptions))
                descriptions.push_back(tip.c_str());

    const std::string path = defaultPath.c_str();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    adt::LongString name(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    modifyInvalidPathChars(name);

    adt::LongString chosen;
    int filterIndex = 0;
    const int answer = NFD_SaveDialog(extensions.c_str(), folder.c_str(), name.c_str(), descriptions.data(),
                                      int(descriptions.size()), chosen, filterIndex, false, true);
    if (answer == 2)
        return;
    if (answer != 1)
        core::throwFileDialogError();
    std::string target = chosen.c_str();
    if (defaultExtension && *defaultExtension && !endsWithIgnoringCase(target, defaultExtension))
        target += defaultExtension;

    SiblingFile file(target);
    if (!file.made()) {
        logProblem(chosen);
        return;
    }
    adt::MemoryBuffer buffer;
    writer(buffer, adt::LongString(target.c_str(), int(target.size())));
    if (!file.replace(target, buffer))
        logProblem(chosen);
}

void saveToFile(const adt::LongString& defaultPath, const char* filters, const SaveToFileWriter& writer)
{
    saveToFile(defaultPath, filters, nullptr, writer);
}

bool isFilePathExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0;
}

void encodePathForOS(const char* text, adt::FilePath& out)
{
    out.Assign(text ? text : "");
    for (char* p = out.data(); *p; ++p)
        if (*p == '\\')
            *p = '/';
}

adt::LongString encodePathForOS(const adt::LongString& text)
{
    adt::FilePath path;
    encodePathForOS(text.c_str(), path);
    return adt::LongString(path.c_str(), std::min(path.Length(), 4095));
}

const char* encodePathForOS(const char* text) { return text; }

const char* decodePathForOS(const char* text) { return text; }

} // namespace core
