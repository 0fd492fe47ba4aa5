#include "thinclient/core/configurations.h"

#include <zlib.h>

#include <cstring>
#include <utility>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_user_tasks.h"
#include "thinclient/core/request_task_catalogue.h"

namespace core {

adt::HashList<ConfName> confNameHash;
adt::HashTable<ConfCacheTraits, 4> confCachHash;

namespace {

enum ContentItem : uint8_t {
    TopicName = 1,
    TopicBytes = 2,
    TopicNodeId = 3,
    TopicAccessTime = 4,
};

enum FolderItem : uint8_t {
    ItemNodeId = 1,
    ItemBytes = 202,
};

uint32_t adler32Of(const adt::MemoryBuffer& bytes)
{
    if (bytes.IsEmpty())
        return 1;
    return uint32_t(adler32(adler32(0L, Z_NULL, 0), bytes.Data(), uInt(bytes.Size())));
}

double now() { return adt::CurrentDateTime(); }

void copyInto(adt::MemoryBuffer& out, const adt::MemoryBuffer& from) { out.Assign(from.Data(), from.Size()); }

ConfName* findConfName(double userId, const adt::LongString& name)
{
    return confNameHash.FindKey(ConfName::Key{userId, name});
}

void addConfName(double userId, const adt::LongString& name, double nodeId)
{
    // Replaced in place rather than added again: a later listing says where
    // the name leads now, and the list does not grow with every listing.
    if (ConfName* known = findConfName(userId, name))
        known->nodeId = nodeId;
    else
        confNameHash.Insert(new ConfName(userId, name, nodeId));
}

} // namespace

void resetConfNames() { confNameHash.Clear(); }

unsigned ConfName::KeyHashCode(const Key& key)
{
    return adt::StringHashCode(key.name.c_str()) ^ adt::DoubleHashCode(key.userId);
}

unsigned ConfCacheTraits::HashCode(double nodeId) { return adt::DoubleHashCode(nodeId); }

// --- ConfFolder ---

void ConfFolder::ConfNode::clear()
{
    content.Clear();
    if (folder)
        for (const std::unique_ptr<ConfNode>& item : folder->items)
            item->clear();
}

void ConfFolder::ConfNode::getBytes(adt::MemoryBuffer& out) const
{
    if (folder)
        folder->getContent(out);
    else
        copyInto(out, content);
}

void ConfFolder::ConfNode::setBytes(const adt::MemoryBuffer& bytes)
{
    if (folder)
        folder->setContent(bytes);
    else
        copyInto(content, bytes);
}

int ConfFolder::findItem(double nodeId) const
{
    for (size_t i = items.size(); i-- > 0;)
        if (items[i]->nodeId == nodeId)
            return int(i);
    return -1;
}

void ConfFolder::getConfItem(double nodeId, adt::MemoryBuffer& out) const
{
    const int index = findItem(nodeId);
    if (index < 0)
        out.Clear();
    else
        items[size_t(index)]->getBytes(out);
}

void ConfFolder::setConfItem(double nodeId, const adt::MemoryBuffer& content)
{
    const int index = findItem(nodeId);
    if (index >= 0) {
        items[size_t(index)]->setBytes(content);
        return;
    }
    auto item = std::make_unique<ConfNode>();
    item->nodeId = nodeId;
    copyInto(item->content, content);
    items.insert(items.begin(), std::move(item));
}

void ConfFolder::clearItems()
{
    for (const std::unique_ptr<ConfNode>& item : items)
        item->clear();
}

void ConfFolder::load(adt::TaggedReader& reader)
{
    // Read whole before it replaces the items: a stream that fails leaves
    // them as they were.
    std::vector<std::pair<double, adt::MemoryBuffer>> read;
    while (reader.NextTag() != 0) {
        double nodeId = 0;
        reader.GetDouble(ItemNodeId, nodeId);
        adt::MemoryBuffer bytes;
        reader.Get(ItemBytes, bytes);
        read.emplace_back(nodeId, std::move(bytes));
    }
    clearItems();
    for (auto& [nodeId, bytes] : read) {
        const int index = findItem(nodeId);
        ConfNode* item;
        if (index >= 0) {
            item = items[size_t(index)].get();
        } else {
            items.push_back(std::make_unique<ConfNode>());
            item = items.back().get();
            item->nodeId = nodeId;
        }
        item->setBytes(bytes);
    }
}

void ConfFolder::store(adt::TaggedWriter& writer) const
{
    const size_t count = std::min(items.size(), size_t(limit));
    adt::MemoryBuffer bytes;
    for (size_t i = 0; i < count; ++i) {
        const ConfNode& item = *items[i];
        writer.PutDouble(ItemNodeId, item.nodeId);
        item.getBytes(bytes);
        writer.Put(ItemBytes, bytes);
    }
}

void ConfFolder::setContent(const adt::MemoryBuffer& content)
{
    adt::TaggedBufferReader reader(content);
    load(reader);
}

void ConfFolder::getContent(adt::MemoryBuffer& out) const
{
    out.Clear();
    adt::TaggedBufferWriter writer(out);
    store(writer);
    writer.Flush();
}

// --- ConfCache ---

void ConfCache::Topic::getBytes(adt::MemoryBuffer& out) const
{
    if (folder)
        folder->getContent(out);
    else
        copyInto(out, content);
}

ConfCache::ConfCache(double nodeId) : nodeId(nodeId) { confCachHash.Insert(this); }

ConfCache::~ConfCache()
{
    // Only its own entry: a cache that lost the race for its node id to
    // another one must not take that one out.
    ConfCache** entry = confCachHash.FindKey(nodeId);
    if (entry && *entry == this)
        confCachHash.DeleteKey(nodeId);
}

int ConfCache::findTopic(double topicNodeId, const adt::LongString& name) const
{
    for (size_t i = topics.size(); i-- > 0;)
        if (topics[i]->nodeId == topicNodeId && topics[i]->name.Equals(name))
            return int(i);
    return -1;
}

ConfCache::Topic& ConfCache::touch(int index)
{
    if (index > 0) {
        std::unique_ptr<Topic> topic = std::move(topics[size_t(index)]);
        topics.erase(topics.begin() + index);
        topics.insert(topics.begin(), std::move(topic));
    }
    return *topics.front();
}

ConfCache::Topic& ConfCache::insertFront(double topicNodeId, const adt::LongString& name)
{
    auto topic = std::make_unique<Topic>();
    topic->nodeId = topicNodeId;
    topic->name = name;
    topic->accessTime = now();
    topic->checksum = 1;
    topics.insert(topics.begin(), std::move(topic));
    return *topics.front();
}

void ConfCache::getTopic(double topicNodeId, const adt::LongString& name, adt::MemoryBuffer& out)
{
    const int index = findTopic(topicNodeId, name);
    if (index < 0) {
        out.Clear();
        return;
    }
    touch(index).getBytes(out);
}

void ConfCache::setTopic(double topicNodeId, const adt::LongString& name, const adt::MemoryBuffer& content)
{
    const int index = findTopic(topicNodeId, name);
    Topic* topic;
    if (index >= 0) {
        topic = &touch(index);
    } else if (topics.size() < size_t(capacity)) {
        Topic& fresh = insertFront(topicNodeId, name);
        copyInto(fresh.content, content);
        return;
    } else {
        // Full: the topic set longest ago makes room (the first of equal times).
        size_t oldest = 0;
        for (size_t i = 1; i < topics.size(); ++i)
            if (topics[i]->accessTime < topics[oldest]->accessTime)
                oldest = i;
        topic = &touch(int(oldest));
        topic->nodeId = topicNodeId;
        topic->name = name;
        topic->checksum = 1;
    }
    // A topic opened as a folder takes the bytes into its folder, so that
    // what was set is what the topic reads and stores afterwards.
    if (topic->folder) {
        topic->folder->setContent(content);
        topic->content.Clear();
    } else {
        copyInto(topic->content, content);
    }
    topic->accessTime = now();
}

ConfFolder* ConfCache::getConfFolder(double topicNodeId, const adt::LongString& name)
{
    const int index = findTopic(topicNodeId, name);
    Topic& topic = index >= 0 ? touch(index) : insertFront(topicNodeId, name);
    if (!topic.folder)
        topic.folder = std::make_unique<ConfFolder>();
    if (!topic.content.IsEmpty()) {
        topic.folder->setContent(topic.content);
        topic.content.Clear();
    }
    return topic.folder.get();
}

void ConfCache::load(adt::TaggedReader& reader)
{
    adt::LongString pendingName;
    double pendingNodeId = 0;
    Topic* last = nullptr;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case TopicName:
            reader.GetUtf8(pendingName);
            break;
        case TopicNodeId:
            pendingNodeId = reader.GetDouble();
            break;
        case TopicBytes: {
            // The bytes first: a topic is made or moved only for bytes that came.
            adt::MemoryBuffer bytes;
            reader.Get(bytes);
            const int index = findTopic(pendingNodeId, pendingName);
            Topic& topic = index >= 0 ? touch(index) : insertFront(pendingNodeId, pendingName);
            topic.checksum = adler32Of(bytes);
            if (topic.folder) {
                topic.folder->setContent(bytes);
                topic.content.Clear();
            } else {
                topic.content.MoveFrom(bytes);
            }
            last = &topic;
            pendingNodeId = 0;
            pendingName.Clear();
            break;
        }
        case TopicAccessTime: {
            const double time = reader.GetDouble();
            if (last)
                last->accessTime = time;
            break;
        }
        default:
            break;
        }
    }
}

