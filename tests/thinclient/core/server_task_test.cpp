// Server tasks: the request they make and how their progress records turn
// into calls on the progress receiver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_services.h"
#include "request_task_fixture.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/server_request_state.h"
#include "thinclient/core/server_task.h"

namespace core_test {
namespace {

// Writes every call into a journal; counts its live instances.
class RecordingProcess : public core::TaskStateProcess {
public:
    explicit RecordingProcess(std::vector<std::string>& journal) : _journal(journal) { ++alive; }
    ~RecordingProcess() override { --alive; }

    void enter() override { _journal.push_back("enter"); }
    void leave() override { _journal.push_back("leave"); }
    void caption(adt::LongString t) override { _journal.push_back(std::string("caption ") + t.c_str()); }
    void progressMin(int v) override { _journal.push_back("min " + std::to_string(v)); }
    void progressMax(int v) override { _journal.push_back("max " + std::to_string(v)); }
    void progressPos(int v) override { _journal.push_back("pos " + std::to_string(v)); }
    void instruction(adt::LongString t) override { _journal.push_back(std::string("instruction ") + t.c_str()); }
    void text(adt::LongString t) override { _journal.push_back(std::string("text ") + t.c_str()); }
    void clearLog() override { _journal.push_back("clear"); }
    void appendLogLine(adt::LongString t) override { _journal.push_back(std::string("line ") + t.c_str()); }
    void resultText(adt::LongString t) override { _journal.push_back(std::string("result ") + t.c_str()); }

    inline static int alive = 0;

private:
    std::vector<std::string>& _journal;
};

class ServerTaskTest : public RequestTaskTest {
protected:
    static void apply(core::Request& task, const std::string& record)
    {
        adt::MemoryBuffer bytes;
        bytes.Assign(record.data(), record.size());
        task.processServerRequestState(bytes);
    }

    std::vector<std::string> journal;
    CapturedServices services;
    RecordingReceiver receiver;
};

TEST_F(ServerTaskTest, RequestCarriesTheBodyAsTraceParameters)
{
    adt::MemoryBuffer body;
    body.Assign("\x01\x04\x03\x00\x00\x00", 6);
    core::ExecuteServerTaskCallbackTask task(&receiver, body, 7001, nullptr);
    EXPECT_EQ(task.query.requestCode, 501u);
    EXPECT_EQ(task.query.nodeId, 7001);
    EXPECT_EQ(task.query.s, -1);
    EXPECT_EQ(bytesOf(task.traceParams), B("\x01\x04\x03\x00\x00\x00"));
    // The request sends the copy, not the caller's buffer.
    EXPECT_EQ(task.query.body, task.traceParams.Data());
    EXPECT_EQ(task.query.bodySize, 6u);
    EXPECT_TRUE(receiver.holds(&task));
}

TEST_F(ServerTaskTest, RecordsBecomeProgressCallsInTheirOrder)
{
    adt::MemoryBuffer body;
    adt::SharedPtr<core::TaskStateProcess> process(new RecordingProcess(journal));
    core::ExecuteServerTaskCallbackTask task(&receiver, body, 7001, process);
    const int readyBefore = core::requestInspector.readyCount;
    apply(task, B("\x0B\x00"                      // 11 enter
                  "\x01\x03" "Cap"                // 1 caption
                  "\x04\x04\x00\x00\x00\x00"      // 4 min 0
                  "\x05\x04\x0A\x00\x00\x00"      // 5 max 10
                  "\x06\x04\x03\x00\x00\x00"      // 6 pos 3
                  "\x08\x04" "Wait"               // 8 instruction
                  "\x07\x04\x01\x00\x00\x00"      // 7: the request's own item, skipped
                  "\x0E\x02" "no"                 // 14: skipped as well
                  "\x03\x05" "line1"              // 3 log line
                  "\x02\x04" "Text"               // 2 text
                  "\x09\x04" "js 1"               // 9 script log
                  "\x0A\x04" "js 2"               // 10 script log
                  "\x0F\x07\x02\x05" "label"      // 15 { 2: label }
                  "\x63\x01" "?"                  // unknown
                  "\x0C\x00"                      // 12 leave
                  "\x10\x04" "Done"));            // 16 result
    const std::vector<std::string> expected = {"enter",       "caption Cap", "min 0",     "max 10",
                                               "pos 3",       "instruction Wait", "line line1", "text Text",
                                               "leave",       "result Done"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(services.scriptLines, (std::vector<std::string>{"js 1", "js 2"}));
    ASSERT_EQ(core::requestInspector.readyCount, readyBefore + 1);
    EXPECT_STREQ(core::requestInspector.ready.Head()->note.c_str(), "label");
    EXPECT_EQ(core::requestInspector.ready.Head()->nodeId, 7001);
    // Counted as a progress record, but the levels stay untouched and the
    // receiver is not asked.
    EXPECT_EQ(task.serverStateNo, 1);
    ASSERT_EQ(task.serverStates.Count(), 1);
    EXPECT_STREQ(task.serverStates[0].caption.c_str(), "");
    const core::ServerRequestState fresh;
    EXPECT_EQ(task.serverStates[0].progressMax, fresh.progressMax);
    EXPECT_EQ(task.serverStates[0].progressPos, fresh.progressPos);
    EXPECT_EQ(task.serverStateLines.Count(), 0);
    EXPECT_TRUE(receiver.journal.empty());
}

TEST_F(ServerTaskTest, WithoutAReceiverOnlyTheScriptLogAndLabelsCount)
{
    adt::MemoryBuffer body;
    core::ExecuteServerTaskCallbackTask task(&receiver, body, 7001, nullptr);
    apply(task, B("\x03\x05" "line1" "\x01\x03" "Cap" "\x0A\x02" "js" "\x0B\x00"));
    apply(task, B("\x09\x03" "js2"));
    EXPECT_EQ(services.scriptLines, (std::vector<std::string>{"js", "js2"}));
    EXPECT_EQ(task.serverStateNo, 2);
    EXPECT_EQ(task.serverStateLines.Count(), 0);
    EXPECT_TRUE(receiver.journal.empty());
}

TEST_F(ServerTaskTest, AReceiversExceptionLeavesTheRecord)
{
    class Failing : public RecordingProcess {
    public:
        using RecordingProcess::RecordingProcess;
        void caption(adt::LongString) override { throw adt::Exception("shown elsewhere"); }
    };
    adt::MemoryBuffer body;
    adt::SharedPtr<core::TaskStateProcess> process(new Failing(journal));
    core::ExecuteServerTaskCallbackTask task(&receiver, body, 1, process);
    EXPECT_THROW(apply(task, B("\x0B\x00" "\x01\x01" "c" "\x0C\x00")), adt::Exception);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter"}));
}

TEST_F(ServerTaskTest, TheTaskReleasesItsReceiverWhenDeleted)
{
    adt::MemoryBuffer body;
    {
        adt::SharedPtr<core::TaskStateProcess> process(new RecordingProcess(journal));
        auto* task = new core::ExecuteServerTaskCallbackTask(&receiver, body, 1, process);
        process = nullptr;
        EXPECT_EQ(RecordingProcess::alive, 1);
        delete task;
    }
    EXPECT_EQ(RecordingProcess::alive, 0);
    EXPECT_EQ(receiver.registered(), 0u);
}

} // namespace
} // namespace core_test
