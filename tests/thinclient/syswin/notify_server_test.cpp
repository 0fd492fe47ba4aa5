// The notification centre against the test application server over TCP:
// notifications pushed in instant messages, merged and stored in the user's
// configuration of type 11, read back after a new login, and a postponed one
// brought back when the clock passes its time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/configurations.h"
#include "thinclient/core/request.h"
#include "thinclient/net/connection_io_thread.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/notify_window.h"

namespace syswin_test {
namespace {

using notify::NotifyView;
using Bytes = std::string;

Bytes item(uint8_t tag, const Bytes& value)
{
    return Bytes{char(tag), char(uint8_t(value.size()))} + value;
}

Bytes dbl(double v)
{
    Bytes out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

// An instant message holding one notification block: topic 9 with the
// notifications given as (id, text) pairs.
Bytes message(const std::vector<std::pair<const char*, const char*>>& notes)
{
    Bytes topic = item(1, dbl(9)) + item(2, "News");
    for (const auto& [id, text] : notes)
        topic += item(5, item(1, "") + item(2, id) + item(3, text));
    return item(13, topic);
}

class NotifyServerTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        server = net_test::startServer({});
    }
    void TearDown() override
    {
        NotifyView::resetForTests();
        ConnectionFixture::TearDown();
    }

    // The server pushes the bytes back as an instant message; the message
    // reaches the centre as the main window's timer hands it over.
    void push(const Bytes& body)
    {
        core::Request request;
        request.query.requestCode = 60063;
        request.query.body = body.data();
        request.query.bodySize = uint32_t(body.size());
        ASSERT_TRUE(complete(request));
        ImMessage* m = nullptr;
        ASSERT_TRUE(pump([&] { return (m = connection().getImMessage()) != nullptr; }));
        NotifyView::instance().checkNotificationMessage(m);
        delete m;
    }
    void loadView()
    {
        NotifyView& v = NotifyView::instance();
        v.initConfig();
        ASSERT_TRUE(pump([&] { return v.configLoaded(); })) << log.text();
        v.check();
        EXPECT_TRUE(v.listLoaded());
        EXPECT_TRUE(v.postponedLoaded());
    }
    void settle()
    {
        ASSERT_TRUE(pump([] { return !serverConnection->hasNetTasks(); }));
    }
};

TEST_F(NotifyServerTest, PushedNotificationsAreStoredAndComeBackAfterANewLogin)
{
    logInTo(*server);
    loadView();
    NotifyView& v = NotifyView::instance();
    EXPECT_EQ(v.topics().count(), 0u);

    push(message({{"a", "first"}, {"b", "second"}}));
    push(message({{"a", "first, changed"}}));
    ASSERT_EQ(v.topics().count(), 1u);
    const notify::Topic& t = *v.topics()[0];
    ASSERT_EQ(t._notifications.count(), 2u);
    EXPECT_EQ(std::string(t._notifications[0]->_text.c_str()), "first, changed");
    EXPECT_EQ(t._notifications[0]->_history.count(), 1u);
    EXPECT_TRUE(v.isBlink());

    // The user reads one and postpones the other by ten seconds.
    t._notifications[0]->_state = notify::nsRead;
    t._notifications[1]->_state = notify::nsPostponed;
    t._notifications[1]->_postponedTo = adt::CurrentDateTime() + 10.0 / 86400;
    v.storePostponedNotifyList();
    v.storeNotifyList();
    settle();

    NotifyView::resetForTests();
    core::resetConfNames();
    logInTo(*server);
    loadView();
    NotifyView& again = NotifyView::instance();
    ASSERT_EQ(again.topics().count(), 1u);
    const notify::Topic& back = *again.topics()[0];
    ASSERT_EQ(back._notifications.count(), 2u);
    EXPECT_EQ(back._notifications[0]->_state, notify::nsRead);
    EXPECT_EQ(back._notifications[0]->_history.count(), 1u);
    EXPECT_EQ(std::string(back._notifications[0]->_history[0]->_text.c_str()), "first");
    EXPECT_EQ(back._notifications[1]->_state, notify::nsPostponed);
    EXPECT_TRUE(again.isActive()) << "stored notifications show steadily";
    EXPECT_EQ(again.unreadCount(), 1);

    clock.advance(11000);
    again.check();
    EXPECT_EQ(back._notifications[1]->_state, notify::nsNew);
    EXPECT_TRUE(again.isBlink());
}

} // namespace
} // namespace syswin_test
