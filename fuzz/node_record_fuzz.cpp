// Arbitrary bytes as the node records of an information reply (request 1)
// and a children reply (request 5), read by the node caches and by a node of
// the metadata tree. The first byte picks the reader. The records come from
// the server: a reader may refuse them with adt::Exception, never crash, and
// no list it fills may hold more entries than the bytes could carry.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_tasks.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

void checkBound(size_t bytes, size_t size)
{
    if (bytes > size)
        std::abort();
}

size_t treeEntryBytes(const core::MetadataNode& node)
{
    size_t bytes = node.aclEntrys.count() * sizeof(core::AclEntry) +
                   node.childrenAclEntrys.count() * sizeof(core::AclEntry);
    for (const core::MetadataNode* child : node.children)
        bytes += treeEntryBytes(*child);
    return bytes;
}

} // namespace

// A text item that claims more than a string can hold is refused with
// std::bad_alloc before anything is allocated; a real allocation that large
// would stop the fuzzer at its malloc limit first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    if (size < 1)
        return 0;
    const uint8_t which = data[0] % 4;
    adt::TaggedBufferReader reader(data + 1, size - 1);
    ::ServerConnection* connection = nullptr;
    core::MetadataNode node(connection);
    try {
        switch (which) {
        case 0: {
            core::NodeInfo info;
            core::GetNodeInfoTask::extractInfo(reader, info);
            checkBound(info.aclEntrys.count() * sizeof(core::AclEntry) + info.pathIds.count() * sizeof(double),
                       size);
            break;
        }
        case 1: {
            core::NodeDrawInfo info;
            core::GetNodeInfoTask::extractInfo(reader, info);
            break;
        }
        case 2:
            node.updateNode(reader);
            break;
        case 3:
            node.updateChildren(reader);
            break;
        }
    } catch (const adt::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    checkBound(treeEntryBytes(node), size);
    return 0;
}
