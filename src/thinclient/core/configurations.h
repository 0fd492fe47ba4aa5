// A user's configuration of one type, kept on the server in a configuration
// node under the user's node: the topics of that node, shared by every
// Configuration of the node in the process, and the folders of items keyed
// by node id that a topic can be opened as.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_hash_list.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/complete_waiter.h"
#include "thinclient/core/configuration_types.h"
#include "thinclient/core/request_task.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

class ServerConnection;

namespace core {

// Items keyed by node id, kept as one byte content: forms keep one setting
// per node in a topic this way.
class ConfFolder {
public:
    static constexpr int32_t DefaultLimit = 128;

    struct ConfNode {
        double nodeId = 0;
        adt::MemoryBuffer content;
        // When present, the item's bytes are this folder's stream.
        std::unique_ptr<ConfFolder> folder;

        // Empties the bytes, those of the nested folder included.
        void clear();
        // The item's bytes: the nested folder's stream, else content.
        void getBytes(adt::MemoryBuffer& out) const;
        void setBytes(const adt::MemoryBuffer& bytes);
    };

    ConfFolder() = default;
    ConfFolder(const ConfFolder&) = delete;
    ConfFolder& operator=(const ConfFolder&) = delete;

    // At least 1.
    void itemLimit(int n) { limit = n > 0 ? n : 1; }
    bool isEmpty() const { return items.empty(); }
    // The last item with the id; -1 when none.
    int findItem(double nodeId) const;
    // Empties out when the folder has no such item.
    void getConfItem(double nodeId, adt::MemoryBuffer& out) const;
    // Replaces the bytes of the item, or puts a new item first.
    void setConfItem(double nodeId, const adt::MemoryBuffer& content);
    // Empties every item's bytes; the items stay.
    void clearItems();
    // Empties the items' bytes, then fills them from the stream: items 1
    // (node id) and 202 (bytes) in pairs, anything else is a format error.
    void load(adt::TaggedReader& reader);
    // The first `limit` items.
    void store(adt::TaggedWriter& writer) const;
    void setContent(const adt::MemoryBuffer& content);
    void getContent(adt::MemoryBuffer& out) const;

    std::vector<std::unique_ptr<ConfNode>> items;
    int32_t limit = DefaultLimit;
};

class ConfCacheIntf : public adt::RcObject {
public:
    virtual bool isEmpty() const = 0;
    virtual void store(::ServerConnection*& connection, bool force) = 0;
    virtual void getTopic(double nodeId, const adt::LongString& name, adt::MemoryBuffer& out) = 0;
    virtual void setTopic(double nodeId, const adt::LongString& name, const adt::MemoryBuffer& content) = 0;
    virtual ConfFolder* getConfFolder(double nodeId, const adt::LongString& name) = 0;
};

// The topics of one configuration node, most recently used first. Enters
// confCachHash when made and leaves it when destroyed.
class ConfCache : public ConfCacheIntf {
public:
    static constexpr int32_t DefaultCapacity = 250;

    struct Topic {
        double nodeId = 0;
        adt::LongString name;
        // Empty while a folder holds the bytes.
        adt::MemoryBuffer content;
        // Date-time of the last creation or change.
        double accessTime = 0;
        std::unique_ptr<ConfFolder> folder;
        // Adler-32 of the bytes as the server sent them; 1 for a topic made here.
        uint32_t checksum = 1;

        void getBytes(adt::MemoryBuffer& out) const;
    };

    explicit ConfCache(double nodeId);
    ~ConfCache() override;

    bool isEmpty() const override { return topics.empty(); }
    // Sends the topics when one of them differs from what was loaded (or
    // always, with force). Nothing without a connection.
    void store(::ServerConnection*& connection, bool force) override;
    void getTopic(double nodeId, const adt::LongString& name, adt::MemoryBuffer& out) override;
    void setTopic(double nodeId, const adt::LongString& name, const adt::MemoryBuffer& content) override;
    ConfFolder* getConfFolder(double nodeId, const adt::LongString& name) override;

