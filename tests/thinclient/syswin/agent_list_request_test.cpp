// The agent list exchange against the test application server over TCP:
// the request bytes, the replies in both text forms, and the servers that
// answer wrongly, close or never answer.
#include "thinclient/syswin/agent_list_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net_test_support.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/shell_services.h"

namespace {

using testserver_test::ServerProcess;

// The agents the fixture's server serves; the second one has no
// Windows-1251 form, so it always travels as UTF-8.
const std::vector<std::string> kAgents = {"Бухгалтерия", "Склад №1 ✓", "demo"};

std::unique_ptr<ServerProcess> startAgentServer(vuro_test::TempDir& dir, const std::string& mode = "")
{
    dir.write("server.txt", "agents = Бухгалтерия, Склад №1 ✓, demo\n");
    std::vector<std::string> args = {"--fixtures", dir.path()};
    if (!mode.empty())
        args.insert(args.end(), {"--scenario", "agents=" + mode});
    return std::make_unique<ServerProcess>(args);
}

std::vector<std::string> toStrings(const adt::Array<adt::LongString>& names)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < names.count(); ++i)
        out.emplace_back(names[i].c_str());
    return out;
}

// The hex text of the server's record of the whole request.
std::string requestSeen(ServerProcess& server)
{
    for (const std::string& line : net_test::receiveLog(server)) {
        const auto at = line.find("event agent-list-request ");
        if (at != std::string::npos)
            return line.substr(at + 25);
    }
    return "";
}

class Receiver : public gui::LoadAgentsListTaskHost, public gui::AgentListHost {
public:
    void notifyAgentsListReady(adt::Array<adt::LongString>&& names) override
    {
        ++calls;
        received = toStrings(names);
        task.reset();
    }
    void notifyAgentListReady(gui::AgentListData* data) override
    {
        ++calls;
        received = toStrings(data->names);
    }

    int calls = 0;
    std::vector<std::string> received;
    std::unique_ptr<gui::LoadAgentsListTask> task;
};

class AgentListTest : public ::testing::Test {
protected:
    ~AgentListTest() override { core::defaultServerPort = _savedPort; }

    // Polls the task queue as the frame loop does until done() holds; the
    // worker is another thread, so each round gives it a moment.
    bool pump(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            core::globalATQ.idle();
            std::this_thread::yield();
        }
        return true;
    }

    std::string at(ServerProcess& server, const std::string& tail = "") const
    {
        return "127.0.0.1:" + std::to_string(server.port()) + tail;
    }

    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    vuro_test::TempDir dir;
    Receiver receiver;

private:
    uint16_t _savedPort = core::defaultServerPort;
};

struct RequestCase {
    const char* name;
    const char* tail;     // after the host (and the port unless defaultPort)
    bool defaultPort;     // the server is reached through the default port
    bool omitAgent;
    const char* expected;
};

TEST_F(AgentListTest, RequestBytesAndTheNamesInEitherTextForm)
{
    const RequestCase cases[] = {
        {"port and agent", "/Бух", false, false,
         "c9 06 74 69 6f 00 01 00 "    // signature
         "07 04 0a 00 00 00 "          // protocol 10
         "20 10 "                      // the query, 16 bytes
         "3d 03 c1 f3 f5 "             // agent "Бух" in Windows-1251
         "2c 09 31 32 37 2e 30 2e 30 2e 31 "  // host "127.0.0.1"
         "09 00"},                     // end
        {"shift leaves the agent out", "/Бух", false, true,
         "c9 06 74 69 6f 00 01 00 07 04 0a 00 00 00 "
         "20 0b "
         "2c 09 31 32 37 2e 30 2e 30 2e 31 "
         "09 00"},
        {"no slash sends an empty agent", "", false, false,
         "c9 06 74 69 6f 00 01 00 07 04 0a 00 00 00 "
         "20 0d "
         "3d 00 "
         "2c 09 31 32 37 2e 30 2e 30 2e 31 "
         "09 00"},
        {"bare host uses the default port", "", true, false,
         "c9 06 74 69 6f 00 01 00 07 04 0a 00 00 00 20 0d 3d 00 2c 09 31 32 37 2e 30 2e 30 2e 31 09 00"},
        {"port 0 uses the default port", ":0/x", true, false,
         "c9 06 74 69 6f 00 01 00 07 04 0a 00 00 00 20 0e 3d 01 78 2c 09 31 32 37 2e 30 2e 30 2e 31 09 00"},
    };
    for (const char* mode : {"ansi", "utf8"}) {
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(std::string(mode) + ": " + c.name);
            auto server = startAgentServer(dir, mode);
            core::defaultServerPort = c.defaultPort ? server->port() : 1;
            const std::string text = c.defaultPort ? "127.0.0.1" + std::string(c.tail) : at(*server, c.tail);
            receiver.calls = 0;
            receiver.task = std::make_unique<gui::LoadAgentsListTask>(&receiver, text.c_str(), c.omitAgent);
            ASSERT_TRUE(pump([&] { return receiver.calls > 0; })) << log.text();
            EXPECT_EQ(receiver.calls, 1);
            EXPECT_EQ(receiver.received, kAgents);
            EXPECT_EQ(requestSeen(*server), c.expected);
        }
    }
}

