#include "thinclient/core/mtd_node_content_cache.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <zlib.h>

#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_path.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "common/session_data.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/user_folders.h"

namespace core {

// Defined ahead of the global caches, which add themselves to it.
adt::Array<NodeContentCache*> NodeContentCache::_caches;
std::unique_ptr<GetMultipleNodeContentsCallbackTask> NodeContentCache::_batchRequest;
adt::LongString NodeContentCache::_diskCachePath;
adt::SharedPtr<NodeCacheCallback> NodeContentCache::_nullNodeCallback;

NodeContentCache globalBinaryContentCache(PlainNodeContent, false);
NodeContentCache globalRuntimeContentCache(RuntimeNodeContent, true);
NodeContentCache globalTranslatedContentCache(TranslatedNodeContent, true);

namespace {

// Servers newer than 5.2.546 take content batches.
constexpr uint32_t Version_5_2_546 = 84017698;

constexpr uint32_t FreshForMs = 60000;
constexpr size_t DiskCopyMinSize = 256;
constexpr size_t DiskReadPiece = 1048576;

constexpr int GetNodeContentCode = 10;
constexpr int GetTranslatedNodeContentCode = 13;
constexpr int GetNodeContentIfModifiedCode = 88;
constexpr int GetDslNodeContentCode = 572;
constexpr int GetRuntimeNodeContentCode = 574;

bool serverTakesBatches()
{
    return agentServerVersionNumber > Version_5_2_546;
}

uint32_t adler32Of(const adt::MemoryBuffer& bytes)
{
    uLong a = adler32(0L, Z_NULL, 0);
    const uint8_t* p = bytes.Data();
    size_t left = bytes.Size();
    while (left > 0) {
        const uInt piece = left > UINT_MAX ? UINT_MAX : uInt(left);
        a = adler32(a, p, piece);
        p += piece;
        left -= piece;
    }
    return uint32_t(a);
}

const char* fileExtOf(NodeContentType type)
{
    const char* ext = ".nod";
    int i = 0;
    for (const char* const* p = nodeContentTypeFileExt; *p; ++p, ++i) {
        if (i == type) {
            ext = *p;
            break;
        }
    }
    return ext;
}

void writeAll(int fd, const adt::MemoryBuffer& content, const char* path)
{
    size_t done = 0;
    while (done < content.Size()) {
        size_t piece = content.Size() - done;
        if (piece > size_t(INT_MAX))
            piece = size_t(INT_MAX);
        ssize_t n = pwrite(fd, content.Data() + done, piece, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw adt::LastError(path);
        done += size_t(n);
    }
}

} // namespace

NodeContentCache::NodeContentCache(NodeContentType type, bool batched)
    : contentType(type), batched(batched), fileExt(fileExtOf(type))
{
    _caches.pushBack(this);
}

NodeContentCache::~NodeContentCache()
{
    for (size_t i = _caches.count(); i-- > 0;) {
        if (_caches[i] == this) {
            _caches.deleteAt(i);
            break;
        }
    }
    for (auto it = adt::HashTable<Traits>::Iterator(items); it; ++it)
        delete *it;
    items.Clear();
    // The base's destructor then detaches the requests still out.
}

void NodeContentCache::resetForTests()
{
    for (NodeContentCache* cache : _caches) {
        cache->cleanup();
        for (auto it = adt::HashTable<Traits>::Iterator(cache->items); it; ++it)
            delete *it;
        cache->items.Clear();
        cache->diskCache = true;
    }
    _batchRequest.reset();
    _diskCachePath = adt::LongString();
}

NodeContentCache::Item* NodeContentCache::findItem(double id) const
{
    Item* const* found = items.FindKey(id);
    return found ? *found : nullptr;
}

NodeContentCache::Item* NodeContentCache::add(double id)
{
    auto* item = new Item;
    item->id = id;
    items.InsertNew(item);
    return item;
}

bool NodeContentCache::usesBatch() const
{
    return batched && serverTakesBatches();
}

GetMultipleNodeContentsCallbackTask& NodeContentCache::pendingBatch()
{
    if (!_batchRequest)
        _batchRequest = std::make_unique<GetMultipleNodeContentsCallbackTask>(nullptr);
    return *_batchRequest;
}

void NodeContentCache::setContent(Item& item, const void* data, size_t size)
{
    item.content.Assign(data, size);
    item.crc = adler32Of(item.content);
}

// ---- finding entries ----

NodeContentCache::Item* NodeContentCache::findEntry(double id)
{
    if (Item* item = findItem(id))
        return item;
    return loadFromDisk(id);
}

NodeContentCache::Item* NodeContentCache::loadFromDisk(double id)
{
    if (!diskCache)
        return nullptr;
    adt::LongString path;
    if (!getContentDiskCachePath(id, path, ReadRule))
        return nullptr;
    tools::FileDescriptor fd(tools::openRegularFile(path.c_str(), O_RDONLY, 0));
    if (fd.get() < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        diskCache = false;
        return nullptr;
    }
    adt::MemoryBuffer content;
    size_t available = size_t(st.st_size);
    content.Allocate(available);
    adt::MemoryBuffer piece;
    piece.SetSize(available < DiskReadPiece ? available : DiskReadPiece);
    while (available > 0) {
        const size_t want = available < piece.Size() ? available : piece.Size();
        ssize_t n = read(fd.get(), piece.Data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A copy that can't be read to its end is not to be trusted, and
            // neither is the folder it lies in.
            diskCache = false;
            return nullptr;
        }
        content.Append(piece.Data(), size_t(n));
        available -= size_t(n);
    }
    Item* item = add(id);
    item->content.MoveFrom(content);
    item->crc = adler32Of(item->content);
    item->state = NodeCacheReady;
    item->stale = true;
    item->stamp = 0;
    item->answerTick = 0;
    return item;
}

bool NodeContentCache::isDue(const Item& item)
{
    if (item.state == NodeCacheLoading)
        return false;
    return item.stale || uint32_t(frameTick - item.answerTick) > FreshForMs;
}

// ---- getters ----

int NodeContentCache::lookUp(::ServerConnection* connection, double id, adt::MemoryBuffer& content, long* stamp)
{
    Item* item = findEntry(id);
    if (!item) {
        startLoading(connection, id, _nullNodeCallback);
        return NodeCacheLoading;
    }
    if (item->state == NodeCacheLoading)
        return NodeCacheLoading;
    if (isDue(*item)) {
        if (stamp)
            *stamp = long(item->stamp);
        sendCheck(connection, *item);
        return NodeCacheLoading;
    }
    content.Assign(item->content.Data(), item->content.Size());
    if (stamp)
        *stamp = long(item->stamp);
    return item->state;
}

int NodeContentCache::getContent(double id, adt::MemoryBuffer& content, long* stamp)
{
    return lookUp(nullptr, id, content, stamp);
}

int NodeContentCache::getContent(::ServerConnection* connection, double id, adt::MemoryBuffer& content, long* stamp)
{
    return lookUp(connection, id, content, stamp);
}

void NodeContentCache::getContent(adt::SharedPtr<NodeCacheCallback> callback)
{
    const double id = callback->nodeCache_waitingNodeId();
    Item* item = findEntry(id);
    if (!item) {
        startLoading(nullptr, id, callback);
        return;
    }
    if (item->state == NodeCacheLoading) {
        item->callbacks.pushBack(callback);
        return;
    }
    if (isDue(*item)) {
        item->callbacks.pushBack(callback);
        sendCheck(nullptr, *item);
        return;
    }
    callback->nodeCache_complete();
}

int NodeContentCache::loadContent(double id)
{
    if (Item* item = findItem(id))
        return item->state;
    cacheContent(id);
    return NodeCacheLoading;
}

void NodeContentCache::cacheContent(double id)
{
    Item* item = findEntry(id);
    if (!item) {
        startLoading(nullptr, id, _nullNodeCallback);
        return;
    }
    if (!isDue(*item))
        return;
    // A disk copy's node has not been asked about yet in this run: its
    // record rides along in the same batch.
    if (item->answerTick == 0)
        cacheNodeInfo(id);
    sendCheck(nullptr, *item);
}

bool NodeContentCache::getError(double id, adt::LongString& text, adt::LongString& detail) const
{
    const Item* item = findItem(id);
    if (!item || item->state != NodeCacheFailed)
        return false;
    text = item->errorText;
    detail = item->errorDetail;
    return true;
}

// ---- sending ----

void NodeContentCache::startLoading(::ServerConnection* connection, double id,
                                    const adt::SharedPtr<NodeCacheCallback>& callback)
{
    Item* item = add(id);
    item->state = NodeCacheLoading;
    if (callback)
        item->callbacks.pushBack(callback);
    if (usesBatch()) {
        GetMultipleNodeContentsCallbackTask& batch = pendingBatch();
        if (batch.formId == 0 && callback)
            batch.formId = callback->nodeCache_ownerId();
        batch.getContent(id, contentType == TranslatedNodeContent);
        return;
    }
    addServerConnectionNetTask(connection, new GetNodeContentCallbackTask(this, id, contentType));
}

void NodeContentCache::sendCheck(::ServerConnection* connection, Item& item)
{
    const int32_t previous = item.state;
    item.stale = false;
    item.state = NodeCacheLoading;
    const bool translated = contentType == TranslatedNodeContent;
    if (usesBatch()) {
        GetMultipleNodeContentsCallbackTask& batch = pendingBatch();
        if (previous == NodeCacheFailed)
            batch.getContent(item.id, translated);
        else
            batch.getContentIfModified(item.id, translated, unsigned(item.content.Size()), item.crc);
        return;
    }
    addServerConnectionNetTask(connection, new GetNodeContentIfModifiesCallbackTask(
                                               this, item.id, contentType, item.crc, unsigned(item.content.Size())));
}

void NodeContentCache::cacheNodeInfo(double id)
{
    if (usesBatch())
        pendingBatch().getNodeInfo(id);
}

bool NodeContentCache::flush(double ownerId)
{
    if (!serverTakesBatches() || !_batchRequest)
        return false;
    GetMultipleNodeContentsCallbackTask* batch = _batchRequest.release();
    batch->attachCallback(&globalRuntimeContentCache);
    if (ownerId != 0 && batch->formId == 0)
        batch->formId = ownerId;
    addServerConnectionNetTask(nullptr, batch);
    return true;
}

bool NodeContentCache::loading()
{
    if (!serverTakesBatches())
        return false;
    for (NodeContentCache* cache : _caches) {
        if (cache->requestTasks().count() != 0)
            return true;
    }
    return false;
}

void NodeContentCache::refresh()
{
    for (NodeContentCache* cache : _caches) {
        for (auto it = adt::HashTable<Traits>::Iterator(cache->items); it; ++it)
            (*it)->stale = true;
    }
}

void NodeContentCache::refresh(double id)
{
    for (NodeContentCache* cache : _caches) {
        if (Item* item = cache->findItem(id))
            item->stale = true;
    }
}

// ---- answers ----

void NodeContentCache::finish(Item& item)
{
    // Callbacks that read the content from here are served from the entry;
    // a change announced while the request was out (or meanwhile) still
    // forces a check on the next access.
    const bool stale = item.stale;
    item.stale = false;
    adt::Array<adt::SharedPtr<NodeCacheCallback>> waiting(std::move(item.callbacks));
    item.callbacks.clear();
    for (size_t i = 0; i < waiting.count(); ++i)
        waiting[i]->nodeCache_complete();
    item.stale = item.stale || stale;
}

void NodeContentCache::fail(Item& item, const adt::LongString& text, const adt::LongString& detail)
{
    item.state = NodeCacheFailed;
    item.answerTick = frameTick;
    item.content.Clear();
    item.errorText = text;
    item.errorDetail = detail;
    adt::Array<adt::SharedPtr<NodeCacheCallback>> waiting(std::move(item.callbacks));
    item.callbacks.clear();
    for (size_t i = 0; i < waiting.count(); ++i)
        waiting[i]->nodeCache_complete();
}

void NodeContentCache::contentStampFromRequestInfo(Request* request, long& stamp)
{
    stamp = 0;
    if (!request)
        return;
    adt::MemoryBuffer info;
    request->getResultInfo(info);
    adt::TaggedBufferReader reader;
    reader.SetBuffer(info.Data(), info.Size());
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 3)
            stamp = long(reader.GetInt64());
    }
}

