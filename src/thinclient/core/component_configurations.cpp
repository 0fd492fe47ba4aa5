#include "thinclient/core/component_configurations.h"

#include <cstring>
#include <memory>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request_task_catalogue.h"

bool fl_mobile = false;

namespace core {

namespace {

constexpr ConfigurationType FormType = ConfigurationType(51);
constexpr ConfigurationType MobileFormType = ConfigurationType(101);

enum ComponentItem : uint8_t {
    ComponentId = 1,
    ComponentContent = 2,
    NodeComponentId = 6,
    ComponentNodeId = 7,
};

enum FrameItem : uint8_t {
    FrameNodeId = 3,
    FrameContent = 4,
    FrameStamp = 5,
};

adt::SharedPtr<ConfigurationManager>& formManagerSlot(ConfigurationType type)
{
    static adt::SharedPtr<ConfigurationManager> desktop;
    static adt::SharedPtr<ConfigurationManager> mobile;
    return type == MobileFormType ? mobile : desktop;
}

bool sameBytes(const adt::MemoryBuffer& a, const adt::MemoryBuffer& b)
{
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

NodeConfItem& entryOf(adt::HashList<NodeConfItem>& items, double nodeId)
{
    if (NodeConfItem* found = items.FindKey(nodeId))
        return *found;
    auto* fresh = new NodeConfItem(nodeId);
    items.Insert(fresh);
    return *fresh;
}

} // namespace

unsigned ComponentConfItemKey::hash() const
{
    const uint32_t rotated = (uint32_t(id) << 3) | uint32_t(id >> 29);
    return adt::DoubleHashCode(nodeId) ^ rotated;
}

unsigned NodeConfItem::KeyHashCode(double key) { return adt::DoubleHashCode(key); }

void NodeConfItem::setContent(const adt::MemoryBuffer& from)
{
    content.Assign(from.Data(), from.Size());
    stamp = adt::CurrentDateTime();
}

// --- ConfigurationManager ---

bool ConfigurationManager::getNodeConfiguration(double nodeId, adt::MemoryBuffer& out)
{
    NodeConfItem* entry = items.FindKey(nodeId);
    if (!entry)
        return false;
    out.Assign(entry->content.Data(), entry->content.Size());
    return true;
}

void ConfigurationManager::updateConfigurationCache(double nodeId, adt::MemoryBuffer&& content)
{
    entryOf(items, nodeId).content.MoveFrom(content);
}

void ConfigurationManager::storeNodeConfiguration(double nodeId, adt::MemoryBuffer&& content)
{
    NodeConfItem& entry = entryOf(items, nodeId);
    if (sameBytes(entry.content, content))
        return;
    entry.content.Assign(content.Data(), content.Size());
    addServerConnectionNetTask(nullptr, new SetConfigurationTask(nodeId, ConfigurationType(type), std::move(content)));
}

adt::SharedPtr<ConfigurationManager> formConfigurationManager(ConfigurationType type)
{
    ADT_ASSERT(type == FormType || type == MobileFormType);
    adt::SharedPtr<ConfigurationManager>& slot = formManagerSlot(type);
    if (!slot)
        slot = new ConfigurationManager(type);
    return slot;
}

void resetFormConfigurationManagers()
{
    formManagerSlot(FormType) = nullptr;
    formManagerSlot(MobileFormType) = nullptr;
}

// --- ComponentConfigurations ---

ComponentConfigurations::ComponentConfigurations()
    : manager(formConfigurationManager(fl_mobile ? MobileFormType : FormType)), type(fl_mobile ? MobileFormType : FormType)
{
}

ComponentConfigurations::ComponentConfigurations(ConfigurationType type) : type(type) {}

ComponentConfigurations::ComponentConfigurations(adt::SharedPtr<ConfigurationManager> manager, ConfigurationType type)
    : manager(std::move(manager)), type(type)
{
    // A manager sends under its own type: a set of another type would be
    // stored over that type's settings.
    ADT_ASSERT_TEXT(!this->manager || this->manager->type == type, "manager->type == type");
}

ComponentConfigurations::~ComponentConfigurations() = default;

void ComponentConfigurations::initLoading(double forNode)
{
    _needLoad = false;
    nodeId = forNode;
    adt::MemoryBuffer cached;
    if (manager && manager->getNodeConfiguration(nodeId, cached)) {
        loaded = true;
        adt::TaggedBufferReader reader(cached);
        load(reader);
        return;
    }
    if (agentSupportsConfigurationV2) {
        addServerConnectionNetTask(nullptr, new GetConfigurationTask(this, nodeId, ConfigurationType(type)));
        return;
    }
    loaded = true;
}

void ComponentConfigurations::initLoading(double forNode, const adt::MemoryBuffer& content)
{
    _needLoad = false;
    loaded = true;
    nodeId = forNode;
    adt::TaggedBufferReader reader(content);
    load(reader);
}

void ComponentConfigurations::load(adt::TaggedReader& reader)
{
    // The stream is read whole before any item joins the set, so that one
    // which fails leaves the set as it was; until then the items are owned
    // here.
    std::vector<std::unique_ptr<ComponentConfItem>> read;
    bool pending = false;
    int32_t pendingId = 0;
    double pendingNode = 0;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case ComponentId:
            pendingId = reader.GetInt32();
            pendingNode = 0;
            pending = true;
            break;
        case NodeComponentId:
            pendingId = reader.GetInt32();
            reader.GetDouble(ComponentNodeId, pendingNode);
            pending = true;
            break;
        case ComponentContent:
            if (pending) {
                auto item = std::make_unique<ComponentConfItem>(pendingId, pendingNode);
                reader.Get(item->content);
                read.push_back(std::move(item));
                pending = false;
            }
            break;
        default:
            break;
        }
    }
    for (std::unique_ptr<ComponentConfItem>& item : read) {
        items.Insert(item.get());
        item.release();
    }
}

