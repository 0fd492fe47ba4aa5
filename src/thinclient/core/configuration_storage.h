// Where configuration contents live and who receives them: the receiver
// base and the storage interface that the server and file storages implement.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_tab.h"
#include "thinclient/core/configuration_types.h"
#include "thinclient/core/request_task.h"

namespace adt {
class LongString;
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

// A cached content of one type, keyed by node id; not loaded while it is
// being asked for.
struct ConfigurationContent {
    adt::MemoryBuffer content;
    double nodeId = 0;
    bool loaded = false;
};

struct ConfigurationContentTraits {
    using Key = double;
    using Value = ConfigurationContent;
    static size_t hash(const Key& key);
    static const Key& key(const Value& value) { return value.nodeId; }
    static bool equal(const Key& a, const Key& b) { return a == b; }
};

// Keeps contents on the application server by type and node id and caches
// them for the rest of the process: a content once loaded is never fetched
// again. Text keys are not supported.
class ServerConfigurationStorage : public ConfigurationStorage, public RequestCallback {
public:
    static constexpr int TypeCount = 112;
    using ContentTable = adt::HashTab<ConfigurationContentTraits>;

    ServerConfigurationStorage() = default;
    // Drops the cache of every type: it belongs to the class.
    ~ServerConfigurationStorage() override;

    void requestConfiguration(ConfigurationType type, double nodeId, Configurable* receiver) override;
    void requestConfiguration(ConfigurationType type, const adt::LongString& key, Configurable* receiver) override;
    void storeConfiguration(ConfigurationType type, double nodeId, adt::MemoryBuffer&& content) override;
    void storeConfiguration(ConfigurationType type, const adt::LongString& key, adt::MemoryBuffer&& content) override;
    void detach(Configurable* receiver) override;

    // Hands the content to the receivers waiting for the pair, then caches it.
    void put(ConfigurationType type, double nodeId, adt::MemoryBuffer&& content);
    // Hands the content to the receivers waiting for the pair; a receiver
    // may register or detach from inside its callback.
    void notify(ConfigurationType type, double nodeId, const adt::MemoryBuffer& content);

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    struct Waiting {
        ConfigurationType type;
        double nodeId;
        Configurable* receiver;
    };
    const adt::Array<Waiting>& waitingList() const { return waiting; }
    // The cached table of a type, null before its first use.
    static ContentTable* contents(ConfigurationType type);

private:
    static ContentTable* tableOf(ConfigurationType type, bool create);

    // In the order of registration; not owned.
    adt::Array<Waiting> waiting;
    static std::unique_ptr<ContentTable> _contents[TypeCount];
};

// The one storage of the process; null until start-up creates it.
extern std::unique_ptr<ConfigurationStorage> globalConfigurationStorage;
// Whether the scheme windows keep their settings through the global storage
// rather than their built-in ones.
extern bool clientConfigurable;

} // namespace core
