// Windows that keep settings of their own parts (floating windows, panels)
// among their owner's configurations: the part writes itself, the owner's
// holder keeps the bytes under the part's id until they go to the server.
#pragma once

#include <cstdint>
#include <map>

#include "adt/adt_buffer.h"

namespace adt {
class TaggedWriter;
}

namespace core {

// An object that stores its own settings in its owner's configurations.
class CustomConfiguration {
public:
    virtual ~CustomConfiguration() = default;
    // The object's key within its owner.
    virtual int32_t configurationId() const = 0;
    virtual void storeConfiguration(adt::TaggedWriter& writer) const = 0;
};

// The stored settings of an owner, by configuration id.
class ConfigurationHolder {
public:
    // The stored bytes for the id, or null.
    const adt::MemoryBuffer* findConfiguration(int32_t id) const;
    // Empty bytes remove the item.
    void setConfiguration(int32_t id, adt::MemoryBuffer&& content);

private:
    std::map<int32_t, adt::MemoryBuffer> _items;
};

// A window that owns configurations.
class ConfigurationHost {
public:
    virtual ~ConfigurationHost() = default;
    virtual ConfigurationHolder* getConfigurationHolder() = 0;
};

} // namespace core
