#include "thinclient/core/request_queue.h"

#include <cstdio>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"

namespace core {

RequestQueue requests_to_send;
RequestQueue heavy_requests;
RequestQueue requests_to_recive;
RequestQueue processed_requests;
ChunkQueue chunks_to_send;
CanceledRequestQueue canceled_requests;

namespace {

// The first item of the list the request is linked into; the request itself
// when it is alone in a list or in none.
const adt::ListItem* firstLinked(const Request* request)
{
    const adt::ListItem* item = request;
    while (item->prev)
        item = item->prev;
    return item;
}

RequestQueue* queueHolding(const Request* request)
{
    const adt::ListItem* first = firstLinked(request);
    for (RequestQueue* queue : {&requests_to_send, &heavy_requests, &requests_to_recive, &processed_requests})
        if (queue->list.head == first)
            return queue;
    return nullptr;
}

} // namespace

RequestQueue::~RequestQueue()
{
    list.UnlinkAll();
}

void RequestQueue::link(Request* request)
{
    if (request->syncMode == 1)
        list.PushFront(request);
    else
        list.PushBack(request);
    ++length;
}

void RequestQueue::unlink(Request* request)
{
    list.UnlinkItem(request);
    --length;
}

void RequestQueue::add(Request* request)
{
    ADT_ASSERT_TEXT(request != nullptr, "item != 0");
    if (!request)
        return;
    // Linking an item that sits in another list would tie the two lists together.
    unlinkFromRequestQueues(request);
    link(request);
    ++total;
}

void RequestQueue::remove(Request* request)
{
    ADT_ASSERT_TEXT(request != nullptr, "item != 0");
    if (request && contains(request))
        unlink(request);
}

void RequestQueue::moveTo(Request& request, RequestQueue& target)
{
    if (contains(&request))
        unlink(&request);
    else
        unlinkFromRequestQueues(&request);
    target.link(&request);
    ++target.total;
}

void RequestQueue::moveAllTo(RequestQueue& target)
{
    if (&target == this)
        return;
    target.list.Merge(list);
    target.length += length;
    length = 0;
}

int RequestQueue::getCount() const
{
    int count = 0;
    for (const adt::ListItem* item = list.head; item; item = item->next)
        ++count;
    return count;
}

bool RequestQueue::contains(const Request* request) const
{
    return request && list.head && firstLinked(request) == list.head;
}

bool RequestQueue::hasSyncRequest() const
{
    const Request* top = getTop();
    return top && top->syncMode == 1;
}

Request* RequestQueue::get(uint32_t requestId) const
{
    ADT_ASSERT_TEXT(requestId != 0, "request_id!=0");
    for (Request* request = list.Head(); request; request = list.Next(request))
        if (request->query.requestId == requestId)
            return request;
    return nullptr;
}

void RequestQueue::getDebugInfo(adt::StringBuffer& out) const
{
    for (Request* request = list.Head(); request; request = list.Next(request)) {
        if (request != list.Head())
            out.Append("\n");
        request->getDebugInfo(out);
    }
}

bool RequestQueue::canSafeFree() const
{
    if (lockCount != 0)
        return false;
    for (Request* request = list.Head(); request; request = list.Next(request))
        if (request->_ref_count.load() != 0)
            return false;
    return true;
}

void RequestQueue::freeAll()
{
    if (!canSafeFree())
        return;
    while (Request* request = list.PopFront()) {
        --length;
        delete request;
    }
    length = 0;
}

void RequestQueue::freeAll(Request* keep)
{
    if (keep && contains(keep))
        return;
    freeAll();
}

bool RequestQueue::hasActivity()
{
    return requests_to_recive.isValid() || chunks_to_send.isValid() || canceled_requests.isValid() ||
           requests_to_send.isValid();
}

void RequestQueue::reSend(RequestQueue& from, unsigned maxAge)
{
    const uint32_t now = static_cast<uint32_t>(adt::Clock());
    while (Request* request = from.list.Tail()) {
        from.unlink(request);
        // Unsigned arithmetic: the age stays right across the wrap of the
        // 32-bit clock, and a request sent this very millisecond is 0 ms old.
        const uint32_t age = now - request->sentAt;
        if (age > maxAge) {
            request->errorText.Add("соединение с сервером было разорвано");
            char detail[64];
            std::snprintf(detail, sizeof detail, "запрос выполнялся: %ums", static_cast<unsigned>(age));
            request->errorDetailing.Add(detail);
            request->processResult(true);
            request->changeState(Request::ERROR_RESULT);
            continue;
        }
        adt::StringBuffer line;
        line.Append("Resending request(id:") << request->query.requestId;
        line.Append(" rq:") << request->query.requestCode;
        line.Append(")");
        adt::WriteLog(adt::LogDebug, line.c_str());
        ++request->resendCount;
        // The server answers a re-sent request from the start: what came of
        // the broken exchange must not be taken for part of the new reply.
        request->resultContent.Clear();
        request->resultInfo.Clear();
        request->receivedBytes = 0;
        request->state = Request::QUEUED;
        list.PushFront(request);
        ++length;
    }
}

void RequestQueue::getFrequentlyResended(int limit, adt::Vector<Request*>& out)
{
    Request* request = list.Head();
    while (request) {
        Request* following = list.Next(request);
        if (!request->isResendable() || request->resendCount >= limit) {
            unlink(request);
            out.PushBack(request);
        }
        request = following;
    }
}

void RequestQueue::cancelIncompleteRequests(const char* reason)
{
    adt::Vector<Request*> uploading;
    Request* request = list.Head();
    while (request) {
        Request* following = list.Next(request);
        if (chunks_to_send.remove(request->query.requestId)) {
            unlink(request);
            uploading.PushBack(request);
        }
        request = following;
    }
    for (Request* cancelled : uploading)
        cancelled->cancel(reason ? reason : "Отмена незавершенных запросов", nullptr, nullptr);
}

uint32_t CanceledRequestQueue::get()
{
    if (_ids.count() == 0)
        return 0;
    uint32_t id = _ids[0];
    _ids.deleteAt(0);
    return id;
}

void CanceledRequestQueue::getDebugInfo(adt::StringBuffer& out) const
{
    for (size_t i = 0; i < _ids.count(); ++i) {
        if (i)
            out.Append(",");
        out << _ids[i];
    }
}

int GetRequestLocation(Request* request)
{
    if (requests_to_send.contains(request))
        return 1;
    if (requests_to_recive.contains(request))
        return 2;
    if (processed_requests.contains(request))
        return 3;
    return 0;
}

void unlinkFromRequestQueues(Request* request)
{
    if (RequestQueue* queue = queueHolding(request))
        queue->remove(request);
}

void resetRequestQueues()
{
    for (RequestQueue* queue : {&requests_to_send, &heavy_requests, &requests_to_recive}) {
        queue->list.UnlinkAll();
        queue->length = queue->total = queue->lockCount = 0;
    }
    processed_requests.lockCount = 0;
    while (Request* request = processed_requests.list.PopFront())
        delete request;
    processed_requests.length = processed_requests.total = 0;
    chunks_to_send.freeAll();
    canceled_requests.clear();
}

} // namespace core
