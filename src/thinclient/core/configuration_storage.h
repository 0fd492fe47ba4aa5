// Where configuration contents live and who receives them: the receiver
// base and the storage interface that the server and file storages implement.
#pragma once

#include <cstdint>
#include <memory>

#include "thinclient/core/configuration_types.h"

namespace adt {
class LongString;
class MemoryBuffer;
}

namespace core {

// Receives configuration contents from a storage, possibly before the
// request call returns.
class Configurable {
public:
    Configurable() = default;
    Configurable(const Configurable&) = delete;
    Configurable& operator=(const Configurable&) = delete;
    // Leaves the global storage's waiting list, so that a late reply reaches nobody.
    virtual ~Configurable();

    virtual void notifyConfigurationLoaded(ConfigurationType type, double nodeId, const adt::LongString& key,
                                           const adt::MemoryBuffer& content) = 0;

    // Registrations of this receiver in a storage's waiting list.
    int64_t pendingRequests = 0;
};

class ConfigurationStorage {
public:
    virtual ~ConfigurationStorage() = default;
    virtual void requestConfiguration(ConfigurationType type, double nodeId, Configurable* receiver) = 0;
    virtual void requestConfiguration(ConfigurationType type, const adt::LongString& key, Configurable* receiver) = 0;
    virtual void storeConfiguration(ConfigurationType type, double nodeId, adt::MemoryBuffer&& content) = 0;
    virtual void storeConfiguration(ConfigurationType type, const adt::LongString& key,
                                    adt::MemoryBuffer&& content) = 0;
    virtual void detach(Configurable* receiver) = 0;

    // Stores the text's bytes, without a terminating zero, under a text key.
    void storeConfString(ConfigurationType type, const adt::LongString& key, const adt::LongString& value);
};

// The one storage of the process; null until start-up creates it.
extern std::unique_ptr<ConfigurationStorage> globalConfigurationStorage;

} // namespace core