void NodeContentCache::requestComplete(RequestCallbackTask* task)
{
    const int code = int(task->query.requestCode);
    // The batch's items came with its chunks; it names node 0, which is no
    // entry of ours.
    if (code == GetMultipleNodeContentsRequestCode) {
        RequestCallback::requestComplete(task);
        return;
    }
    Item* item = findItem(task->query.nodeId);
    if (!item)
        item = add(task->query.nodeId);
    item->state = NodeCacheReady;
    item->answerTick = frameTick;
    long stamp = 0;
    switch (code) {
    // Newer servers are asked for the runtime and DSL kinds with codes of
    // their own; the reply is the whole content all the same.
    case GetNodeContentCode:
    case GetTranslatedNodeContentCode:
    case GetDslNodeContentCode:
    case GetRuntimeNodeContentCode:
        setContent(*item, task->resultContent.Data(), task->resultContent.Size());
        contentStampFromRequestInfo(task, stamp);
        item->stamp = stamp;
        saveContentToDisk(*item);
        break;
    case GetNodeContentIfModifiedCode: {
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        adt::MemoryBuffer bytes;
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            if (tag != 2)
                continue;
            reader.Get(bytes);
            setContent(*item, bytes.Data(), bytes.Size());
            saveContentToDisk(*item);
        }
        contentStampFromRequestInfo(task, stamp);
        item->stamp = stamp;
        break;
    }
    default:
        break;
    }
    RequestCallback::requestComplete(task);
    finish(*item);
}

