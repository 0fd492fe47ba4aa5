#include "thinclient/core/mtd_node.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_array.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/mtd_node_types.h"
#include "thinclient/core/mtd_node_user_tasks.h"

namespace core {

namespace {

constexpr int32_t UserNodeType = 3;

bool readFlag(adt::TaggedReader& reader)
{
    return reader.GetUint8() != 0;
}

} // namespace

MetadataNode::MetadataNode(::ServerConnection*& connection) : connection(connection) {}

MetadataNode::~MetadataNode()
{
    Clear();
}

const char* MetadataNode::caption() const
{
    if (captionCache.Length() == 0) {
        if (userFullName.Length() != 0) {
            adt::StringBuffer text;
            text.Append(name.c_str()).Append(" (").Append(userFullName.c_str()).Append(")");
            captionCache = adt::LongString(text);
        } else {
            captionCache = name;
        }
    }
    return captionCache.c_str();
}

bool MetadataNode::hasChildren() const
{
    if (type == UserNodeType && userUiSettings.userInterface != 1)
        return false;
    return !(state & childrenKnown) || children.count() != 0;
}

bool MetadataNode::isAncestor(double ancestorId) const
{
    for (const MetadataNode* node = parent; node; node = node->parent)
        if (node->id == ancestorId)
            return true;
    return false;
}

bool MetadataNode::sendChildrenRequest(uint32_t moreBits)
{
    if (!connection)
        return false;
    state |= childrenLoading | loading | moreBits;
    auto* task = new GetNodeChildrenInfoTask(this, id, nodeTypes);
    task->taskKind = ChildrenRequestKind;
    addServerConnectionNetTask(connection, task);
    return true;
}

// The loading marks are set only with a request behind them: set without
// one (no connection, or children already known), they would block the node
// for good.
void MetadataNode::mustBeLoaded()
{
    if (!(state & (childrenKnown | childrenLoading)))
        sendChildrenRequest();
}

void MetadataNode::reload()
{
    if ((state & loading) || !connection)
        return;
    state |= loading;
    auto* task = new GetNodeInfoTask(this, id, InfoRequestOptions);
    task->taskKind = InfoRequestKind;
    addServerConnectionNetTask(connection, task);
}

void MetadataNode::reloadChildren()
{
    if ((state & childrenLoading) || !connection)
        return;
    state &= ~childrenKnown;
    sendChildrenRequest();
}

void MetadataNode::setExpanded(bool expand)
{
    if (!expand && !parent)
        return;
    // A link back into its own path would open without end.
    if (isSymLink && isAncestor(id))
        return;
    if (expand == isShownExpanded() && (state & childrenKnown))
        return;
    const bool outstanding = (state & (loading | childrenLoading)) != 0;
    if (!expand) {
        state &= ~(expanded | expandPending);
        if (!outstanding)
            chandged();
        return;
    }
    if ((state & (childrenKnown | childrenLoading)) && outstanding) {
        state |= expandPending;
        return;
    }
    if (state & childrenKnown) {
        if (children.count() != 0)
            state = (state | expanded) & ~expandPending;
        else
            state &= ~(expanded | expandPending);
        chandged();
        return;
    }
    sendChildrenRequest(expandPending);
}

void MetadataNode::Clear()
{
    // Emptied first, so that no child destructor finds its siblings half gone.
    adt::Array<MetadataNode*, true> old(std::move(children));
    children.clear();
    for (MetadataNode* child : old)
        delete child;
}

void MetadataNode::chandged()
{
    int touched = 0;
    for (MetadataNode* node = this; node && touched < ChangePropagationLimit; node = node->parent, ++touched)
        ++node->changeCount;
}

void MetadataNode::toPlain(adt::Array<MetadataNode*, true>& list, int parentLevel)
{
    level = parentLevel + 1;
    list.pushBack(this);
    if (!isShownExpanded())
        return;
    for (MetadataNode* child : children)
        child->toPlain(list, level);
}

void MetadataNode::update(adt::TaggedReader& reader)
{
    imageId = id == 0 ? 1 : -1;
    isSymLink = false;
    aclEntrys.clear();
    isLocked = false;
    value29 = -1.0;
    bool childrenFlag = false;
    for (;;) {
        const adt::Tag tag = reader.NextTag();
        if (tag == 0)
            break;
        if (tag == 1) {
            reader.TagBack();
            break;
        }
        switch (tag) {
        case 2:
            type = reader.GetInt32();
            if (imageId == -1) {
                if (const NodeTypeDescriptor* row = NodeTypeList::find(type))
                    imageId = row->imageId;
            }
            break;
        case 4: reader.GetUtf8(name); break;
        case 5:
        case 17: {
            adt::GetTaggedArray(reader, aclEntrys, "reader.CurrentTagSize() % sizeof(AclEntry) == 0");
            if (tag == 17)
                savedAclEntrys = aclEntrys;
            break;
        }
        case 6: size = reader.GetInt32(); break;
        case 7:
            symLinkTarget = reader.GetDouble();
            isSymLink = true;
            break;
        case 8: textStyle = reader.GetUint32(); break;
        case 9: imageId = reader.GetInt32(); break;
        case 10: childrenFlag = true; break;
        case 12: reader.GetUtf8(description); break;
        case 13: reader.GetUtf8(identifier); break;
        case 16: actionId = reader.GetInt32(); break;
        case 18: accessMask = reader.GetUint32(); break;
        case 19: flag19 = readFlag(reader); break;
        case 20: flag20 = readFlag(reader); break;
        case 28: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            for (adt::Tag sub = nested.NextTag(); sub != 0; sub = nested.NextTag()) {
                if (sub == 2) {
                    value28 = nested.GetInt32();
                    break;
                }
            }
            break;
        }
        case 29: value29 = reader.GetDouble(); break;
        case 42: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            for (adt::Tag sub = nested.NextTag(); sub != 0; sub = nested.NextTag()) {
                if (sub == 1) {
                    nested.GetUtf8(userFullName);
                    break;
                }
            }
            break;
        }
        case 46: cTime = reader.GetDouble(); break;
        case 47: mTime = reader.GetDouble(); break;
        case 48: mAttrTime = reader.GetDouble(); break;
        case 49: aTime = reader.GetDouble(); break;
        case 52: {
            const bool value = readFlag(reader);
            flag52 = value;
            isLocked = isLocked || value;
            break;
        }
        case 53: reader.GetRaw(value53, sizeof value53); break;
        case 54: modificationUserId = reader.GetDouble(); break;
        case 56: flag56 = readFlag(reader); break;
        case 57: value57 = reader.GetInt32(); break;
        case 64: {
            adt::GetTaggedArray(reader, childrenAclEntrys,
                                "childrenAclEntrys.count()*sizeof(AclEntry) == reader.CurrentTagSize()");
            break;
        }
        case 65: flag65 = readFlag(reader); break;
        case 66: isLocked = true; break;
        default: break;
        }
    }
    // A node with item 10 must load its children again; one without has none.
    if (childrenFlag)
        state &= ~childrenKnown;
    else
        state |= childrenKnown;
    // An expanded node whose children must be loaded asks for them again.
    setExpanded(isShownExpanded());
    state &= ~expandPending;
    chandged();
}

