// Configurations kept as files of the local disk, one file per type and key.
#pragma once

#include "adt/adt_string.h"
#include "thinclient/core/configuration_storage.h"

namespace core {

// Answers every request at once, from inside the request call; supports node
// ids and text keys alike.
class FileConfigurationStorage : public ConfigurationStorage {
public:
    // Over the user's configuration folder; when that can't be had, reads come
    // from the temporary configuration folder instead.
    FileConfigurationStorage();
    explicit FileConfigurationStorage(const char* folder);

    void requestConfiguration(ConfigurationType type, double nodeId, Configurable* receiver) override;
    void requestConfiguration(ConfigurationType type, const adt::LongString& key, Configurable* receiver) override;
    void storeConfiguration(ConfigurationType type, double nodeId, adt::MemoryBuffer&& content) override;
    void storeConfiguration(ConfigurationType type, const adt::LongString& key, adt::MemoryBuffer&& content) override;
    // Nothing ever waits here.
    void detach(Configurable* receiver) override;

    // base/type/md5(key).conf, making base and its type folder when missing;
    // false (and an error in the log) when a folder can't be made.
    bool getFilePath(ConfigurationType type, const char* key, adt::LongString& path, bool forRead);
    bool getFilePath(ConfigurationType type, double nodeId, adt::LongString& path, bool forRead);

    // The storage of this machine and client profile, made on first use.
    static FileConfigurationStorage* localHostConfigurationStorage();
    static FileConfigurationStorage* createLocalHostConfigurationStorage();

    adt::LongString folder;
    // Empty unless the default construction found no configuration folder.
    adt::LongString fallbackFolder;

private:
    void readFile(ConfigurationType type, const char* key, adt::MemoryBuffer& content);
    void writeFile(ConfigurationType type, const char* key, const adt::MemoryBuffer& content);
};

} // namespace core
