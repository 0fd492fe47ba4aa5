// Server tasks, browser tickets, update information and audit events end to
// end: the client's tasks against the test application server over TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "net_test_support.h"
#include "thinclient/core/audit_event.h"
#include "thinclient/core/captured_services.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/server_task.h"
#include "thinclient/core/tickets.h"
#include "thinclient/core/update_info_request.h"

namespace net_test {
namespace {

using testserver_test::ServerProcess;

class Journal : public core::TaskStateProcess {
public:
    explicit Journal(std::vector<std::string>& lines) : _lines(lines) {}
    void enter() override { _lines.push_back("enter"); }
    void leave() override { _lines.push_back("leave"); }
    void caption(adt::LongString t) override { _lines.push_back(std::string("caption ") + t.c_str()); }
    void progressMin(int v) override { _lines.push_back("min " + std::to_string(v)); }
    void progressMax(int v) override { _lines.push_back("max " + std::to_string(v)); }
    void progressPos(int v) override { _lines.push_back("pos " + std::to_string(v)); }
    void instruction(adt::LongString t) override { _lines.push_back(std::string("instruction ") + t.c_str()); }
    void text(adt::LongString t) override { _lines.push_back(std::string("text ") + t.c_str()); }
    void clearLog() override { _lines.push_back("clear"); }
    void appendLogLine(adt::LongString t) override { _lines.push_back(std::string("line ") + t.c_str()); }
    void resultText(adt::LongString t) override { _lines.push_back(std::string("result ") + t.c_str()); }

private:
    std::vector<std::string>& _lines;
};

class Outcomes : public core::RequestCallback {
public:
    void requestComplete(core::RequestCallbackTask* task) override
    {
        replies.emplace_back(reinterpret_cast<const char*>(task->resultContent.Data()), task->resultContent.Size());
        ++finished;
        RequestCallback::requestComplete(task);
    }
    void requestError(core::RequestCallbackTask* task) override
    {
        errors.push_back(task->failureText.c_str());
        ++finished;
        RequestCallback::requestError(task);
    }
    std::vector<std::string> replies;
    std::vector<std::string> errors;
    int finished = 0;
};

std::vector<std::string>& shownDialogs()
{
    static std::vector<std::string> shown;
    return shown;
}

const core::DialogServices recordingDialogs{
    .errorDialog =
        [](const char* text, const char* detail, bool) {
            shownDialogs().push_back(std::string(text) + " | " + (detail ? detail : ""));
        },
};

class ServerTasksServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        // After the fixture's reset of the hooks, which would drop its recorders.
        services = std::make_unique<core_test::CapturedServices>();
        shownDialogs().clear();
        _previousDialogs = core::installDialogServices(&recordingDialogs);
    }
    void TearDown() override
    {
        ConnectionFixture::TearDown();
        services.reset();
        core::installDialogServices(_previousDialogs);
    }

    // The value of "k=" in the server's ticket event.
    std::string issuedTicket(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            const auto at = line.find("event ticket node=101 k=");
            if (at != std::string::npos)
                return line.substr(at + 24);
        }
        return {};
    }

    std::unique_ptr<core_test::CapturedServices> services;
    const core::DialogServices* _previousDialogs = nullptr;
};

TEST_F(ServerTasksServerTest, ServerTaskProgressReachesTheReceiver)
{
    loggedIn();
    std::vector<std::string> journal;
    Outcomes outcomes;
    adt::MemoryTaggedWriter params;
    params.PutUint32(1, 2);
    params.PutUtf8(2, "отчет");
    adt::MemoryBuffer body;
    params.Flush();
    params.AssignTo(body);
    connection().addNetTask(new core::ExecuteServerTaskCallbackTask(&outcomes, body, 102, new Journal(journal)));
    ASSERT_TRUE(pump([&] { return outcomes.finished == 1; }));
    ASSERT_EQ(outcomes.replies.size(), 1u) << testing::PrintToString(outcomes.errors);

    const std::vector<std::string> expected = {
        "enter", "caption Серверная задача Продажи", "min 0", "max 2", "instruction Подождите",
        "pos 1", "line Шаг 1 из 2", "pos 2", "line Шаг 2 из 2",
        "leave", "text Готово", "result Выполнено шагов: 2"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(services->scriptLines, (std::vector<std::string>{"step 1", "step 2"}));
    adt::TaggedBufferReader reply(outcomes.replies[0].data(), outcomes.replies[0].size());
    uint32_t steps = 0;
    reply.GetUint32(1, steps);
    adt::LongString label;
    reply.GetUtf8(2, label);
    EXPECT_EQ(steps, 2u);
    EXPECT_STREQ(label.c_str(), "отчет");
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "code=501 node=102 s=-1")) << testing::PrintToString(lines);
    EXPECT_TRUE(logHas(lines, "event server-task node=102 steps=2"));
}