void MetadataNode::updateNode(adt::TaggedReader& reader)
{
    for (;;) {
        const adt::Tag tag = reader.NextTag();
        if (tag == 0)
            return;
        if (tag == 1)
            break;
    }
    update(reader);
}

void MetadataNode::updateChildren(adt::TaggedReader& reader)
{
    for (MetadataNode* child : children)
        child->state |= removalMark;
    // Children at `position` and after are the ones not yet listed by this
    // reply. An unchanged list finds each child right there; otherwise the
    // child is looked up by id, so that a large folder costs no search of its
    // whole list per record.
    std::unordered_map<double, MetadataNode*> byId;
    bool indexed = false;
    size_t position = 0;
    MetadataNode* listedLast = nullptr;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        // Records open with item 1; anything before the first one has no
        // child to go to.
        if (tag != 1)
            continue;
        const double childId = reader.GetDouble();
        MetadataNode* child = nullptr;
        if (position < children.count() && children[position]->id == childId) {
            child = children[position];
        } else {
            if (!indexed) {
                byId.reserve(children.count());
                for (MetadataNode* existing : children)
                    byId.emplace(existing->id, existing);
                indexed = true;
            }
            auto found = byId.find(childId);
            if (found != byId.end())
                child = found->second;
        }
        if (child && !(child->state & removalMark)) {
            // Listed twice in one reply: it keeps its first place.
        } else if (child) {
            child->state &= ~removalMark;
            // Not yet listed, so it stands at `position` or after.
            size_t at = position;
            while (at < children.count() && children[at] != child)
                ++at;
            ADT_ASSERT(at < children.count());
            if (at != position) {
                children.deleteAt(at);
                children.insert(position, child);
            }
            ++position;
        } else {
            auto created = std::make_unique<MetadataNode>(connection);
            created->parent = this;
            created->id = childId;
            created->cycleImageId = cycleImageId;
            created->nodeTypes = nodeTypes;
            children.insert(position, created.get());
            child = created.release();
            if (indexed)
                byId.emplace(childId, child);
            ++position;
        }
        child->captionCache = adt::LongString();
        listedLast = child;
        child->update(reader);
    }
    for (MetadataNode* child : children) {
        if (child == listedLast)
            child->state |= lastChild;
        else
            child->state &= ~lastChild;
    }
    bool removed = false;
    for (size_t i = children.count(); i-- > 0;) {
        MetadataNode* child = children[i];
        if (child->state & removalMark) {
            children.deleteAt(i);
            delete child;
            removed = true;
            continue;
        }
        // Open subtrees are refreshed level by level.
        if ((state & expanded) && child->isShownExpanded() && !(child->state & childrenLoading)) {
            child->state &= ~childrenKnown;
            child->sendChildrenRequest();
        }
    }
    if (state & expandPending) {
        state &= ~expandPending;
        if (children.count() != 0)
            state |= expanded;
    }
    state = (state & ~childrenLoading) | childrenKnown;
    chandged();
    if (removed)
        rootSeesRemoval();
}

