// One node of the client's copy of the server's metadata tree, grown lazily
// from a root the viewer owns (the navigator, the metadata tree control of
// forms). Each node sends its own information and children requests and is
// their receiver, so replies land on the node that asked. The viewer reads
// the fields directly and repaints when the root's changeCount moves.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_date.h"
#include "adt/adt_string.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/request_task.h"

namespace adt {
class TaggedReader;
}

// The server connection is a later library's class.
class ServerConnection;

namespace core {

class MetadataNode : public RequestCallback {
public:
    // Bits of `state`.
    enum : uint32_t {
        // Received, or the node information said there are none.
        childrenKnown = 0x1,
        childrenLoading = 0x2,
        // An information or children request of this node is outstanding.
        loading = 0x4,
        expanded = 0x8,
        // Expand as soon as the children arrive.
        expandPending = 0x10,
        // Only inside updateChildren: not (yet) found in the new list.
        removalMark = 0x40000000,
        // The last child of its parent; the viewer draws the connector lines from it.
        lastChild = 0x80000000,
    };

    // Request kinds (taskKind) of the two requests a node sends.
    static constexpr int32_t InfoRequestKind = 1;
    static constexpr int32_t ChildrenRequestKind = 2;
    // Node information options of the information request.
    static constexpr unsigned InfoRequestOptions = 0x48;
    // chandged touches this node and at most this many nodes in all.
    static constexpr int ChangePropagationLimit = 127;

    // The pointer is read at every send: while it is null nothing is sent.
    explicit MetadataNode(::ServerConnection*& connection);
    ~MetadataNode() override;

    // The name, followed by the user's full name in parentheses when there is one.
    const char* caption() const;
    bool hasChildren() const;
    // Some ancestor (not the node itself) has this id.
    bool isAncestor(double id) const;
    // Expanded or about to be, or the root, which is always open.
    bool isShownExpanded() const { return (state & (expanded | expandPending)) != 0 || parent == nullptr; }

    void mustBeLoaded();
    void reload();
    void reloadChildren();
    void setExpanded(bool expand);
    // Destroys the children and their subtrees; the state bits stay.
    void Clear();
    // Spelled as the viewers call it.
    void chandged();
    // Appends the node and its visible descendants, depth first; the viewer
    // starts at the root with -1, so the root's level is 0.
    void toPlain(adt::Array<MetadataNode*, true>& list, int level);

    // Reads one node record's items, the reader standing after its item 1,
    // up to the next item 1 (left for the caller) or the end.
    void update(adt::TaggedReader& reader);
    void updateNode(adt::TaggedReader& reader);
    void updateChildren(adt::TaggedReader& reader);

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;
    void detachRequest(RequestCallbackTask* task) override;

    // Owned, in the order of the server's last children reply.
    adt::Array<MetadataNode*, true> children;
    double id = 0;
    int32_t imageId = 0;
    // The viewer's mark for a link node that repeats an ancestor; inherited.
    int32_t cycleImageId = 0;
    adt::LongString name;
    adt::LongString userFullName;
    int32_t type = 0;
    // The viewer's caches; the node never touches them.
    int32_t captionFontIndex = -1;
    uint32_t colorCache = 0;
    // Font colour (0x00BBGGRR) in the low 24 bits, font style in the high 8.
    uint32_t textStyle = 0;
    adt::DateTime cTime;
    adt::DateTime mTime;
    adt::DateTime mAttrTime;
    adt::DateTime aTime;
    adt::LongString description;
    adt::LongString identifier;
    int32_t size = 0;
    bool isSymLink = false;
    double symLinkTarget = 0;
    bool flag19 = false;
    bool flag52 = false;
    uint8_t value53[8] = {};
    double modificationUserId = 0;
    bool isLocked = false;
    adt::Array<AclEntry> aclEntrys;
    // A copy of the entries that last arrived as item 17.
    adt::Array<AclEntry> savedAclEntrys;
    bool flag20 = false;
    uint32_t accessMask = 0;
    int32_t value57 = 0;
    bool flag56 = false;
    double value29 = 0;
    int32_t value28 = 0;
    adt::Array<AclEntry> childrenAclEntrys;
    bool flag65 = true;
    // The node type filter of every children request; inherited.
    adt::Array<int, true> nodeTypes;
    uint32_t state = 0;
    int32_t changeCount = 0;
    // The viewer's path search keeps here in which search it last reloaded
    // the children; never read by the node.
    int32_t gotoStamp = 0;
    MetadataNode* parent = nullptr;
    int32_t actionId = 0;
    // Empty until caption() builds it; emptied when the parent lists the node again.
    mutable adt::LongString captionCache;
    int32_t level = 0;
    ::ServerConnection*& connection;

private:
    // After children were deleted: the root's counter moves whatever the depth.
    void rootSeesRemoval();
    // False, with no bit set, while there is no connection. The bits are set
    // before the task is queued: a queue that fails it at once clears them.
    bool sendChildrenRequest(uint32_t moreBits = 0);
    void readReply(RequestCallbackTask* task);
};

} // namespace core