TEST_F(ServerTasksServerTest, AServerTaskOnAnUnknownNodeFails)
{
    loggedIn();
    Outcomes outcomes;
    adt::MemoryBuffer body;
    connection().addNetTask(new core::ExecuteServerTaskCallbackTask(&outcomes, body, 999, nullptr));
    ASSERT_TRUE(pump([&] { return outcomes.finished == 1; }));
    ASSERT_EQ(outcomes.errors.size(), 1u);
    EXPECT_NE(outcomes.errors[0].find("Узел не найден"), std::string::npos) << outcomes.errors[0];
}

TEST_F(ServerTasksServerTest, ATicketOpensTheNodeInTheBrowser)
{
    loggedIn({"http-port=8080"});
    EXPECT_EQ(connection()._info.httpPort, 8080);
    ASSERT_TRUE(net::httpOpenNode(101, true, "", "p=1", false));
    ASSERT_TRUE(pump([&] { return !services->urls.empty(); }));
    const std::string ticket = issuedTicket(receiveLog(*server));
    ASSERT_EQ(ticket.size(), 32u);
    EXPECT_EQ(services->urls, std::vector<std::string>{"http://localhost:8080/openNode/101/?k=" + ticket + "&p=1"});
    EXPECT_TRUE(log.contains(adt::LogInfo, "HttpOpenNode: try to open the url - http://localhost:8080/openNode/101/?k=***&p=1"));
    EXPECT_FALSE(log.contains(ticket)) << log.text();
    EXPECT_TRUE(shownDialogs().empty());
}

TEST_F(ServerTasksServerTest, ATicketForAnUnknownNodeShowsTheServersText)
{
    loggedIn({"http-port=8080"});
    ASSERT_TRUE(net::httpOpenNode(999, true, "", "", false));
    ASSERT_TRUE(pump([&] { return !shownDialogs().empty(); }));
    EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Запрос rqGetTickets выполнился с ошибками. | Узел не найден"});
    EXPECT_TRUE(services->urls.empty());
}

TEST_F(ServerTasksServerTest, WithoutAnHttpPortNothingIsAsked)
{
    loggedIn();
    EXPECT_FALSE(net::httpOpenNode(101, true, "", "", false));
    EXPECT_FALSE(logHas(receiveLog(*server), "code=558"));
}

TEST_F(ServerTasksServerTest, AboutInformationComesToTheReceiver)
{
    loggedIn();
    Outcomes outcomes;
    auto* task = new core::GetUpdateInfoRequestTask;
    connection().addNetTask(task->getAboutInfo(&outcomes, 1));
    auto* renewal = new core::GetUpdateInfoRequestTask;
    renewal->getRenewalUpdateInfo("Пакет 2");
    renewal->attachCallback(&outcomes);
    connection().addNetTask(renewal);
    ASSERT_TRUE(pump([&] { return outcomes.finished == 2; }));
    ASSERT_EQ(outcomes.replies.size(), 2u) << testing::PrintToString(outcomes.errors);
    adt::TaggedBufferReader about(outcomes.replies[0].data(), outcomes.replies[0].size());
    adt::LongString version, database;
    about.GetUtf8(1, version);
    about.GetUtf8(2, database);
    EXPECT_STREQ(version.c_str(), "5.2.3034.1");
    EXPECT_STREQ(database.c_str(), "demo");
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "event server-info about client")) << testing::PrintToString(lines);
    EXPECT_TRUE(logHas(lines, "event server-info text=\"Пакет 2\""));
}

TEST_F(ServerTasksServerTest, AnAuditEventIsRegisteredAndClosed)
{
    loggedIn();
    services->ids.push_back(880001);
    Outcomes outcomes;
    connection().addNetTask(
        new core::RegisterAuditEventTask(&outcomes, 101, core::AuditEventStart, "из ссылки", 102, 7));
    ASSERT_TRUE(pump([&] { return outcomes.finished == 1; }));
    ASSERT_EQ(outcomes.replies.size(), 1u) << testing::PrintToString(outcomes.errors);
    // The closing event is sent on its own; the server's log is the only
    // place that shows it arrived.
    int frames = 0;
    ASSERT_TRUE(pump([&] { return ++frames % 10 == 0 && logHas(receiveLog(*server), "audit-close"); }));
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "event audit-open id=880001 node=101 node2=102 class=3 extra=7 text=\"из ссылки\""))
        << testing::PrintToString(lines);
    EXPECT_TRUE(logHas(lines, "event audit-close id=880001 node=101 node2=102"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "open [node: 101, node2: 102]"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "close [node: 101, node2: 102]"));
}

} // namespace
} // namespace net_test