    // Reads a user configuration content from the server into the topics.
    void load(adt::TaggedReader& reader);
    // Writes the topics that have bytes, at most `capacity` of them; true
    // when one differs from what was loaded.
    bool write(adt::TaggedWriter& writer) const;

    // The last topic with the key; -1 when none.
    int findTopic(double nodeId, const adt::LongString& name) const;
    // Moves the topic to the front and answers it.
    Topic& touch(int index);
    Topic& insertFront(double nodeId, const adt::LongString& name);

    int32_t capacity = DefaultCapacity;
    double nodeId;
    std::vector<std::unique_ptr<Topic>> topics;
};

// A configuration node name of the user whose children listed it.
struct ConfName : adt::HashListItem {
    struct Key {
        double userId;
        const adt::LongString& name;
    };
    using KeyType = Key;

    ConfName(double userId, const adt::LongString& name, double nodeId)
        : userId(userId), name(name), nodeId(nodeId) {}

    static unsigned KeyHashCode(const Key& key);
    unsigned HashCode() const override { return KeyHashCode(Key{userId, name}); }
    bool KeyEquals(const Key& key) const { return key.userId == userId && key.name.Equals(name); }

    double userId;
    adt::LongString name;
    double nodeId;
};

struct ConfCacheTraits {
    using ItemType = ConfCache*;
    using KeyType = double;
    static unsigned HashCode(double nodeId);
    static double GetKey(ConfCache* cache) { return cache->nodeId; }
    static bool EqualKeys(double a, double b) { return a == b; }
};

// Names of configuration nodes with their node ids; kept for the process.
// Keyed by the user too, so that after a login as another user the names
// lead to that user's nodes, not to the previous user's.
extern adt::HashList<ConfName> confNameHash;
// The live topic caches by node id; not owned.
extern adt::HashTable<ConfCacheTraits, 4> confCachHash;

// For tests: forgets every name.
void resetConfNames();

class Configuration : public CompleteNotifier, public RequestCallback {
public:
    // The steps of loading; 2, 3 and 5 are also the request kinds of the
    // replies that lead to them.
    enum LoadState : int32_t {
        LookupName = 1,
        ConfNodesListed = 2,
        ConfNodeCreated = 3,
        LookupCache = 4,
        ContentLoaded = 5,
    };

    // The pointer is read at every use: it may be set or cleared later.
    explicit Configuration(::ServerConnection*& connection);
    ~Configuration() override;

    // The waiter (may be null) hears once that the topics are available or
    // that a request failed.
    void load(ConfigurationType type, CompleteWaiter* waiter, int tag);
    void processLoad(LoadState state);

    bool isEmpty() const;
    void getTopic(double nodeId, const adt::LongString& name, adt::MemoryBuffer& out);
    void setTopic(double nodeId, const adt::LongString& name, const adt::MemoryBuffer& content);
    // Owned by the topic, or by the configuration while nothing is loaded.
    ConfFolder* getConfFolder(double nodeId, const adt::LongString& name);
    void store();

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    double confNodeId = 0;
    double sourceNodeId = 0;
    // Set once loading has finished.
    adt::SharedPtr<ConfCache> cache;
    const ConfigurationTypeDescriptor* _descriptor = nullptr;
    adt::LongString errorText;
    adt::LongString errorDetail;
    std::unique_ptr<ConfFolder> localFolder;
    ::ServerConnection*& connection;

private:
    void readConfNodes(RequestCallbackTask* task);
    void readCreatedNode(RequestCallbackTask* task);
    void readContent(RequestCallbackTask* task);
    void takeCache(adt::SharedPtr<ConfCache> found);

    // The user whose configuration nodes were listed: the node made next
    // is that user's.
    double _userId = 0;
};

} // namespace core
