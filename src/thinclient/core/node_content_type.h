// The kinds of node content that the client asks the server for and keeps in
// its content caches, and the two forms a node's content is stored in.
#pragma once

#include <cstdint>

namespace core {

enum NodeContentType : int32_t {
    PlainNodeContent = 0,
    // Prepared by the server for running the node.
    TranslatedNodeContent = 1,
    ConfigurationNodeContent = 2,
    RuntimeNodeContent = 3,
    DslNodeContent = 4,
};

// The cache file extension of each content type in value order, then a null
// end; a type outside the table takes ".nod".
extern const char* const nodeContentTypeFileExt[6];

enum NodeContentKind : int32_t {
    TaggedNodeContentKind = 0,
    // The node's text representation.
    DslNodeContentKind = 1,
};

} // namespace core