bool ConfCache::write(adt::TaggedWriter& writer) const
{
    bool changed = false;
    adt::MemoryBuffer bytes;
    const size_t count = std::min(topics.size(), size_t(capacity > 0 ? capacity : 0));
    for (size_t i = 0; i < count; ++i) {
        const Topic& topic = *topics[i];
        topic.getBytes(bytes);
        if (!changed && adler32Of(bytes) != topic.checksum)
            changed = true;
        if (bytes.IsEmpty())
            continue;
        if (topic.nodeId != 0)
            writer.PutDouble(TopicNodeId, topic.nodeId);
        writer.PutAnsiUtf8(TopicName, topic.name);
        writer.Put(TopicBytes, bytes);
        writer.PutDouble(TopicAccessTime, topic.accessTime);
    }
    return changed;
}

void ConfCache::store(::ServerConnection*& connection, bool force)
{
    if (!connection)
        return;
    adt::MemoryBuffer stream;
    bool changed;
    {
        adt::TaggedBufferWriter writer(stream);
        changed = write(writer);
        writer.Flush();
    }
    if (changed || force)
        addServerConnectionNetTask(connection, new SetConfContentTask(nodeId, stream));
}

// --- Configuration ---

Configuration::Configuration(::ServerConnection*& connection) : connection(connection) {}

