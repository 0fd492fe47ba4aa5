#include "thinclient/core/save_to_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "adt/adt_log.h"
#include "thinclient/core/file_dialog_services.h"

namespace core {

namespace {

// "caption|*.a;*.b|caption2|*.c" as the dialog takes it: the extensions of
// a filter joined by ',', filters by ';', and the captions apart.
void splitFilter(const char* filter, std::string& list, std::vector<std::string>& captions)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = filter ? filter : ""; *p; ++p) {
        if (*p == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    parts.push_back(part);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        captions.push_back(parts[i]);
        std::string extensions;
        size_t at = 0;
        const std::string& patterns = parts[i + 1];
        while (at <= patterns.size()) {
            size_t end = patterns.find(';', at);
            if (end == std::string::npos)
                end = patterns.size();
            std::string pattern = patterns.substr(at, end - at);
            if (pattern.rfind("*.", 0) == 0)
                pattern.erase(0, 2);
            if (!extensions.empty())
                extensions += ',';
            extensions += pattern;
            at = end + 1;
        }
        if (!list.empty())
            list += ';';
        list += extensions;
    }
}

} // namespace

void saveToFile(const adt::LongString& defaultPath, const char* filter, const SaveToFileWriter& writer)
{
    const std::string path = defaultPath.c_str();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string list;
    std::vector<std::string> captions;
    splitFilter(filter, list, captions);
    std::vector<const char*> captionTexts;
    for (const std::string& caption : captions)
        captionTexts.push_back(caption.c_str());

    adt::LongString chosen;
    int filterIndex = 0;
    const int answer = NFD_SaveDialog(list.c_str(), folder.c_str(), name.c_str(), captionTexts.data(),
                                      int(captionTexts.size()), chosen, filterIndex, false, false);
    if (answer == 2)
        return;
    if (answer != 1) {
        adt::WriteLog(adt::LogError, NFD_GetError());
        return;
    }
    FILE* file = std::fopen(chosen.c_str(), "wb");
    if (!file) {
        const std::string line = std::string("Problem save file, path: ") + chosen.c_str();
        adt::WriteLog(adt::LogError, line.c_str());
        return;
    }
    adt::MemoryBuffer buffer;
    try {
        writer(buffer, chosen);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    const bool written = buffer.Size() == 0 || std::fwrite(buffer.Data(), 1, buffer.Size(), file) == buffer.Size();
    if (std::fclose(file) != 0 || !written) {
        const std::string line = std::string("Problem save file, path: ") + chosen.c_str();
        adt::WriteLog(adt::LogError, line.c_str());
    }
}

} // namespace core
