#include "thinclient/core/configuration_host.h"

namespace core {

const adt::MemoryBuffer* ConfigurationHolder::findConfiguration(int32_t id) const
{
    auto it = _items.find(id);
    return it == _items.end() ? nullptr : &it->second;
}

void ConfigurationHolder::setConfiguration(int32_t id, adt::MemoryBuffer&& content)
{
    if (content.Size() == 0)
        _items.erase(id);
    else
        _items[id] = std::move(content);
}

} // namespace core
