// The scheduled job request (507) of the test server, asked directly: a job
// is started and stopped, its state comes back as an entry of its id and
// its state record; malformed requests and other nodes are refused.
#include "testserver/fixtures.h"
#include "testserver/job_handlers.h"
#include "tools/testserver/testserver_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace testserver_test {
namespace {

using testserver::RequestHeader;
using testserver::RequestOutcome;

class JobHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = testserver::Fixtures::load(demoFixtures());
        job = fixtures.addNode(0, 51, "Задание").id;
    }
    RequestOutcome ask(double node, const std::string& body, int32_t s = -1)
    {
        RequestHeader h;
        h.code = 507;
        h.nodeId = node;
        h.s = s;
        return testserver::answerSchedInfo(fixtures, h, body);
    }
    // Item 1, the job's id, then item 202 with the state record.
    std::string entry(const std::string& record) const
    {
        std::string id(8, '\0');
        std::memcpy(id.data(), &job, 8);
        return std::string("\x01\x08", 2) + id + "\xCA" + char(record.size()) + record;
    }

    testserver::Fixtures fixtures;
    double job = 0;
};

TEST_F(JobHandlers, AJobRunsFromItsStartUntilItsStop)
{
    const std::string query("\x01\x00", 2), start("\x05\x00", 2), stop("\x06\x00", 2);
    const std::string running("\x02\x00", 2);
    struct Step {
        const std::string& body;
        std::string reply;
    } steps[] = {
        {query, entry("")}, {start, entry(running)}, {query, entry(running)}, {stop, entry("")}, {query, entry("")},
    };
    for (const Step& step : steps) {
        const RequestOutcome r = ask(job, step.body);
        ASSERT_FALSE(r.failed) << r.errorText << " " << r.errorDetail;
        EXPECT_EQ(r.data, step.reply);
    }
}

TEST_F(JobHandlers, MalformedRequestsAndOtherNodesAreRefused)
{
    struct Case {
        const char* name;
        double node;
        std::string body;
        int32_t s;
        const char* text;
    } cases[] = {
        {"no command", job, "", -1, "Неверные параметры запроса"},
        {"two commands", job, std::string("\x01\x00\x05\x00", 4), -1, "Неверные параметры запроса"},
        {"unknown item", job, std::string("\x02\x00", 2), -1, "Неверные параметры запроса"},
        {"command with a value", job, std::string("\x05\x01\x01", 3), -1, "Неверные параметры запроса"},
        {"extra field not -1", job, std::string("\x05\x00", 2), 0, "Неверные параметры запроса"},
        {"unknown node", 987654, std::string("\x05\x00", 2), -1, "Узел не найден"},
        {"a form", 101, std::string("\x05\x00", 2), -1, "Узел не является запланированным заданием"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestOutcome r = ask(c.node, c.body, c.s);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.errorText, c.text);
    }
    EXPECT_EQ(ask(job, std::string("\x01\x00", 2)).data, entry("")) << "refused starts left the job idle";
}

} // namespace
} // namespace testserver_test
