#include "thinclient/syswin/launch_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_file.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "support/hex_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/widgets/theme.h"

namespace {

using vuro_test::hexBytes;

std::string bytesOf(const char* hex)
{
    auto v = hexBytes(hex);
    return std::string(v.begin(), v.end());
}

// Two saved connections, the second the last used, and a wheel step of 3.
const char* const TwoItemsFile =
    "01 18"                              // item, 24 bytes
    "  01 08 73 72 76 3a 35 30 30 31"    //   server "srv:5001"
    "  02 04 62 61 73 65"                //   agent "base"
    "  03 04 c8 e2 e0 ed"                //   user "Иван" in Windows-1251
    "  06 00"                            //   ask for login
    "01 14"                              // item, 20 bytes
    "  01 01 68"                         //   server "h"
    "  08 05 07 0b e6 97 a5"             //   caption "日": marker and UTF-8
    "  09 00"                            //   domain authentication
    "  05 02 89 50"                      //   icon bytes
    "  0a 02 2f 77"                      //   working-copy path "/w"
    "02 00"                              // the item before is the last used
    "03 04 03 00 00 00";                 // wheel step 3

int errorDialogs = 0;
std::string lastErrorText;
void countErrorDialog(const char* text, const char*, bool)
{
    ++errorDialogs;
    lastErrorText = text;
}

class LaunchConfigurationTest : public vuro_test::TempDirTest {
protected:
    void SetUp() override
    {
        core::commonConfigFolderPath = dir().c_str();
        errorDialogs = 0;
        core::installDialogServices(&dialogs);
    }
    std::string launchFile() const { return file("launch/default"); }
    std::string storedBytes(gui::LaunchConfiguration& config)
    {
        adt::MemoryTaggedWriter writer;
        config.store(writer, config.lastUsedItem);
        writer.Flush();
        adt::MemoryBuffer bytes;
        writer.AssignTo(bytes);
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }

    core::DialogServices dialogs{.errorDialog = countErrorDialog};
};

TEST_F(LaunchConfigurationTest, ReadsEveryFieldAndWritesTheSameBytesBack)
{
    _dir.write("launch/default", bytesOf(TwoItemsFile));
    gui::LaunchConfiguration config;
    ASSERT_EQ(config.items.count(), 2u);
    const gui::LaunchItem& a = *config.items[0];
    EXPECT_STREQ(a.server.c_str(), "srv:5001");
    EXPECT_STREQ(a.agent.c_str(), "base");
    EXPECT_STREQ(a.user.c_str(), "Иван");
    EXPECT_EQ(a.flags, gui::LaunchItem::ASK_FOR_LOGIN);
    const gui::LaunchItem& b = *config.items[1];
    EXPECT_STREQ(b.caption.c_str(), "日");
    EXPECT_EQ(b.flags, gui::LaunchItem::DOMAIN_AUTHENTICATION);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.icon.Data()), b.icon.Size()), "\x89P");
    ASSERT_EQ(b.workingCopyPaths.count(), 1u);
    EXPECT_STREQ(b.workingCopyPaths[0].c_str(), "/w");
    EXPECT_EQ(config.lastUsedItem.get(), config.items[1].get());
    EXPECT_EQ(theme::scrollLineCountScrolledByMouseWheel, 3);
    EXPECT_FALSE(config.modified());

    EXPECT_EQ(storedBytes(config), bytesOf(TwoItemsFile));
    EXPECT_EQ(errorDialogs, 0);
}

TEST_F(LaunchConfigurationTest, DestroyedWritesOnlyWhenAskedAndChanged)
{
    {
        gui::LaunchConfiguration config;
        EXPECT_TRUE(config.items.count() == 0 && !config.lastUsedItem);
        config.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY;
    }
    EXPECT_FALSE(adt::File::IsExists(launchFile().c_str()));
    {
        gui::LaunchConfiguration config;
        config.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY;
        adt::SharedPtr<gui::LaunchItem> item(new gui::LaunchItem);
        item->server = "h";
        // The user is not kept for an operating-system login.
        item->user = "ignored";
        item->flags = gui::LaunchItem::DOMAIN_AUTHENTICATION | gui::LaunchItem::MODIFIED;
        config.items.pushBack(item);
        config.lastUsedItem = item;
    }
    EXPECT_EQ(vuro_test::TempDir::read(launchFile()), bytesOf("01 05 01 01 68 09 00 02 00"));

    // A longer old file is cut to the new contents.
    _dir.write("launch/default", bytesOf(TwoItemsFile));
    {
        gui::LaunchConfiguration config;
        config.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY;
        config.items.deleteAt(1);
        config.lastUsedItem = nullptr;
        config.lineCountScrolledByMouseWheel(1);
    }
    EXPECT_EQ(vuro_test::TempDir::read(launchFile()),
              bytesOf("01 18 01 08 73 72 76 3a 35 30 30 31 02 04 62 61 73 65 03 04 c8 e2 e0 ed 06 00"));
}