void NodeContentCache::requestError(RequestCallbackTask* task)
{
    if (int(task->query.requestCode) == GetMultipleNodeContentsRequestCode) {
        failBatchEntries(task);
    } else if (Item* item = findItem(task->query.nodeId)) {
        fail(*item, task->failureText, task->failureDetail);
    }
    RequestCallback::requestError(task);
}

void NodeContentCache::failBatchEntries(RequestCallbackTask* task)
{
    auto* batch = dynamic_cast<GetMultipleNodeContentsCallbackTask*>(task);
    if (!batch)
        return;
    // The body is the list of what the batch asked: each question runs to
    // its item 5, and item 2 in it marks the translated cache's questions.
    batch->writer.Flush();
    adt::TaggedBufferReader reader;
    reader.SetBuffer(batch->body.Data(), batch->body.Size());
    uint32_t kind = 0;
    bool translated = false;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case 1:
            kind = reader.GetUint32();
            translated = false;
            break;
        case 2: translated = true; break;
        case 5: {
            const double id = reader.GetDouble();
            if (kind == NodeInfoQuestion)
                break;
            NodeContentCache& cache = translated ? globalTranslatedContentCache : globalRuntimeContentCache;
            Item* item = cache.findItem(id);
            if (item && item->state == NodeCacheLoading)
                fail(*item, task->failureText, task->failureDetail);
            break;
        }
        default: break;
        }
    }
}

