#include "thinclient/tools/file_utils.h"

#include <sys/stat.h>

#include "adt/adt_file.h"
#include "adt/adt_path.h"

namespace tools {

void executeFile(const char* path, const char*) { adt::File::SystemExecute(path); }

void downloadFile(const char* path, const char*, const adt::MemoryBuffer& buffer)
{
    if (adt::File::IsExists(path))
        adt::File::Delete(path);
    adt::File file(path, adt::AccessWrite | adt::CreateNew);
    // The file layer writes at most 4 GiB at a time.
    constexpr size_t piece = size_t(1) << 30;
    const uint8_t* data = buffer.Data();
    for (size_t left = buffer.Size(); left > 0;) {
        const size_t n = left < piece ? left : piece;
        file.Write(data, unsigned(n));
        data += n;
        left -= n;
    }
    file.Close();
}

bool onlyFileExist(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExist(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void getDefaultDownloadFolder(adt::FilePath&) {}

} // namespace tools