TEST_F(LaunchConfigurationTest, AFailedWriteOnDestructionIsReportedLater)
{
    // A folder where the file should be: it cannot be opened for writing.
    _dir.write("launch/default/x", "");
    vuro_test::LogCapture log;
    {
        gui::LaunchConfiguration config;
        // Reading it failed too, and said so.
        EXPECT_EQ(errorDialogs, 1);
        config.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY;
        config.lineCountScrolledByMouseWheel(2);
        EXPECT_THROW(config.store(1, nullptr), std::exception);
        EXPECT_NO_THROW(config.store(0, nullptr));
    }
    EXPECT_EQ(errorDialogs, 1);
    core::globalAsyncErrors.idle();
    EXPECT_EQ(errorDialogs, 2);
}

TEST_F(LaunchConfigurationTest, LastUsedMarkIsNeverPutOnAnotherItem)
{
    gui::LaunchConfiguration config;
    adt::SharedPtr<gui::LaunchItem> first(new gui::LaunchItem);
    first->agent = "a";
    adt::SharedPtr<gui::LaunchItem> empty(new gui::LaunchItem);
    config.items.pushBack(empty);
    config.items.pushBack(first);
    config.items.pushBack(empty);
    config.lastUsedItem = empty;
    EXPECT_EQ(storedBytes(config), bytesOf("01 03 02 01 61"));
    config.lastUsedItem = first;
    EXPECT_EQ(storedBytes(config), bytesOf("01 03 02 01 61 02 00"));
}

TEST_F(LaunchConfigurationTest, DamagedFileKeepsTheCompleteItemsAndShowsTheErrorOnce)
{
    std::string damaged = bytesOf(TwoItemsFile).substr(0, 26 + 12);
    _dir.write("launch/default", damaged);
    vuro_test::LogCapture log;
    {
        gui::LaunchConfiguration config;
        config.flags |= gui::LaunchConfiguration::STORE_ON_DESTROY;
        ASSERT_EQ(config.items.count(), 1u);
        EXPECT_STREQ(config.items[0]->user.c_str(), "Иван");
    }
    EXPECT_EQ(errorDialogs, 1);
    EXPECT_TRUE(log.contains(adt::LogError, "Error in launch config load: ")) << log.text();
    EXPECT_EQ(vuro_test::TempDir::read(launchFile()), damaged);
}

TEST_F(LaunchConfigurationTest, WheelStepFromTheFile)
{
    struct Row {
        const char* bytes;
        int expected;
    } rows[] = {
        {"03 04 07 00 00 00", 7},
        {"03 04 01 00 00 00", 1},
        // Zero and negative steps would stop or reverse scrolling.
        {"03 04 00 00 00 00", 1},
        {"03 04 fe ff ff ff", 1},
    };
    for (const Row& row : rows) {
        theme::scrollLineCountScrolledByMouseWheel = 5;
        _dir.write("launch/default", bytesOf(row.bytes));
        gui::LaunchConfiguration config;
        EXPECT_EQ(config.lineCountScrolledByMouseWheel(), row.expected) << row.bytes;
        EXPECT_EQ(storedBytes(config), row.expected > 1 ? bytesOf(row.bytes) : std::string()) << row.bytes;
    }
}

TEST_F(LaunchConfigurationTest, ProfileNamesAFileInsideTheLaunchFolderOnly)
{
    struct Row {
        const char* profile;
        const char* name;
    } rows[] = {
        {"", "default"}, {"work", "work"}, {"Склад", "Склад"},
        {"../x", "default"}, {"a/b", "default"}, {"..", "default"}, {".", "default"},
    };
    for (const Row& row : rows) {
        core::clientProfile = row.profile;
        vuro_test::LogCapture log;
        EXPECT_STREQ(gui::launchProfileName().c_str(), row.name) << row.profile;
        EXPECT_EQ(log.contains(adt::LogWarning, "default"), std::string(row.name) == "default" && *row.profile)
            << row.profile;
    }
}

TEST(LaunchItemTest, AssignmentMarksOnlyRealChangesAndEqualsIgnoresPaths)
{
    gui::LaunchItem a;
    a.server = "s";
    a.user = "u";
    a.flags = gui::LaunchItem::ASK_FOR_LOGIN;
    a.workingCopyPaths.pushBack("/p");
    gui::LaunchItem b;
    b.server = "s";
    b.user = "u";
    b.flags = gui::LaunchItem::ASK_FOR_LOGIN;
    EXPECT_TRUE(a.equals(b));
    b = a;
    EXPECT_EQ(b.flags, gui::LaunchItem::ASK_FOR_LOGIN);
    EXPECT_EQ(b.workingCopyPaths.count(), 0u);

    a.caption = "c";
    EXPECT_FALSE(a.equals(b));
    b = a;
    EXPECT_EQ(b.flags, gui::LaunchItem::ASK_FOR_LOGIN | gui::LaunchItem::MODIFIED);
    EXPECT_TRUE(b.equals(a));

    gui::LaunchItem c;
    c.flags = gui::LaunchItem::DOMAIN_AUTHENTICATION;
    c = b;
    EXPECT_EQ(c.flags, gui::LaunchItem::ASK_FOR_LOGIN | gui::LaunchItem::MODIFIED);
}

} // namespace
