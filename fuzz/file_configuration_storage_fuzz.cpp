// Arbitrary bytes as a configuration kept in a file: stored under a key
// (the bytes up to the first zero byte) and read back through the storage,
// which must give the same bytes to the receiver, whatever the key holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "adt/adt_buffer.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/file_configuration_storage.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

class Receiver : public core::Configurable {
public:
    void notifyConfigurationLoaded(core::ConfigurationType, double, const adt::LongString&,
                                   const adt::MemoryBuffer& content) override
    {
        got.assign(reinterpret_cast<const char*>(content.Data()), content.Size());
        calls++;
    }
    std::string got;
    int calls = 0;
};

// One folder for the run, removed at exit with the type folder in it; each
// input's file is removed after it is read.
char folderPath[] = "/tmp/vuro-conf-fuzz-XXXXXX";

void removeFolder()
{
    const std::string sub = std::string(folderPath) + "/106";
    rmdir(sub.c_str());
    rmdir(folderPath);
}

const char* folder()
{
    static const bool made = [] {
        if (!mkdtemp(folderPath))
            std::abort();
        std::atexit(removeFolder);
        return true;
    }();
    (void)made;
    return folderPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    if (size > 65536)
        return 0;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t keyLength = zero ? size_t(zero - data) : size;
    const size_t start = zero ? keyLength + 1 : size;
    const adt::LongString key(reinterpret_cast<const char*>(data), int(keyLength));
    const std::string content(reinterpret_cast<const char*>(data) + start, size - start);

    core::FileConfigurationStorage storage(folder());
    adt::MemoryBuffer stored;
    stored.Assign(content.data(), content.size());
    storage.storeConfiguration(core::ConfigurationType(106), key, std::move(stored));
    Receiver receiver;
    storage.requestConfiguration(core::ConfigurationType(106), key, &receiver);
    if (receiver.calls != 1 || receiver.got != content)
        std::abort();
    adt::LongString path;
    if (storage.getFilePath(core::ConfigurationType(106), key.c_str(), path, false))
        unlink(path.c_str());
    return 0;
}
