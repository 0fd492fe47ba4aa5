// The node content caches: the contents of one content kind for the nodes the
// client has asked about, answered at once as ready (0), loading (1) or
// failed (2). An entry is served from memory for 60 s after the server last
// answered for it; after that, or once the server announced a change, the
// next access asks whether it changed, sending the size and the Adler-32
// checksum of the bytes held. Batching caches put the questions of a frame
// into one request that the frame loop sends with flush. Contents of 256
// bytes or more are also kept as files in the user's cache folder, so that
// after a restart the server usually only has to say "unchanged".
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/node_content_type.h"
#include "thinclient/core/request_task.h"

// The server connection is a later library's class.
class ServerConnection;

namespace core {

class GetMultipleNodeContentsCallbackTask;
class Request;

// How a disk copy's path is built: for reading nothing is created, for
// writing the missing folders are.
enum Rule : int32_t {
    ReadRule = 0,
    WriteRule = 1,
};

class NodeContentCache : public RequestCallback {
public:
    class Item : public adt::RcObject {
    public:
        double id = 0;
        adt::MemoryBuffer content;
        int32_t state = NodeCacheLoading;
        // The next access asks the server whether the content changed.
        bool stale = false;
        // Adler-32 of content; 1 for no bytes.
        uint32_t crc = 0;
        adt::LongString errorText;
        adt::LongString errorDetail;
        adt::Array<adt::SharedPtr<NodeCacheCallback>> callbacks;
        int64_t stamp = 0;
        // Frame tick of the server's last answer; 0 = never answered.
        uint32_t answerTick = 0;
    };

    NodeContentCache(NodeContentType type, bool batched);
    ~NodeContentCache() override;

    int getContent(double id, adt::MemoryBuffer& content, long* stamp);
    // Requests of a cache that does not batch go out on the given connection.
    int getContent(::ServerConnection* connection, double id, adt::MemoryBuffer& content, long* stamp);
    // The callback's waiting node; it is told at once when the entry can be
    // read, else once the answer arrives.
    void getContent(adt::SharedPtr<NodeCacheCallback> callback);
    // The state of an entry in memory; otherwise asks in advance and answers 1.
    int loadContent(double id);
    // Asks in advance.
    void cacheContent(double id);
    bool getError(double id, adt::LongString& text, adt::LongString& detail) const;
    void freeError() {}

    // A node record question in this frame's batch, when this cache batches
    // for the server logged in to.
    void cacheNodeInfo(double id);

    // Sends the pending batch; false when there is none or the server does
    // not take batches. The batch's owner is ownerId unless a waiting
    // callback named one.
    static bool flush(double ownerId);
    // Whether any cache still waits for a request (never against a server
    // without batches).
    static bool loading();
    // Marks every entry of every cache for a check on its next access.
    static void refresh();
    static void refresh(double id);

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;
    // Consumes the chunks of the batch request only.
    bool requestChunk(RequestCallbackTask* task, const void* data, int size) override;

    bool getContentDiskCachePath(double id, adt::LongString& path, Rule rule);
    void saveContentToDisk(Item& item);
    // The stamp from item 3 of the request's result information; 0 without one.
    static void contentStampFromRequestInfo(Request* request, long& stamp);

    // The entry in memory, or null; never sends anything.
    Item* findItem(double id) const;
    int count() const { return items.Count(); }

    NodeContentType contentType;
    bool batched;
    adt::LongString fileExt;
    // Off for good once a disk operation failed.
    bool diskCache = true;

    // Every cache alive, in construction order.
    static adt::Array<NodeContentCache*> _caches;
    // The questions of this frame; empty when none.
    static std::unique_ptr<GetMultipleNodeContentsCallbackTask> _batchRequest;
    // The cache folder, looked up once.
    static adt::LongString _diskCachePath;
    static adt::SharedPtr<NodeCacheCallback> _nullNodeCallback;

    // For tests: every cache empty, unlinked from its requests and with disk
    // copies on again; no pending batch; the cache folder looked up afresh
    // (each test has a HOME of its own).
    static void resetForTests();

private:
    struct Traits {
        using ItemType = Item*;
        using KeyType = double;
        static unsigned HashCode(double id) { return CacheKey::hashCode(id, 0); }
        static double GetKey(Item* item) { return item->id; }
        static bool EqualKeys(double a, double b) { return a == b; }
    };

    Item* add(double id);
    // The entry in memory, else one made from a disk copy; null when neither.
    Item* findEntry(double id);
    Item* loadFromDisk(double id);
    bool usesBatch() const;
    static GetMultipleNodeContentsCallbackTask& pendingBatch();
    int lookUp(::ServerConnection* connection, double id, adt::MemoryBuffer& content, long* stamp);
    void startLoading(::ServerConnection* connection, double id, const adt::SharedPtr<NodeCacheCallback>& callback);
    void sendCheck(::ServerConnection* connection, Item& item);
    static bool isDue(const Item& item);
    static void finish(Item& item);
    static void fail(Item& item, const adt::LongString& text, const adt::LongString& detail);
    static void setContent(Item& item, const void* data, size_t size);
    // A failed or cancelled batch: every entry it asked about that is still
    // loading fails with the request's texts.
    static void failBatchEntries(RequestCallbackTask* task);

    adt::HashTable<Traits> items;
};

extern NodeContentCache globalBinaryContentCache;
extern NodeContentCache globalRuntimeContentCache;
extern NodeContentCache globalTranslatedContentCache;

} // namespace core
