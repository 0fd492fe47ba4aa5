// Per-user settings of the parts of forms, designers, the main window and
// data models: one set of items per configuration type and node, loaded and
// stored with the get- and set-configuration requests; a process-wide cache
// of the sets of one type that drops stores changing nothing; and the
// stamped contents a frame control keeps for the forms it embeds.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_hash_list.h"
#include "adt/adt_rc.h"
#include "thinclient/core/configuration_types.h"
#include "thinclient/core/request_task.h"

namespace adt {
class TaggedReader;
class TaggedWriter;
} // namespace adt

// Set by the toolkit at start-up when the client runs with the mobile
// layout; defined here because the form settings below the toolkit read it.
extern bool fl_mobile;

namespace core {

struct ComponentConfItemKey {
    int32_t id;
    double nodeId;

    unsigned hash() const;
};

// The setting of one component, keyed by its id within its owner and, when
// the owner keeps items for several nodes, the node.
class ComponentConfItem : public adt::HashListItem {
public:
    using KeyType = ComponentConfItemKey;

    ComponentConfItem(int32_t id, double nodeId) : id(id), nodeId(nodeId) {}

    static unsigned KeyHashCode(const KeyType& key) { return key.hash(); }
    unsigned HashCode() const override { return ComponentConfItemKey{id, nodeId}.hash(); }
    bool KeyEquals(const KeyType& key) const { return key.id == id && key.nodeId == nodeId; }

    adt::MemoryBuffer content;
    int32_t id;
    double nodeId;
};

// A stamped content of one node.
class NodeConfItem : public adt::HashListItem {
public:
    using KeyType = double;

    explicit NodeConfItem(double nodeId) : nodeId(nodeId) {}

    static unsigned KeyHashCode(double key);
    unsigned HashCode() const override { return KeyHashCode(nodeId); }
    bool KeyEquals(double key) const { return key == nodeId; }

    // Copies the content and stamps it with the current date-time.
    void setContent(const adt::MemoryBuffer& content);

    double nodeId;
    double stamp = 0;
    adt::MemoryBuffer content;
};

// The contents of the sets of one type by node id, as loaded or last stored
// in this process; never pruned.
class ConfigurationManager : public adt::RcObject {
public:
    explicit ConfigurationManager(ConfigurationType type) : type(type) {}

    // False, leaving out alone, when the node has no cached content.
    bool getNodeConfiguration(double nodeId, adt::MemoryBuffer& out);
    void updateConfigurationCache(double nodeId, adt::MemoryBuffer&& content);
    // Caches the content and sends it under the manager's type, unless it
    // equals the cached one byte for byte.
    void storeNodeConfiguration(double nodeId, adt::MemoryBuffer&& content);

    int32_t type;
    adt::HashList<NodeConfItem> items;
};

// The cache of the form sets: type 51, and 101 for the mobile layout, whose
// sets are kept and stored apart from the desktop ones.
adt::SharedPtr<ConfigurationManager> formConfigurationManager(ConfigurationType type);
// For tests: forgets what both form managers cached.
void resetFormConfigurationManagers();

class ComponentConfigurations : public RequestCallback {
public:
    // A form's set: type 51, or 101 on the mobile layout, with that type's
    // form configuration manager.
    ComponentConfigurations();
    explicit ComponentConfigurations(ConfigurationType type);
    // The manager caches one type: it must be the set's.
    ComponentConfigurations(adt::SharedPtr<ConfigurationManager> manager, ConfigurationType type);
    ~ComponentConfigurations() override;

    // From the manager's cache, from the server, or (an old server) nothing.
    void initLoading(double nodeId);
    void initLoading(double nodeId, const adt::MemoryBuffer& content);
    // Adds the stream's items to those already there; a malformed stream
    // throws the reader's format error.
    void load(adt::TaggedReader& reader);
    void store(adt::TaggedWriter& writer);
    void storeNodeConfiguration();

    bool needLoad() const { return _needLoad; }
    bool isLoaded() const { return loaded; }

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    adt::HashList<ComponentConfItem> items;
    adt::SharedPtr<ConfigurationManager> manager;
    int32_t type;

private:
    bool _needLoad = true;

public:
    bool loaded = false;
    double nodeId = 0;
};

// The contents a frame control keeps for the forms it embeds, by node id.
class FrameConfigurations {
public:
    // Replaces the entries with the stream's.
    void load(adt::TaggedReader& reader);
    void store(adt::TaggedWriter& writer);

    adt::HashList<NodeConfItem> items;
};

} // namespace core
