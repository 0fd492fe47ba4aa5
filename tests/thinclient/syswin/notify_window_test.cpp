// The notification centre without a server: notification blocks written out
// byte by byte, merging with a history of changed versions, the stored lists,
// postponed notifications on the test clock, deletion, counts and the hint.
#include "thinclient/syswin/notify_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_writer.h"
#include "support/fake_clock.h"
#include "thinclient/net/connection_io_thread.h"

namespace syswin_test {
namespace {

using notify::NotifyView;
using Bytes = std::vector<uint8_t>;

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

// One short item: tag, size, value.
Bytes item(uint8_t tag, const Bytes& value)
{
    Bytes out = {tag, uint8_t(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

// The eight bytes of a double as the machine stores it (little-endian IEEE).
Bytes dbl(double v)
{
    Bytes out(8);
    std::memcpy(out.data(), &v, 8);
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

adt::MemoryBuffer buffer(const Bytes& b)
{
    adt::MemoryBuffer out;
    out.Assign(b.data(), b.size());
    return out;
}

Bytes bytesOf(const adt::MemoryBuffer& b)
{
    return Bytes(b.Data(), b.Data() + b.Size());
}

// A topic with one notification of the given id and text.
Bytes block(double topicId, const char* id, const char* message, std::initializer_list<Bytes> extra = {})
{
    Bytes n = cat({item(1, {}), item(2, text(id)), item(3, text(message))});
    for (const Bytes& e : extra)
        n.insert(n.end(), e.begin(), e.end());
    return cat({item(1, dbl(topicId)), item(2, text("Topic")), item(5, n)});
}

// Lists read outside the centre: their notifications and topics hold each other.
void release(notify::TopicList& list)
{
    for (auto& t : list)
        for (auto& n : t->_notifications) {
            n->_topic = nullptr;
            for (auto& h : n->_history)
                h->_topic = nullptr;
        }
}

class NotifyTest : public ::testing::Test {
protected:
    void TearDown() override { NotifyView::resetForTests(); }

    void push(const Bytes& b)
    {
        adt::MemoryBuffer m = buffer(b);
        view().showNotifyIcon(m);
    }
    static NotifyView& view() { return NotifyView::instance(); }
    static notify::Notify& first() { return *view().topics()[0]->_notifications[0]; }

    vuro_test::FakeClock clock;
};

TEST_F(NotifyTest, ABlockIsReadWithItsDefaults)
{
    const Bytes n1 = cat({
        item(4, {0x01}),             // params before any notification: skipped
        item(1, {}),                 // a notification starts
        item(2, text("n1")),         //
        item(3, text("Hello")),      //
        item(5, dbl(0)),             // icon 0: the default 3490
        item(10, dbl(45300.5)),      // postponed to
        item(11, dbl(1)),            // received: only for the stored list
        item(12, {7, 0, 0, 0}),      // state: only for the stored list
        item(9, dbl(2)),             // skipped
        item(1, {}),                 // a second notification
        item(2, text("n2")),         //
        item(7, dbl(77)),            // its own node
        item(8, text("open")),       // its own activation name
    });
    const Bytes b = cat({
        item(2, text("lost")),       // before any topic: skipped
        item(1, dbl(5)),             // topic 5
        item(2, text("Mail")),       //
        item(3, {0xAA, 0xBB}),       // default params
        item(4, dbl(12)),            // default node
        item(6, text("show")),       // default activation name
        item(8, dbl(0)),             // button image 0: the default 3497
        item(5, n1),                 //
        item(4, dbl(13)),            // after the notifications: reaches none of them
        item(1, dbl(6)),             // a topic without notifications: cleared
        item(10, {}),                //
    });
    push(b);
    ASSERT_EQ(view().topics().count(), 1u);
    const notify::Topic& t = *view().topics()[0];
    EXPECT_EQ(t._id, 5);
    EXPECT_EQ(str(t._caption), "Mail");
    EXPECT_EQ(t._imageId, 3492);
    EXPECT_EQ(t._buttonImageId, 3497);
    EXPECT_EQ(t._nodeId, 13);
    ASSERT_EQ(t._notifications.count(), 2u);
    const notify::Notify& a = *t._notifications[0];
    EXPECT_EQ(str(a._id), "n1");
    EXPECT_EQ(str(a._text), "Hello");
    EXPECT_EQ(a._imageId, 3490);
    EXPECT_EQ(a._state, notify::nsPostponed);
    EXPECT_EQ(a._postponedTo, 45300.5);
    EXPECT_EQ(a._received, adt::CurrentDateTime()) << "received now, not from the block";
    EXPECT_EQ(a._nodeId, 12);
    EXPECT_EQ(str(a._activationName), "show");
    EXPECT_EQ(bytesOf(a._params), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(a._topic.get(), &t);
    const notify::Notify& b2 = *t._notifications[1];
    EXPECT_EQ(b2._state, notify::nsNew);
    EXPECT_EQ(b2._nodeId, 77);
    EXPECT_EQ(str(b2._activationName), "open");
    EXPECT_TRUE(view().isBlink());
}

TEST_F(NotifyTest, ChangedVersionsGoToAHistoryOfTwenty)
{
    push(block(1, "n", "v0"));
    for (int i = 1; i <= 22; ++i) {
        first()._state = i % 2 ? notify::nsRead : notify::nsPostponed;
        clock.advance(1000);
        push(block(1, "n", ("v" + std::to_string(i)).c_str()));
        EXPECT_EQ(first()._state, notify::nsNew) << i;
    }
    const notify::Notify& n = first();
    EXPECT_EQ(str(n._text), "v22");
    ASSERT_EQ(n._history.count(), 20u);
    EXPECT_EQ(str(n._history[0]->_text), "v2") << "the two oldest dropped";
    EXPECT_EQ(str(n._history[19]->_text), "v21");
    EXPECT_FALSE(n._history[19]->hasHistory());
    EXPECT_EQ(n._received, adt::CurrentDateTime());
    EXPECT_EQ(view().topics().count(), 1u);
    EXPECT_EQ(view().topics()[0]->_notifications.count(), 1u);
}

TEST_F(NotifyTest, UnchangedVersionsKeepTheirStateAndNode)
{
    push(block(1, "n", "same", {item(7, dbl(10))}));
    first()._state = notify::nsRead;
    push(block(1, "n", "same", {item(7, dbl(11))}));
    EXPECT_EQ(first()._state, notify::nsRead);
    EXPECT_EQ(first()._nodeId, 10) << "the node is neither compared nor replaced";
    EXPECT_FALSE(first().hasHistory());

    // A new id in the same topic is appended; the topic's fields are replaced.
    push(cat({item(1, dbl(1)), item(2, text("Renamed")),
              item(5, cat({item(1, {}), item(2, text("m")), item(3, text("other"))}))}));
    const notify::Topic& t = *view().topics()[0];
    EXPECT_EQ(str(t._caption), "Renamed");
    ASSERT_EQ(t._notifications.count(), 2u);
    EXPECT_EQ(t._notifications[1]->_topic.get(), &t);
}

TEST_F(NotifyTest, TopicsOfBothKindsStayApartAndOnlyOneIsStored)
{
    push(cat({block(3, "a", "stored"), item(1, dbl(3)), item(10, {}),
              item(5, cat({item(1, {}), item(2, text("b")), item(3, text("kept apart"))}))}));
    ASSERT_EQ(view().topics().count(), 2u);
    EXPECT_FALSE(view().topics()[0]->_notStored);
    EXPECT_TRUE(view().topics()[1]->_notStored);

    adt::MemoryBuffer out;
    view().writeNotifyList(out);
    const Bytes stored = bytesOf(out);
    const std::string asText(stored.begin(), stored.end());
    EXPECT_NE(asText.find("stored"), std::string::npos);
    EXPECT_EQ(asText.find("kept apart"), std::string::npos);
}

TEST_F(NotifyTest, TheStoredListIsWrittenFieldByField)
{
    push(block(2, "id", "hi", {item(5, dbl(7))}));
    notify::Notify& n = first();
    n._state = notify::nsRead;
    notify::Topic& t = *view().topics()[0];
    const double received = t._received;
    adt::MemoryBuffer out;
    view().writeNotifyList(out);
    const Bytes expectedItem = cat({
        item(1, {}), item(2, text("id")), item(3, text("hi")), item(4, {}), item(7, dbl(0)), item(8, {}),
        item(5, dbl(7)), item(10, dbl(0)), item(6, dbl(0)), item(11, dbl(n._received)), item(12, {2, 0, 0, 0}),
    });
    const Bytes expected = cat({
        item(1, dbl(2)), item(2, text("Topic")), item(3, {}), item(4, dbl(0)), item(6, {}), item(7, dbl(3492)),
        item(8, dbl(3497)), item(9, dbl(0)), item(11, dbl(received)), item(5, expectedItem),
    });
    Bytes got = bytesOf(out);
    ASSERT_TRUE(got.size() == expected.size() || got.size() == expected.size() + 2) << got.size();
    // The writer may close the stream with its end marker.
    if (got.size() == expected.size() + 2) {
        EXPECT_EQ((Bytes(got.end() - 2, got.end())), (Bytes{0, 0}));
    }
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(got, expected);
}

TEST_F(NotifyTest, TheStoredListReadsBackWithStatesAndHistory)
{
    push(block(1, "n", "v0"));
    push(block(1, "n", "v1"));
    push(block(4, "p", "later", {item(10, dbl(adt::CurrentDateTime() + 1))}));
    first()._state = notify::NotifyState(7);
    adt::MemoryBuffer stored;
    view().writeNotifyList(stored);
    adt::MemoryBuffer postponed;
    view().writePostponedNotifyList(postponed);

    NotifyView::resetForTests();
    notify::TopicList back;
    view().getTopicsList(stored, back, true);
    ASSERT_EQ(back.count(), 2u);
    const notify::Notify& n = *back[0]->_notifications[0];
    EXPECT_EQ(n._state, notify::nsUnknown) << "state 7 reads back as unknown";
    ASSERT_EQ(n._history.count(), 1u);
    EXPECT_EQ(str(n._history[0]->_text), "v0");
    EXPECT_EQ(back[1]->_notifications[0]->_state, notify::nsPostponed);

    notify::TopicList onlyPostponed;
    view().getTopicsList(postponed, onlyPostponed, false);
    ASSERT_EQ(onlyPostponed.count(), 1u);
    EXPECT_EQ(onlyPostponed[0]->_id, 4);
    EXPECT_EQ(onlyPostponed[0]->_notifications[0]->_state, notify::nsPostponed);
    release(back);
    release(onlyPostponed);
}

TEST_F(NotifyTest, PostponedNotificationsComeBackAfterTheirTime)
{
    const adt::DateTime due = adt::CurrentDateTime() + 10.0 / 86400;
    push(block(1, "p", "later", {item(10, dbl(due))}));
    view().setActive();
    clock.advance(10000);
    ASSERT_EQ(adt::CurrentDateTime(), due);
    view().check();
    EXPECT_EQ(first()._state, notify::nsPostponed) << "not yet due at its exact time";
    EXPECT_TRUE(view().isActive());
    clock.advance(500);
    view().check();
    EXPECT_EQ(first()._state, notify::nsNew);
    EXPECT_TRUE(view().isBlink());
}

TEST_F(NotifyTest, TheButtonGetsOneImagePerTopicAndTheHint)
{
    static std::vector<int> images;
    static std::string hint;
    static const notify::NotifyButtonServices services{
        .setNewNotifications =
            [](Fl_Widget*, const adt::Array<int>& ids, const adt::LongString& text) {
                images.assign(ids.begin(), ids.end());
                hint = text.c_str();
            },
        .setHint = [](Fl_Widget*, const adt::LongString& text) { hint = "hint only: " + std::string(text.c_str()); },
    };
    notify::installNotifyButtonServices(&services);
    images.clear();
    hint.clear();
    push(block(1, "a", "first"));
    EXPECT_TRUE(images.empty()) << "no button registered";
    Fl_Widget* button = reinterpret_cast<Fl_Widget*>(&images);
    view().setNotifyButton(button);
    push(cat({block(1, "a", "first"), block(2, "b", "second"), item(8, dbl(640.7))}));
    EXPECT_EQ(images, (std::vector<int>{3497, 640}));
    EXPECT_EQ(hint, "Новых сообщений: 2\nВсего: 2");

    first()._state = notify::nsPostponed;
    first()._postponedTo = adt::CurrentDateTime() - 1.0 / 86400;
    view().check();
    EXPECT_EQ(hint, "hint only: Новых сообщений: 2\nВсего: 2");
    view().setNotifyButton(nullptr);
}

ImMessage message(const Bytes& b)
{
    ImMessage m;
    m.data.Assign(b.data(), b.size());
    return m;
}

// An instant message whose topic's button image is 1e300: converted to int
// for the button it was undefined behaviour.
TEST_F(NotifyTest, ImageIdsNoIntHoldsStandForTheOwnImage)
{
    const Bytes im = {
        0x0D, 0x1F,                                                 // notification block
        0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40, // topic 5
        0x08, 0x08, 0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4, 0x37, 0x7E, // button image 1e300
        0x05, 0x09, 0x01, 0x00, 0x02, 0x02, 'n', '1', 0x03, 0x01, 'x',
    };
    static std::vector<int> images;
    static const notify::NotifyButtonServices services{
        .setNewNotifications = [](Fl_Widget*, const adt::Array<int>& ids,
                                  const adt::LongString&) { images.assign(ids.begin(), ids.end()); },
    };
    const notify::NotifyButtonServices* saved = notify::installNotifyButtonServices(&services);
    images.clear();
    view().setNotifyButton(reinterpret_cast<Fl_Widget*>(&images));
    const ImMessage m = message(im);
    view().checkNotificationMessage(&m);
    ASSERT_EQ(view().topics().count(), 1u);
    EXPECT_EQ(view().topics()[0]->_buttonImageId, 3497);
    EXPECT_EQ(images, (std::vector<int>{3497}));
    int topics = 0, total = 0, unread = 0;
    view().getCommonInfo(topics, total, unread);
    EXPECT_EQ(view().buttonImageId(), 3497);
    view().setNotifyButton(nullptr);
    notify::installNotifyButtonServices(saved);
    NotifyView::resetForTests();

    // Each image id of a topic and of a notification, at the edges of int.
    struct Row {
        double id;
        double topicImage, buttonImage, notifyImage;
    };
    const Row rows[] = {
        {2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0},
        {-2147483648.0, -2147483648.0, -2147483648.0, -2147483648.0},
        {2147483648.0, 3492, 3497, 3490},
        {-2147483649.0, 3492, 3497, 3490},
        {-1e300, 3492, 3497, 3490},
        {INFINITY, 3492, 3497, 3490},
        {NAN, 3492, 3497, 3490},
        {17.5, 17.5, 17.5, 17.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        push(cat({item(1, dbl(1)), item(7, dbl(r.id)), item(8, dbl(r.id)),
                  item(5, cat({item(1, {}), item(2, text("a")), item(5, dbl(r.id))}))}));
        ASSERT_EQ(view().topics().count(), 1u);
        EXPECT_EQ(view().topics()[0]->_imageId, r.topicImage);
        EXPECT_EQ(view().topics()[0]->_buttonImageId, r.buttonImage);
        EXPECT_EQ(first()._imageId, r.notifyImage);
        NotifyView::resetForTests();
    }
}

// A notification block cut inside a notification's id: the read fails, the
// centre keeps what it had, and the topic and the notification read so far,
// which hold each other, are let go (the leak check sees them otherwise).
TEST_F(NotifyTest, ABlockCutShortLeavesTheCentreAndLeaksNothing)
{
    const Bytes im = {
        0x0D, 0x12,                                                 // notification block
        0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40, // topic 5
        0x05, 0x06,                                                 // its notifications
        0x01, 0x00,                                                 // one starts
        0x02, 0x08, 'a', 'b',                                       // an id of 8 bytes, 2 there
    };
    push(block(1, "a", "first"));
    const ImMessage m = message(im);
    EXPECT_THROW(view().checkNotificationMessage(&m), adt::Exception);
    ASSERT_EQ(view().topics().count(), 1u);
    EXPECT_EQ(view().topics()[0]->_id, 1);

    // The same bytes as a stored list.
    adt::MemoryBuffer stored = buffer(Bytes(im.begin() + 2, im.end()));
    notify::TopicList list;
    EXPECT_THROW(view().getTopicsList(stored, list, true), adt::Exception);
    EXPECT_EQ(list.count(), 0u);
}

TEST_F(NotifyTest, CountsHintAndDeletion)
{
    push(cat({block(1, "a", "first", {item(5, dbl(1))}), item(8, dbl(501))}));
    int topics = 0, total = 0, unread = 0;
    view().getCommonInfo(topics, total, unread);
    EXPECT_EQ(str(view().getHintText()), "Новое сообщение: first\nВсего: 1");
    EXPECT_EQ(view().buttonImageId(), 501);
    int image = 0;
    EXPECT_TRUE(view().existNonReadedNotifications(image));
    EXPECT_EQ(image, 501);

    push(block(2, "b", "second"));
    view().getCommonInfo(topics, total, unread);
    EXPECT_EQ(topics, 2);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(unread, 2);
    EXPECT_EQ(str(view().getHintText()), "Новых сообщений: 2\nВсего: 2");

    adt::SharedPtr<notify::Notify> a = view().topics()[0]->_notifications[0];
    view().deleteNotification(a);
    ASSERT_EQ(view().topics().count(), 1u) << "its topic had no other notification";
    view().topics()[0]->_notifications[0]->_state = notify::nsRead;
    view().getCommonInfo(topics, total, unread);
    EXPECT_EQ(unread, 0);
    EXPECT_FALSE(view().existNonReadedNotifications(image));
    EXPECT_EQ(str(view().getHintText()), "Новых сообщений: 0\nВсего: 1");

    // A block whose topics are all empty clears the centre.
    view().setActive();
    push(cat({item(1, dbl(2)), item(2, text("Empty"))}));
    EXPECT_EQ(view().topics().count(), 0u);
    EXPECT_TRUE(view().isBlink());
    EXPECT_EQ(str(view().getHintText()), "Новых сообщений: 0\nВсего: 0");
}

} // namespace
} // namespace syswin_test
