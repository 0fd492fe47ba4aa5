#include "thinclient/core/configuration_storage.h"

#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request_task_catalogue.h"

namespace core {

std::unique_ptr<ConfigurationStorage> globalConfigurationStorage;
bool clientConfigurable = false;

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

size_t ConfigurationContentTraits::hash(const Key& key)
{
    // Zero and negative zero are the same node id and must share a bucket.
    if (key == 0)
        return 0;
    uint64_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return size_t(bits ^ (bits >> 29) ^ (bits >> 47));
}

std::unique_ptr<ServerConfigurationStorage::ContentTable>
    ServerConfigurationStorage::_contents[ServerConfigurationStorage::TypeCount];

ServerConfigurationStorage::ContentTable* ServerConfigurationStorage::tableOf(ConfigurationType type, bool create)
{
    // Callers pass the known type numbers; anything else has no slot.
    ADT_ASSERT(uint32_t(type) < uint32_t(TypeCount));
    std::unique_ptr<ContentTable>& slot = _contents[type];
    if (!slot && create)
        slot = std::make_unique<ContentTable>();
    return slot.get();
}

ServerConfigurationStorage::ContentTable* ServerConfigurationStorage::contents(ConfigurationType type)
{
    return tableOf(type, false);
}

ServerConfigurationStorage::~ServerConfigurationStorage()
{
    for (std::unique_ptr<ContentTable>& table : _contents)
        table.reset();
}

void ServerConfigurationStorage::requestConfiguration(ConfigurationType type, double nodeId, Configurable* receiver)
{
    for (const Waiting& entry : waiting)
        if (entry.type == type && entry.nodeId == nodeId && entry.receiver == receiver)
            return;
    ContentTable* table = tableOf(type, true);
    waiting.pushBack(Waiting{type, nodeId, receiver});
    ++receiver->pendingRequests;

    ConfigurationContent* entry = table->find(nodeId);
    if (entry && entry->loaded) {
        // Handed over as a copy: a receiver that stores from its callback
        // replaces or moves the cached entry while it still reads the content.
        adt::MemoryBuffer cached;
        cached.Assign(entry->content.Data(), entry->content.Size());
        notify(type, nodeId, cached);
        return;
    }
    if (!entry)
        table->emplace(nodeId, ConfigurationContent{adt::MemoryBuffer(), nodeId, false});
    // Every caller that reaches this point asks again, even while an earlier
    // request for the pair is still out: the first reply answers them all.
    addServerConnectionNetTask(nullptr, new GetConfigurationTask(this, nodeId, type));
}

void ServerConfigurationStorage::requestConfiguration(ConfigurationType, const adt::LongString&, Configurable*)
{
    throw adt::Exception("Ошибка получения конфигурации: не применим строковый ключ конфигурации");
}

void ServerConfigurationStorage::storeConfiguration(ConfigurationType type, double nodeId,
                                                    adt::MemoryBuffer&& content)
{
    tableOf(type, false); // a type without a slot is refused before anything is sent
    adt::MemoryBuffer copy;
    copy.Assign(content.Data(), content.Size());
    addServerConnectionNetTask(nullptr, new SetConfigurationTask(nodeId, type, std::move(copy)));
    put(type, nodeId, std::move(content));
}

void ServerConfigurationStorage::storeConfiguration(ConfigurationType, const adt::LongString&,
                                                    adt::MemoryBuffer&&)
{
    throw adt::Exception("Ошибка сохранения конфигурации: не применим строковый ключ конфигурации");
}

void ServerConfigurationStorage::detach(Configurable* receiver)
{
    for (size_t i = waiting.count(); i-- > 0;) {
        if (waiting[i].receiver == receiver) {
            --receiver->pendingRequests;
            waiting.deleteAt(i);
        }
    }
}

void ServerConfigurationStorage::notify(ConfigurationType type, double nodeId, const adt::MemoryBuffer& content)
{
    const adt::LongString noKey;
    for (size_t i = waiting.count(); i-- > 0;) {
        // A callback may have shortened the list under the walk.
        if (i >= waiting.count())
            continue;
        const Waiting entry = waiting[i];
        if (entry.type != type || entry.nodeId != nodeId)
            continue;
        // Removed before the call, so that a receiver asking again from its
        // callback is registered afresh rather than taken for a duplicate.
        waiting.deleteAt(i);
        --entry.receiver->pendingRequests;
        entry.receiver->notifyConfigurationLoaded(type, nodeId, noKey, content);
    }
}

void ServerConfigurationStorage::put(ConfigurationType type, double nodeId, adt::MemoryBuffer&& content)
{
    notify(type, nodeId, content);
    ContentTable* table = tableOf(type, true);
    if (ConfigurationContent* entry = table->find(nodeId)) {
        entry->loaded = true;
        entry->content.MoveFrom(content);
    } else {
        ConfigurationContent fresh;
        fresh.content.MoveFrom(content);
        fresh.nodeId = nodeId;
        fresh.loaded = true;
        table->emplace(nodeId, std::move(fresh));
    }
}

void ServerConfigurationStorage::requestComplete(RequestCallbackTask* task)
{
    auto* get = dynamic_cast<GetConfigurationTask*>(task);
    if (!get) {
        RequestCallback::requestComplete(task);
        return;
    }
    const ConfigurationType type = get->type;
    const double nodeId = get->nodeId;
    adt::MemoryBuffer reply;
    reply.Assign(task->resultContent.Data(), task->resultContent.Size());
    RequestCallback::requestComplete(task);
    put(type, nodeId, std::move(reply));
}

void ServerConfigurationStorage::requestError(RequestCallbackTask* task)
{
    if (auto* get = dynamic_cast<GetConfigurationTask*>(task)) {
        if (ContentTable* table = contents(get->type))
            table->deleteKey(get->nodeId);
        notify(get->type, get->nodeId, adt::MemoryBuffer());
    }
    RequestCallback::requestError(task);
}

} // namespace core
