// The user's bookmarks at the test application server: stored as ten
// little-endian doubles in the bookmarks configuration, read back after a
// new login; a stored value of another length is ignored, and slots set
// before the stored ones arrive give way to them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adt/adt_buffer.h"
#include "net_test_support.h"
#include "thinclient/core/configurations.h"
#include "thinclient/syswin/mtd_tree.h"

namespace net_test {
namespace {

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

class BookmarksServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        server = startServer({});
        logInTo(*server, "admin", "admin");
    }

    std::unique_ptr<gui::Bookmarks> loadedBookmarks()
    {
        auto b = std::make_unique<gui::Bookmarks>(serverConnection);
        EXPECT_TRUE(pump([&] { return b->configuration.cache.get() != nullptr; })) << log.text();
        return b;
    }

    // The stored configuration as a new process would see it.
    std::unique_ptr<core::Configuration> freshConfiguration()
    {
        core::resetConfNames();
        core::CompleteWaiter waiter;
        auto conf = std::make_unique<core::Configuration>(serverConnection);
        conf->load(core::ConfigurationType(10), &waiter, 0);
        EXPECT_TRUE(pump([&] { return conf->cache.get() != nullptr; })) << log.text();
        return conf;
    }

    void settle()
    {
        ASSERT_TRUE(pump([] { return !serverConnection->_netTasks.isEmpty(); }));
    }

    void storeTopic(const std::string& bytes)
    {
        std::unique_ptr<core::Configuration> conf = freshConfiguration();
        adt::MemoryBuffer value;
        value.Assign(bytes.data(), bytes.size());
        conf->setTopic(0, "BOOKMARKS", value);
        conf->store();
        settle();
    }
};

TEST_F(BookmarksServerTest, StoredSlotsComeBackAfterANewLogin)
{
    std::unique_ptr<gui::Bookmarks> marks = loadedBookmarks();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(marks->getBookmarkIndex(i), 0) << i;
    marks->setBookmark('3', 101);
    marks->setBookmark('0', 2.5);
    marks->setBookmark('a', 7);
    marks->setBookmark('9', 4294967297.0);
    settle();
    marks.reset();

    std::unique_ptr<core::Configuration> conf = freshConfiguration();
    adt::MemoryBuffer stored;
    conf->getTopic(0, "BOOKMARKS", stored);
    const std::string expected(
        "\x00\x00\x00\x00\x00\x00\x04\x40" // '0': 2.5
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x40\x59\x40" // '3': 101
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x10\x00\x00\x00\xF0\x41", // '9': 2^32 + 1
        80);
    EXPECT_EQ(bytesOf(stored), expected);
    conf.reset();

    logInTo(*server, "admin", "admin");
    core::resetConfNames();
    marks = loadedBookmarks();
    EXPECT_EQ(marks->getBookmark('3'), 101);
    EXPECT_EQ(marks->getBookmark('0'), 2.5);
    EXPECT_EQ(marks->getBookmark('9'), 4294967297.0);
    EXPECT_EQ(marks->getBookmarkIndex(3), 101);
    EXPECT_EQ(marks->getBookmark('1'), 0);
    EXPECT_EQ(marks->getBookmark('a'), 0) << "not a digit";
    EXPECT_EQ(marks->getBookmark('/'), 0);
    EXPECT_EQ(marks->getBookmarkIndex(10), 0);
    EXPECT_EQ(marks->getBookmarkIndex(-1), 0);
}

TEST_F(BookmarksServerTest, OtherLengthsAreIgnoredAndEarlySlotsGiveWayToTheStoredOnes)
{
    storeTopic(std::string(79, '\x11'));
    std::unique_ptr<gui::Bookmarks> marks = loadedBookmarks();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(marks->getBookmarkIndex(i), 0) << i;
    marks.reset();

    std::string slots(80, '\0');
    slots.replace(5 * 8, 8, std::string("\x00\x00\x00\x00\x00\x80\x40\x40", 8)); // 33
    storeTopic(slots);
    core::resetConfNames();
    marks = std::make_unique<gui::Bookmarks>(serverConnection);
    marks->setBookmark('1', 9);
    EXPECT_EQ(marks->getBookmark('1'), 9) << "held until the stored ones arrive";
    ASSERT_TRUE(pump([&] { return marks->configuration.cache.get() != nullptr; }));
    EXPECT_EQ(marks->getBookmark('1'), 0);
    EXPECT_EQ(marks->getBookmark('5'), 33);
}

} // namespace
} // namespace net_test