void ComponentConfigurations::store(adt::TaggedWriter& writer)
{
    items.forEach([&writer](ComponentConfItem* item) {
        if (item->nodeId != 0) {
            writer.PutInt32(NodeComponentId, item->id);
            writer.PutDouble(ComponentNodeId, item->nodeId);
        } else {
            writer.PutInt32(ComponentId, item->id);
        }
        writer.Put(ComponentContent, item->content);
    });
}

void ComponentConfigurations::storeNodeConfiguration()
{
    adt::MemoryBuffer content;
    {
        adt::TaggedBufferWriter writer(content);
        store(writer);
        writer.Flush();
    }
    if (manager)
        manager->storeNodeConfiguration(nodeId, std::move(content));
    else if (hasServerConnection())
        addServerConnectionNetTask(nullptr, new SetConfigurationTask(nodeId, ConfigurationType(type), std::move(content)));
}

void ComponentConfigurations::requestComplete(RequestCallbackTask* task)
{
    loaded = true;
    adt::MemoryBuffer reply;
    reply.Assign(task->resultContent.Data(), task->resultContent.Size());
    RequestCallback::requestComplete(task);
    adt::TaggedBufferReader reader(reply);
    load(reader);
    if (manager)
        manager->updateConfigurationCache(nodeId, std::move(reply));
}

void ComponentConfigurations::requestError(RequestCallbackTask* task)
{
    loaded = true;
    adt::WriteLog(adt::LogError, task->failureText.c_str());
    if (task->failureDetail.Length() > 0)
        adt::WriteLog(adt::LogError, task->failureDetail.c_str());
    RequestCallback::requestError(task);
}

// --- FrameConfigurations ---

void FrameConfigurations::load(adt::TaggedReader& reader)
{
    // Read whole before it replaces the entries: a stream that fails leaves
    // them as they were.
    std::vector<std::unique_ptr<NodeConfItem>> read;
    std::unique_ptr<NodeConfItem> pending;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case FrameNodeId:
            pending = std::make_unique<NodeConfItem>(reader.GetDouble());
            break;
        case FrameStamp:
            if (pending)
                pending->stamp = reader.GetDouble();
            break;
        case FrameContent:
            if (pending) {
                reader.Get(pending->content);
                read.push_back(std::move(pending));
            }
            break;
        default:
            break;
        }
    }
    items.Clear();
    for (std::unique_ptr<NodeConfItem>& item : read) {
        items.Insert(item.get());
        item.release();
    }
}

void FrameConfigurations::store(adt::TaggedWriter& writer)
{
    items.forEach([&writer](NodeConfItem* entry) {
        writer.PutDouble(FrameNodeId, entry->nodeId);
        writer.PutDouble(FrameStamp, entry->stamp);
        writer.Put(FrameContent, entry->content);
    });
}

} // namespace core
