// What the request task tests share: the pipeline's globals and the deferred
// error queue start afresh, time comes from a fake clock, the log is
// captured, and requests are answered or failed by hand as the connection's
// receiving step would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "deferred_test_support.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/request_task.h"
#include "thinclient/core/shell_services.h"
#include "support/assert_text.h"

namespace core_test {

inline std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// The bytes of a literal, zero bytes included, without its terminator.
template <size_t N>
std::string B(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

inline std::string bytesOf(const void* data, size_t size)
{
    return size ? std::string(static_cast<const char*>(data), size) : std::string();
}

// Writes what it is told into a journal, and answers chunks as set.
class RecordingReceiver : public core::RequestCallback {
public:
    void requestComplete(core::RequestCallbackTask* task) override
    {
        journal.push_back("complete " + std::to_string(task->taskKind));
        reply = bytesOf(task->resultContent);
        if (onOutcome)
            onOutcome(task);
        if (callBase)
            RequestCallback::requestComplete(task);
    }
    void requestError(core::RequestCallbackTask* task) override
    {
        journal.push_back("error " + std::to_string(task->taskKind));
        failureText = task->failureText.c_str();
        failureDetail = task->failureDetail.c_str();
        if (onOutcome)
            onOutcome(task);
        if (callBase)
            RequestCallback::requestError(task);
    }
    bool requestChunk(core::RequestCallbackTask*, const void* data, int length) override
    {
        journal.push_back("chunk " + std::to_string(length));
        chunks += bytesOf(data, size_t(length));
        if (onChunk)
            onChunk();
        return consumeChunks;
    }
    bool requestState(core::RequestCallbackTask*, adt::MemoryBuffer& record) override
    {
        journal.push_back("state " + std::to_string(record.Size()));
        if (onState)
            onState();
        return consumeStates;
    }
    void requestCheckChunkSending(core::RequestCallbackTask* task) override
    {
        checkedStates.push_back(task->state);
    }

    // Drops a task from the list without touching the task, for tests that
    // took the pair apart by halves.
    void forget(core::RequestCallbackTask* task)
    {
        for (size_t i = 0; i < _requestTasks.count(); ++i)
            if (_requestTasks[i] == task)
                _requestTasks.deleteAt(i);
    }

    size_t registered() const { return requestTasks().count(); }
    bool holds(const core::RequestCallbackTask* task) const
    {
        for (core::RequestCallbackTask* t : requestTasks())
            if (t == task)
                return true;
        return false;
    }

    std::vector<std::string> journal;
    // The request's state at each upload check.
    std::vector<int> checkedStates;
    std::string reply;
    std::string chunks;
    std::string failureText;
    std::string failureDetail;
    bool callBase = true;
    bool consumeChunks = false;
    bool consumeStates = false;
    std::function<void(core::RequestCallbackTask*)> onOutcome;
    std::function<void()> onChunk;
    std::function<void()> onState;
};

// Sets a flag when it is destroyed, so that tests see the queue delete it.
class TrackedTask : public core::RequestCallbackTask {
public:
    TrackedTask(core::RequestCallback* callback, bool* deleted, int code = 1, double nodeId = 0)
        : RequestCallbackTask(code, nodeId, callback), _deleted(deleted)
    {
        if (_deleted)
            *_deleted = false;
    }
    ~TrackedTask() override
    {
        if (_deleted)
            *_deleted = true;
    }

private:
    bool* _deleted;
};

class RequestTaskTest : public DeferredQueuesTest {
protected:
    // The request written and answered completely with these bytes.
    static void answer(core::Request& request, const std::string& reply)
    {
        sendAndWrite(request);
        request.resultContent.Assign(reply.data(), reply.size());
        request.receivedBytes += int64_t(reply.size());
        request.changeState(core::Request::COMPLETE_RESULT);
    }

    // The request failed by the server with these texts.
    static void fail(core::Request& request, const char* text, const char* extra, const char* detailing)
    {
        request.errorText = text;
        request.errorExtraText = extra;
        request.errorDetailing = detailing;
        request.changeState(core::Request::ERROR_RESULT);
    }

    // As the sending step moves a queued request: written, awaiting its reply.
    static void sendAndWrite(core::Request& request)
    {
        request.changeState(core::Request::SENDING);
        request.query.requestId = ++wireId;
        request.changeState(core::Request::SENT);
    }

    static bool isAssertion(const std::string& what, const std::string& expr)
    {
        return what.rfind("ASSERT: " + expr + " ", 0) == 0;
    }

    inline static uint32_t wireId = 1000;
    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
};

} // namespace core_test