Configuration::~Configuration()
{
    localFolder.reset();
    cache = nullptr;
    if (CompleteWaiter* w = waiter())
        detachCompleteWaiter(w);
}

void Configuration::load(ConfigurationType type, CompleteWaiter* waiter, int tag)
{
    _descriptor = &getConfigurationTypeDescriptor(type);
    ADT_ASSERT_TEXT(_descriptor->configName != nullptr && std::strlen(_descriptor->configName) > 0,
                    "_descriptor->configName != nullptr && strlen(_descriptor->configName) > 0");
    ownerData = tag;
    attachCompleteWaiter(waiter);
    processLoad(LookupName);
}

void Configuration::processLoad(LoadState state)
{
    if (state == LookupName) {
        if (ConfName* known = findConfName(currentConnectedUserID, adt::LongString(_descriptor->configName))) {
            confNodeId = sourceNodeId = known->nodeId;
        } else {
            confNodeId = sourceNodeId = 0;
            if (connection) {
                _userId = currentConnectedUserID;
                auto* task = (new GetNodeChildrenInfoTask(this, _userId))->setGetConfNodes();
                task->taskKind = ConfNodesListed;
                addServerConnectionNetTask(connection, task);
            }
            return;
        }
    } else if (state != LookupCache) {
        return;
    }

    if (ConfCache** found = confCachHash.FindKey(confNodeId)) {
        takeCache(*found);
        return;
    }
    if (sourceNodeId != 0) {
        if (connection) {
            auto* task = new GetUserConfContent(this, sourceNodeId);
            task->taskKind = ContentLoaded;
            addServerConnectionNetTask(connection, task);
        }
        sourceNodeId = 0;
        return;
    }
    takeCache(adt::SharedPtr<ConfCache>(new ConfCache(confNodeId)));
}