void MetadataNode::rootSeesRemoval()
{
    // A viewer rebuilds its rows, which point at nodes, when the root's
    // counter moves; chandged stops short of the root of a deep tree, but a
    // deleted node must never stay a row.
    MetadataNode* root = this;
    int above = 0;
    while (root->parent) {
        root = root->parent;
        ++above;
    }
    if (above >= ChangePropagationLimit)
        ++root->changeCount;
}

void MetadataNode::readReply(RequestCallbackTask* task)
{
    if (task->taskKind != InfoRequestKind && task->taskKind != ChildrenRequestKind)
        return;
    {
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        if (task->taskKind == InfoRequestKind)
            updateNode(reader);
        else
            updateChildren(reader);
    }
    // The global cache sees the same records.
    adt::TaggedBufferReader again;
    task->getResultReader(again);
    globalNodeInfoCache.updateNodeInfo(again);
}

void MetadataNode::requestComplete(RequestCallbackTask* task)
{
    try {
        readReply(task);
    } catch (...) {
        // A reply that cannot be read ends like a failed request: the node
        // may ask again. The exception goes on to be reported.
        RequestCallback::requestComplete(task);
        chandged();
        throw;
    }
    RequestCallback::requestComplete(task);
}

// Not waiting any more for the children, the node stays collapsed.
void MetadataNode::requestError(RequestCallbackTask* task)
{
    if (task->taskKind == ChildrenRequestKind)
        state &= ~expandPending;
    RequestCallback::requestError(task);
    chandged();
}

// Every way a task leaves the node (answered, failed, cancelled, deleted)
// comes here: once none is left, nothing is loading, so a failed subtree can
// be asked for again, after a reconnect too.
void MetadataNode::detachRequest(RequestCallbackTask* task)
{
    RequestCallback::detachRequest(task);
    if (_requestTasks.count() == 0)
        state &= ~(childrenLoading | loading);
}

} // namespace core
