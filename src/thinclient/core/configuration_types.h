// Names of the user's stored configurations by configuration type, and the
// keys of the computer-wide configuration.
#pragma once

#include <cstdint>

namespace core {

// Number of a configuration type, 0 to 111.
enum ConfigurationType : int32_t {};

struct ConfigurationTypeDescriptor {
    ConfigurationType type;
    // Name of the configuration node under the user's node; null when the
    // type keeps no configuration of its own.
    const char* configName;
    // Earlier name of the same node, whose content is carried over when the
    // node is created under configName; null for most types.
    const char* oldConfigName;
};

// Type 0 and no names: the answer for numbers outside the table.
inline constexpr ConfigurationTypeDescriptor EMPTY_CONF_DESCRIPTOR = {ConfigurationType(0), nullptr, nullptr};

const ConfigurationTypeDescriptor& getConfigurationTypeDescriptor(ConfigurationType type);

// The names of the computer-wide configuration's entries by ordinal, ended
// by a null entry.
const char** localHostConfigurationNames();

} // namespace core