TEST_F(AgentListTest, GuiThreadRequestReadsTheSameReplyAndEndsItsBusyIndication)
{
    auto server = startAgentServer(dir, "utf8");
    adt::SharedPtr<gui::AgentListData> data(new gui::AgentListData(&receiver, at(*server, "/demo").c_str(), false));
    EXPECT_TRUE(core::modalActionStack.current());
    ASSERT_TRUE(pump([&] { return receiver.calls > 0; }));
    EXPECT_EQ(receiver.received, kAgents);
    EXPECT_EQ(data->getRowCount(), 3);
    adt::LongString row;
    data->getRowText(1, row);
    EXPECT_STREQ(row.c_str(), "Склад №1 ✓");
    data->getRowText(3, row);
    EXPECT_STREQ(row.c_str(), "");
    EXPECT_FALSE(core::modalActionStack.current());
    EXPECT_TRUE(core::globalATQ.IsEmpty());
}

TEST_F(AgentListTest, FailingServersGiveAnEmptyList)
{
    for (const char* mode : {"bad-signature", "close"}) {
        SCOPED_TRACE(mode);
        auto server = startAgentServer(dir, mode);
        receiver.calls = 0;
        receiver.received = {"stale"};
        receiver.task = std::make_unique<gui::LoadAgentsListTask>(&receiver, at(*server, "/demo").c_str(), false);
        ASSERT_TRUE(pump([&] { return receiver.calls > 0; }));
        EXPECT_TRUE(receiver.received.empty());

        receiver.calls = 0;
        receiver.received = {"stale"};
        adt::SharedPtr<gui::AgentListData> data(new gui::AgentListData(&receiver, at(*server, "/demo").c_str(), false));
        ASSERT_TRUE(pump([&] { return receiver.calls > 0; }));
        EXPECT_TRUE(receiver.received.empty());
        EXPECT_FALSE(core::modalActionStack.current());
    }
    EXPECT_NE(log.text().find("Invalid tag stream format"), std::string::npos) << log.text();
}

TEST_F(AgentListTest, SilentServerEndsTheRequestAfterTheReadLimit)
{
    auto server = startAgentServer(dir, "never-answer");

    // On the GUI thread: every poll waits for the reply a moment; the limit
    // is counted on the program clock.
    adt::SharedPtr<gui::AgentListData> data(new gui::AgentListData(&receiver, at(*server, "/demo").c_str(), false));
    for (int i = 0; i < 3; ++i)
        core::globalATQ.idle();
    EXPECT_EQ(receiver.calls, 0);
    EXPECT_TRUE(core::modalActionStack.current());
    clock.advance(gui::AGENT_LIST_READ_TIMEOUT_MS - 1);
    core::globalATQ.idle();
    EXPECT_EQ(receiver.calls, 0);
    clock.advance(1);
    core::globalATQ.idle();
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_FALSE(core::modalActionStack.current()) << "the wait cursor stays";
    EXPECT_TRUE(core::globalATQ.IsEmpty());

    // On the worker: it cannot end before the clock has moved by the limit.
    receiver.calls = 0;
    receiver.task = std::make_unique<gui::LoadAgentsListTask>(&receiver, at(*server, "/demo").c_str(), false);
    ASSERT_TRUE(pump([&] { return net_test::countLines(net_test::receiveLog(*server), "never-answer") == 2; }));
    for (int i = 0; i < 5; ++i)
        core::globalATQ.idle();
    EXPECT_EQ(receiver.calls, 0);
    int64_t advanced = 0;
    ASSERT_TRUE(pump([&] {
        if (receiver.calls == 0) {
            clock.advance(250);
            advanced += 250;
            core::globalATQ.idle();
        }
        return receiver.calls > 0;
    }));
    EXPECT_GE(advanced, int64_t(gui::AGENT_LIST_READ_TIMEOUT_MS));
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(AgentListTest, CutRequestsReportNothing)
{
    auto server = startAgentServer(dir, "never-answer");
    receiver.task = std::make_unique<gui::LoadAgentsListTask>(&receiver, at(*server, "/demo").c_str(), false);
    adt::SharedPtr<gui::AgentListData> data(new gui::AgentListData(&receiver, at(*server, "/demo").c_str(), false));
    ASSERT_TRUE(pump([&] { return net_test::countLines(net_test::receiveLog(*server), "never-answer") == 2; }));
    // Replaced by their requesters before any reply: the worker stops, the
    // polling tasks leave the queue, and nobody hears of them again.
    receiver.task.reset();
    data->dispose();
    core::globalATQ.idle();
    EXPECT_TRUE(core::globalATQ.IsEmpty());
    clock.advance(gui::AGENT_LIST_READ_TIMEOUT_MS * 2);
    core::globalATQ.idle();
    EXPECT_EQ(receiver.calls, 0);
    EXPECT_EQ(log.text().find("ERR"), std::string::npos) << log.text();
}

} // namespace
