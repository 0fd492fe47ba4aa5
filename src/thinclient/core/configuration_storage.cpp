#include "thinclient/core/configuration_storage.h"

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

namespace core {

std::unique_ptr<ConfigurationStorage> globalConfigurationStorage;

Configurable::~Configurable()
{
    if (pendingRequests != 0 && globalConfigurationStorage)
        globalConfigurationStorage->detach(this);
}

void ConfigurationStorage::storeConfString(ConfigurationType type, const adt::LongString& key,
                                           const adt::LongString& value)
{
    adt::MemoryBuffer content;
    content.Assign(value.c_str(), size_t(value.Length()));
    storeConfiguration(type, key, std::move(content));
}

} // namespace core