bool NodeContentCache::requestChunk(RequestCallbackTask* task, const void* data, int size)
{
    if (int(task->query.requestCode) != GetMultipleNodeContentsRequestCode)
        return false;
    adt::TaggedBufferReader reader;
    reader.SetBuffer(data, size_t(size));
    NodeContentCache* cache = nullptr;
    Item* current = nullptr;
    bool isNew = false;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case 1:
        case 9: {
            const double id = reader.GetDouble();
            cache = tag == 1 ? &globalRuntimeContentCache : &globalTranslatedContentCache;
            current = cache->findItem(id);
            isNew = current == nullptr;
            if (isNew) {
                current = cache->add(id);
                current->state = NodeCacheLoading;
            }
            break;
        }
        case 4:
            ADT_ASSERT_TEXT(current, "item");
            current->stamp = reader.GetInt64();
            break;
        case 3: {
            ADT_ASSERT_TEXT(current, "item");
            adt::MemoryBuffer bytes;
            reader.Get(bytes);
            setContent(*current, bytes.Data(), bytes.Size());
            current->state = NodeCacheReady;
            current->answerTick = frameTick;
            finish(*current);
            cache->saveContentToDisk(*current);
            break;
        }
        case 2:
            ADT_ASSERT_TEXT(current, "item");
            current->answerTick = frameTick;
            if (!isNew) {
                current->state = NodeCacheReady;
                finish(*current);
            } else {
                // "Unchanged" about bytes this cache never had: ask for them.
                current->state = NodeCacheFailed;
                current->stale = true;
                cache->sendCheck(nullptr, *current);
            }
            break;
        case 7:
            ADT_ASSERT_TEXT(current, "item");
            reader.GetUtf8(current->errorText);
            break;
        case 8: {
            ADT_ASSERT_TEXT(current, "item");
            adt::LongString detail;
            reader.GetUtf8(detail);
            fail(*current, current->errorText, detail);
            break;
        }
        case 5: {
            const double id = reader.GetDouble();
            adt::MemoryTaggedReader record;
            reader.Get(6, record);
            globalNodeInfoCache.setNodeInfo(id, record);
            break;
        }
        default: break;
        }
    }
    return true;
}

