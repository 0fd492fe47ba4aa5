// The two in-memory forms of a metadata node's record: the full record that
// the node information caches hand out by copy, and the short record the
// draw information cache keeps for drawing node references.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_date.h"
#include "adt/adt_string.h"

namespace adt {
class StringBuffer;
}

namespace core {

// One access entry of a node, kept exactly as the server sent it: the client
// never reads inside it, it only hands the entries back.
struct AclEntry {
    uint8_t raw[16];
};
static_assert(sizeof(AclEntry) == 16, "access entries travel as 16-byte records");

// A plain value type: copies share the texts and duplicate the arrays.
class NodeInfo {
public:
    NodeInfo() = default;

    void clear();
    void assign(const NodeInfo& other) { *this = other; }

    // "[id] name", the id in the string builder's number format.
    adt::StringBuffer& toString(adt::StringBuffer& out) const;
    adt::LongString toString() const;

    double id = 0;
    int32_t type = 0;
    adt::LongString name;
    double parentId = 0;
    // Below 1: the node type's default image is drawn.
    int32_t imageId = 0;
    // Font colour (0x00BBGGRR) in the low 24 bits, font style in the high 8.
    uint32_t textStyle = 0;
    adt::DateTime cTime;
    adt::DateTime mTime;
    adt::DateTime mAttrTime;
    adt::DateTime aTime;
    double modificationUserId = 0;
    adt::LongString description;
    adt::LongString identifier;
    bool isSymLink = false;
    double symLinkTarget = 0;
    // Only in replies to requests that asked for the path.
    adt::LongString path;
    // The ancestors, outermost first, the node itself excluded; only in
    // replies to requests that asked for them.
    adt::Array<double> pathIds;
    int32_t size = 0;
    int32_t actionId = 0;
    uint32_t accessMask = 0;
    adt::Array<AclEntry> aclEntrys;
    int32_t value27 = 0;
    bool flag56 = false;
    int32_t value57 = 0;
    bool isLocked = false;
    bool flag52 = false;
};

class NodeDrawInfo {
public:
    double id = 0;
    int32_t type = 0;
    // -1 until a reply gives one.
    int32_t imageId = -1;
    adt::LongString name;
    adt::LongString userFullName;
};

} // namespace core