void Configuration::takeCache(adt::SharedPtr<ConfCache> found)
{
    cache = std::move(found);
    // The waiter may destroy this configuration: nothing is touched after it.
    notifyWaiterForComplete();
}

void Configuration::readConfNodes(RequestCallbackTask* task)
{
    const double userId = _userId = task->query.nodeId;
    const adt::LongString configName(_descriptor->configName);
    confNodeId = sourceNodeId = 0;
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    double childId = 0;
    adt::LongString name;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            childId = reader.GetDouble();
        } else if (tag == 4) {
            reader.GetUtf8(name);
            addConfName(userId, name, childId);
            if (name.Equals(configName))
                confNodeId = sourceNodeId = childId;
        }
    }
}

void Configuration::readCreatedNode(RequestCallbackTask* task)
{
    const double userId = _userId;
    sourceNodeId = 0;
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    confNodeId = reader.GetDouble();
    addConfName(userId, adt::LongString(_descriptor->configName), confNodeId);
    if (_descriptor->oldConfigName)
        if (ConfName* old = findConfName(userId, adt::LongString(_descriptor->oldConfigName)))
            sourceNodeId = old->nodeId;
}

void Configuration::readContent(RequestCallbackTask* task)
{
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    // Another configuration of the node may have loaded it meanwhile: its
    // topics may have changed since, so they are kept rather than replaced
    // by a second cache that would store over them.
    if (ConfCache** live = confCachHash.FindKey(confNodeId)) {
        cache = *live;
        return;
    }
    adt::SharedPtr<ConfCache> fresh(new ConfCache(confNodeId));
    fresh->load(reader);
    cache = std::move(fresh);
}

void Configuration::requestComplete(RequestCallbackTask* task)
{
    const int32_t kind = task->taskKind;
    switch (kind) {
    case ConfNodesListed:
        readConfNodes(task);
        break;
    case ConfNodeCreated:
        readCreatedNode(task);
        break;
    case ContentLoaded:
        readContent(task);
        break;
    default:
        break;
    }
    RequestCallback::requestComplete(task);

    switch (kind) {
    case ConfNodesListed:
        if (confNodeId != 0) {
            processLoad(LookupCache);
        } else if (connection) {
            auto* add = new AddUserConf(this, _userId, _descriptor->configName);
            add->taskKind = ConfNodeCreated;
            addServerConnectionNetTask(connection, add);
        }
        break;
    case ConfNodeCreated:
        processLoad(LookupCache);
        break;
    case ContentLoaded:
        notifyWaiterForComplete();
        break;
    default:
        break;
    }
}

void Configuration::requestError(RequestCallbackTask* task)
{
    errorText = task->failureText;
    errorDetail = task->failureDetail;
    RequestCallback::requestError(task);
    notifyWaiterForError();
}

bool Configuration::isEmpty() const { return !cache || cache->isEmpty(); }

void Configuration::getTopic(double nodeId, const adt::LongString& name, adt::MemoryBuffer& out)
{
    if (cache)
        cache->getTopic(nodeId, name, out);
    else
        out.Clear();
}

void Configuration::setTopic(double nodeId, const adt::LongString& name, const adt::MemoryBuffer& content)
{
    if (cache)
        cache->setTopic(nodeId, name, content);
}

ConfFolder* Configuration::getConfFolder(double nodeId, const adt::LongString& name)
{
    if (cache)
        return cache->getConfFolder(nodeId, name);
    if (!localFolder)
        localFolder = std::make_unique<ConfFolder>();
    return localFolder.get();
}

void Configuration::store()
{
    if (cache && connection)
        cache->store(connection, false);
}

} // namespace core
