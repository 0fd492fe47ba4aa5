// The short drawing records (type, image, name, full name) of the nodes that
// grids, trees and property editors show as references. Answers from memory
// at once, asks the server once for each node it has not seen, and prunes
// itself when it grows large.
#pragma once

#include "thinclient/core/core_node.h"
#include "thinclient/core/request_task.h"

namespace core {

class NodeDrawInfoCache : public RequestCallback {
public:
    NodeDrawInfoCache() = default;
    // Drops every entry: the table is shared by the one instance.
    ~NodeDrawInfoCache() override;

    // True once the server has answered for the node. On the first ask the
    // record is left as the caller set it and the question is sent; false
    // only means that the record may still change.
    bool getDrawInfo(double id, NodeDrawInfo& drawInfo);
    // Asks in advance: true when the question has been sent now.
    bool cacheDrawInfo(double id);
    // The pruning pass, once per frame.
    void checkUnused();

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    // The number of entries held.
    static int count();

    // For tests: every entry gone and unlinked from its requests.
    void resetForTests();
};

extern NodeDrawInfoCache nodeDrawInfoCache;

} // namespace core
