// The global request queues: the whole shared state of the request pipeline.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_list.h"
#include "adt/adt_vector.h"
#include "thinclient/core/chunk_queue.h"
#include "thinclient/core/request.h"

namespace adt {
class StringBuffer;
}

namespace core {

// An intrusive list of requests with its counters. It does not own the
// requests, except that freeAll deletes them: only the processed queue, whose
// requests nobody else owns, is freed that way.
class RequestQueue {
public:
    RequestQueue() = default;
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;
    // Only unlinks: the requests belong to their owners.
    ~RequestQueue();

    // A synchronous request goes to the front, any other to the back.
    void add(Request* request);
    // Nothing when the request is not here.
    void remove(Request* request);
    void moveTo(Request& request, RequestQueue& target);
    // The whole list, in order, behind the target's requests.
    void moveAllTo(RequestQueue& target);
    // Counts a finished request that is not kept here.
    void considerRequest() { ++total; }

    Request* getTop() const { return list.Head(); }
    bool isEmpty() const { return list.IsEmpty(); }
    bool isValid() const { return !list.IsEmpty(); }
    explicit operator bool() const { return isValid(); }
    // Walks the list.
    int getCount() const;
    bool contains(const Request* request) const;
    void wait() {}
    bool wait(unsigned) { return isValid(); }
    bool hasSyncRequest() const;
    // The first request with this wire id, or null.
    Request* get(uint32_t requestId) const;
    void getDebugInfo(adt::StringBuffer& out) const;
    // The whole progress of the first request of this data model and
    // datasource that has any; false when none has.
    bool getServerRequestState(adt::MemoryBuffer& out, int dmId, int dsId);

    // False while the queue is locked or any request in it is referenced.
    bool canSafeFree() const;
    // Deletes every request when it is safe to.
    void freeAll();
    // The same, but nothing while keep is here.
    void freeAll(Request* keep);

    // Whether requests or their uploads or cancels are waiting on the
    // connection; the heavy and processed queues don't count.
    static bool hasActivity();

    // After a reconnection: the requests of from (the reply queue) go back to
    // the front of this queue in their order, except those sent longer than
    // maxAge ms ago, which fail.
    void reSend(RequestQueue& from, unsigned maxAge);
    // Takes out the requests that can't be sent again or were re-sent limit
    // times already.
    void getFrequentlyResended(int limit, adt::Vector<Request*>& out);
    // Cancels the requests whose uploads have not gone out yet.
    void cancelIncompleteRequests(const char* reason);

    int32_t length = 0; // requests in the list
    int32_t total = 0;  // requests ever added
    int32_t lockCount = 0;
    adt::LinkedList<Request> list;

private:
    void link(Request* request);
    void unlink(Request* request);
};

// Keeps freeAll from deleting a queue's requests while a caller looks at them.
class RequestQueueLock {
public:
    explicit RequestQueueLock(RequestQueue& queue) : _queue(queue) { ++_queue.lockCount; }
    ~RequestQueueLock() { --_queue.lockCount; }
    RequestQueueLock(const RequestQueueLock&) = delete;
    RequestQueueLock& operator=(const RequestQueueLock&) = delete;

private:
    RequestQueue& _queue;
};

// Ids of cancelled requests that the server has still to be told of.
class CanceledRequestQueue {
public:
    void add(uint32_t requestId) { _ids.pushBack(requestId); }
    // The oldest id, or 0 when none waits.
    uint32_t get();
    bool isValid() const { return _ids.count() != 0; }
    explicit operator bool() const { return isValid(); }
    void getDebugInfo(adt::StringBuffer& out) const;
    void clear() { _ids.clear(); }

private:
    adt::Array<uint32_t> _ids;
};

extern RequestQueue requests_to_send;   // queued, and while being sent
extern RequestQueue heavy_requests;     // heavy requests held back for rebalancing
extern RequestQueue requests_to_recive; // sent, awaiting the reply
extern RequestQueue processed_requests; // finished and owned by nobody else
extern ChunkQueue chunks_to_send;
extern CanceledRequestQueue canceled_requests;

// 1 in the send queue, 2 in the reply queue, 3 in the processed queue, else 0.
int GetRequestLocation(Request* request);

// Takes the request out of whichever global queue holds it.
void unlinkFromRequestQueues(Request* request);

// For tests: every queue empty with its counters at 0; the requests of the
// processed queue are deleted, the others only unlinked.
void resetRequestQueues();

} // namespace core
