// What the request tests share: every global of the pipeline starts afresh
// for each test, time comes from a fake clock and the log is captured.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "support/assert_text.h"

namespace core {

// Reaches the parts of a request that only failure paths and waits touch.
struct RequestTestPeer {
    static void storeFailed(Request& request, std::exception_ptr failure) { request.storeFailed(failure); }
    static RequestWaitState* waiter(const Request& request) { return request._waiter; }
    static int64_t refCount(const Request& request) { return request._ref_count.load(); }
};

} // namespace core

namespace core_test {

class RequestTest : public ::testing::Test {
public:
    // What the fake connection's step does, and how often it ran.
    inline static std::function<void()> stepAction;
    inline static int stepCount = 0;

protected:
    void SetUp() override
    {
        stepAction = nullptr;
        stepCount = 0;
    }

    // Installs a connection whose step runs the given action; the step count
    // tells how many passes a wait made.
    static void installStep(std::function<void()> action)
    {
        stepAction = std::move(action);
        static core::ConnectionServices hooks;
        hooks.step = [] {
            ++stepCount;
            if (stepAction)
                stepAction();
        };
        core::installConnectionServices(&hooks);
    }

    static bool isAssertion(const std::string& what, const std::string& expr)
    {
        return what.rfind("ASSERT: " + expr + " ", 0) == 0;
    }

    static std::string str(const adt::LongString& s) { return s.c_str(); }

    vuro_test::FakeClock clock;
};

// Moves a request along the pipeline as the sending and receiving steps do.
inline void sendAndWrite(core::Request& request, uint32_t wireId)
{
    request.changeState(core::Request::SENDING);
    request.query.requestId = wireId;
    request.changeState(core::Request::SENT);
}

} // namespace core_test