// ---- disk copies ----

bool NodeContentCache::getContentDiskCachePath(double id, adt::LongString& path, Rule rule)
{
    if (!diskCache)
        return false;
    if (_diskCachePath.Length() == 0) {
        adt::FilePath folder;
        bool exists = false;
        tools::getFolder(tools::NodeContentFolder, folder, exists);
        if (!exists)
            return false;
        _diskCachePath = folder.c_str();
    }
    char bucket[4];
    std::snprintf(bucket, sizeof bucket, "%02u", adt::DoubleHashCode(id) % 97u);
    adt::StringBuffer built;
    built.Append(_diskCachePath.c_str()).Append("/").Append(bucket);
    if (rule == WriteRule) {
        try {
            tools::makeUserFolder(built.c_str(), false);
        } catch (const adt::Exception& e) {
            adt::Exception::writeLog(e);
            return false;
        }
    } else {
        // A link planted in place of the sub-folder is not read through.
        struct stat st;
        if (lstat(built.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    built.Append("/");
    adt::doubleToString(built, id);
    built.Append(fileExt.c_str());
    if (built.Length() >= int(adt::FilePath::Capacity))
        return false;
    path = built.c_str();
    return true;
}

void NodeContentCache::saveContentToDisk(Item& item)
{
    if (!diskCache || item.content.Size() < DiskCopyMinSize)
        return;
    try {
        adt::LongString path;
        if (!getContentDiskCachePath(item.id, path, WriteRule)) {
            diskCache = false;
            return;
        }
        tools::FileDescriptor fd(tools::openRegularFile(path.c_str(), O_WRONLY | O_CREAT, 0600));
        if (fd.get() < 0)
            throw adt::LastError(path.c_str());
        // A copy written at another mode is the user's own again.
        if (fchmod(fd.get(), 0600) != 0)
            throw adt::LastError(path.c_str());
        writeAll(fd.get(), item.content, path.c_str());
        if (ftruncate(fd.get(), off_t(item.content.Size())) != 0)
            throw adt::LastError(path.c_str());
    } catch (const std::exception& e) {
        diskCache = false;
        adt::Exception::writeLog(e);
    }
}

} // namespace core
