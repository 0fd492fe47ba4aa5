// Opening a node in the web browser: the address, the ticket request and
// how its reply is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_services.h"
#include "request_task_fixture.h"
#include "thinclient/core/tickets.h"

namespace core_test {
namespace {

class TicketsTest : public RequestTaskTest {
protected:
    CapturedServices services;
};

TEST_F(TicketsTest, RequestsCarryTheNodeAndTheOperation)
{
    core::GetTicketsTask task(101, core::GetTicketsTask::OpenNodeInBrowser, "a=b", true);
    EXPECT_EQ(task.query.requestCode, 558u);
    EXPECT_EQ(task.query.nodeId, 0);
    EXPECT_EQ(task.query.s, 0);
    // 1: f64 101, 2: i32 1
    const std::string expected = B("\x01\x08\x00\x00\x00\x00\x00\x40\x59\x40" "\x02\x04\x01\x00\x00\x00");
    EXPECT_EQ(bytesOf(task.query.body, task.query.bodySize), expected);

    RecordingReceiver receiver;
    core::GetTicketsCallbackTask callbackTask(&receiver, 101);
    EXPECT_EQ(callbackTask.query.requestCode, 558u);
    EXPECT_EQ(callbackTask.query.nodeId, 0);
    EXPECT_EQ(bytesOf(callbackTask.query.body, callbackTask.query.bodySize), expected);
    EXPECT_TRUE(receiver.holds(&callbackTask));
}

TEST_F(TicketsTest, AddressesFollowTheServersWebInterface)
{
    struct Case {
        bool https;
        const char* key;
        const char* params;
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {false, "K1", "", "http://srv.corp:8080/openNode/101/?k=K1", "http://srv.corp:8080/openNode/101/?k=***"},
        {true, "K1", "x=1&y=2", "https://srv.corp:8080/openNode/101/?k=K1&x=1&y=2",
         "https://srv.corp:8080/openNode/101/?k=***&x=1&y=2"},
        // Without a key the parameters have no place in the address.
        {false, "", "x=1", "http://srv.corp:8080/openNode/101/", "http://srv.corp:8080/openNode/101/"},
    };
    for (const Case& c : cases) {
        services.urls.clear();
        log.clear();
        services.connect("srv.corp", 8080, c.https);
        EXPECT_TRUE(net::httpOpenNode(101, false, c.key, c.params, false));
        ASSERT_EQ(services.urls.size(), 1u);
        EXPECT_EQ(services.urls[0], c.url);
        EXPECT_TRUE(log.contains(adt::LogInfo, std::string("HttpOpenNode: try to open the url - ") + c.logged))
            << log.text();
        EXPECT_FALSE(log.contains("K1")) << log.text();
        EXPECT_STREQ(net::httpLocationProtocol().c_str(), c.https ? "https:" : "http:");
    }
}

TEST_F(TicketsTest, NoConnectionOrNoHttpPortOpensNothing)
{
    EXPECT_FALSE(net::httpOpenNode(101, false, "K", "", false));
    EXPECT_TRUE(shownByIdle().empty());

    services.connect("srv.corp", 0, false);
    EXPECT_FALSE(net::httpOpenNode(101, true, "K", "", false));
    EXPECT_TRUE(services.urls.empty());
    EXPECT_TRUE(services.queued.empty());
    const std::vector<Dialog> shown = shownByIdle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Для открытия узла необходимо настроить http-port сервера.");
}

TEST_F(TicketsTest, ViaTicketQueuesATicketRequest)
{
    services.connect("srv.corp", 8080, false);
    EXPECT_TRUE(net::httpOpenNode(101, true, "", "p=1", true));
    EXPECT_TRUE(services.urls.empty());
    ASSERT_EQ(services.queued.size(), 1u);
    auto* task = dynamic_cast<core::GetTicketsTask*>(services.queued[0].get());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->nodeId, 101);
    EXPECT_STREQ(task->params.c_str(), "p=1");
    EXPECT_TRUE(task->ticketFlag);
}

TEST_F(TicketsTest, RepliesOpenTheNodeOrShowTheServersError)
{
    struct Case {
        const char* name;
        std::string reply;
        const char* url;        // "" when nothing opens
        const char* dialogDetail;
    };
    const Case cases[] = {
        {"ticket", B("\x04\x03" "T42"), "http://srv:80/openNode/5/?k=T42&p=1", nullptr},
        {"empty error item", B("\x03\x00" "\x04\x03" "T42"), "http://srv:80/openNode/5/?k=T42&p=1", nullptr},
        {"no ticket", B("\x09\x01" "x"), "http://srv:80/openNode/5/", nullptr},
        {"error", B("\x04\x03" "T42" "\x03\x04" "oops"), "", "oops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.urls.clear();
        dialogs().clear();
        services.connect("srv", 80, false);
        core::GetTicketsTask task(5, core::GetTicketsTask::OpenNodeInBrowser, "p=1", false);
        task.asyncSend();
        answer(task, c.reply);
        EXPECT_TRUE(task.isComplete());
        if (*c.url) {
            EXPECT_EQ(services.urls, std::vector<std::string>{c.url});
            EXPECT_TRUE(dialogs().empty());
        } else {
            EXPECT_TRUE(services.urls.empty());
            EXPECT_EQ(dialogs(), (std::vector<Dialog>{{"Запрос rqGetTickets выполнился с ошибками.", c.dialogDetail}}));
        }
    }
}

TEST_F(TicketsTest, AFailedTicketRequestShowsItsOwnDialog)
{
    services.connect("srv", 80, false);
    core::GetTicketsTask task(5, core::GetTicketsTask::OpenNodeInBrowser, "", false);
    task.asyncSend();
    sendAndWrite(task);
    fail(task, "Сбой", "", "подробно");
    EXPECT_TRUE(task.isComplete());
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].text.rfind("Сбой", 0), 0u) << dialogs()[0].text;
    EXPECT_TRUE(services.urls.empty());
}

} // namespace
} // namespace core_test
