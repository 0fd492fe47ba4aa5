// The built-in table of metadata node types: code, display order, script
// constant name, file extension, names and default image of each type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"

namespace adt {
class StringView;
}

namespace core {

struct NodeTypeDescriptor {
    // The code carried by item 2 of node records.
    int32_t id;
    // Lists of node types are sorted by it.
    int32_t order;
    // The name scripts see the code under; null for the internal rows.
    const char* constName;
    // Without the dot.
    const char* fileExt;
    const char* name;
    const char* caption;
    // For use inside messages.
    const char* captionGenitive;
    int32_t imageId;
};

class NodeTypeList {
public:
    // The whole table, in its own order; count := the number of rows.
    static const NodeTypeDescriptor* node_types(size_t& count);
    // The first row with the code, or null.
    static const NodeTypeDescriptor* find(int code);
    // Exact, case-sensitive match of the whole extension.
    static const NodeTypeDescriptor* findByFileExt(const char* ext);
    static const NodeTypeDescriptor* findByFileExt(const adt::StringView& ext);
    // Appends, in table order, every row scripts and users may name: those
    // with a constant name, except the deleted-node type. The array is not
    // emptied first.
    static void getAvailableNodeTypes(adt::Array<const NodeTypeDescriptor*, true>& out);
};

// The type of nodes moved to the trash.
inline constexpr int32_t NodeTypeDeletedNode = 5;

} // namespace core
