// The clipboard proxy against a desktop clipboard of the test's own.
#include "thinclient/core/proxy_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Desktop {
public:
    bool publishText(const char* text, size_t length)
    {
        stateWhilePublishing = core::globalClipboard.loadState;
        terminated = text[length] == 0;
        published.assign(text, length);
        return true;
    }
    int fetchText(adt::MemoryBuffer& out)
    {
        ++fetches;
        if (pending > 0) {
            --pending;
            return 2;
        }
        if (offered.empty())
            return 0;
        out.Assign(offered.data(), offered.size());
        return 1;
    }

    std::string published;
    bool terminated = false;
    int stateWhilePublishing = -1;
    std::string offered;
    int pending = 0;
    int fetches = 0;
};

Desktop* currentDesktop = nullptr;
const core::ClipboardServices desktopClipboard{
    .publishText = [](const char* text, size_t length) { return currentDesktop->publishText(text, length); },
    .fetchText = [](adt::MemoryBuffer& out) { return currentDesktop->fetchText(out); },
};

class ProxyClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        currentDesktop = &desktop;
        saved = core::installClipboardServices(&desktopClipboard);
        formats.pushBack(core::Clipboard::Text);
    }
    void TearDown() override
    {
        core::installClipboardServices(saved);
        currentDesktop = nullptr;
    }

    int load(core::Clipboard::Format& loaded) { return core::globalClipboard.loadFromClipboard(formats, loaded, false); }
    static std::string stored()
    {
        adt::MemoryBuffer b = core::globalClipboard.read(core::Clipboard::Text);
        return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
    }

    Desktop desktop;
    const core::ClipboardServices* saved = nullptr;
    adt::Array<core::Clipboard::Format, true> formats;
};

TEST_F(ProxyClipboardTest, CopyPublishesATerminatedTextWhileMarkedAsPublishing)
{
    const char text[] = {'a', 'b', 'c', 'd'};
    core::globalClipboard.copy(text, 3);
    EXPECT_EQ(desktop.published, "abc");
    EXPECT_TRUE(desktop.terminated);
    EXPECT_EQ(desktop.stateWhilePublishing, core::ProxyClipboard::Publishing);
    EXPECT_TRUE(core::globalClipboard.readyLoadFromClipboard());
    EXPECT_EQ(stored(), "abc");
    EXPECT_TRUE(core::globalClipboard.hasText());
}

TEST_F(ProxyClipboardTest, ALoadAsksUntilTheDesktopAnswers)
{
    desktop.offered = "from desktop";
    desktop.pending = 1;
    core::Clipboard::Format loaded = core::Clipboard::Text;
    EXPECT_EQ(load(loaded), 2);
    EXPECT_EQ(core::globalClipboard.loadState, core::ProxyClipboard::WaitingData);
    EXPECT_TRUE(core::globalClipboard.readyLoadFromClipboard());
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(loaded, core::Clipboard::Text);
    EXPECT_EQ(stored(), "from desktop");
    EXPECT_EQ(core::globalClipboard.loadState, core::ProxyClipboard::Idle);
    // Stored data answers until cleared.
    desktop.offered = "newer";
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(stored(), "from desktop");
    core::globalClipboard.clear();
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(stored(), "newer");
}

TEST_F(ProxyClipboardTest, NothingToLoadGivesZeroAndAnEmptyRead)
{
    core::Clipboard::Format loaded = core::Clipboard::Text;
    EXPECT_EQ(load(loaded), 0);
    EXPECT_EQ(loaded, core::Clipboard::NoFormat);
    adt::MemoryBuffer b = core::globalClipboard.read(core::Clipboard::Text);
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Size(), 0u);
    adt::Array<core::Clipboard::Format, true> none;
    desktop.offered = "x";
    EXPECT_EQ(core::globalClipboard.loadFromClipboard(none, loaded, false), 0);
    EXPECT_EQ(desktop.fetches, 1);
}

TEST_F(ProxyClipboardTest, WithoutADesktopTheTextStaysInTheProcess)
{
    core::installClipboardServices(nullptr);
    core::globalClipboard.copy("kept", 4);
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(stored(), "kept");
    core::globalClipboard.clear();
    EXPECT_EQ(load(loaded), 0);
}

TEST_F(ProxyClipboardTest, APictureIsKeptAsABmpFileAndAnsweredBeforeText)
{
    // Two pixels of one row, blue-green-red order: a red one and a blue one.
    const uint8_t pixels[] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    core::globalClipboard.storeImage(pixels, 2, 1, 24);
    adt::MemoryBuffer bmp;
    core::globalClipboard.loadImage(bmp);
    const uint8_t expected[] = {
        'B', 'M', 0x3E, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, // file: size 62, pixels at 54
        0x28, 0, 0, 0,                                       // information header of 40
        2, 0, 0, 0, 1, 0, 0, 0,                              // 2 x 1
        1, 0, 24, 0,                                         // one plane, 24 bits
        0, 0, 0, 0, 8, 0, 0, 0,                              // no compression, 8 bytes of pixels
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // resolution and colours unset
        0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0,            // the row, padded to 8
    };
    ASSERT_EQ(bmp.Size(), sizeof expected);
    EXPECT_EQ(std::vector<uint8_t>(bmp.Data(), bmp.Data() + bmp.Size()),
              std::vector<uint8_t>(expected, expected + sizeof expected));

    formats.setCount(0);
    formats.pushBack(core::Clipboard::Image);
    formats.pushBack(core::Clipboard::Png);
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    core::globalClipboard.clear();
    EXPECT_EQ(load(loaded), 1) << "a picture outlives clearing the loaded text";
    EXPECT_EQ(loaded, core::Clipboard::Image);

    core::globalClipboard.copy("text", 4);
    EXPECT_EQ(load(loaded), 0) << "text replaces the picture";
    core::globalClipboard.write(core::Clipboard::Png, "\x89PNG", 4);
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(loaded, core::Clipboard::Png);
    EXPECT_EQ(core::globalClipboard.read(core::Clipboard::Png).Size(), 4u);

    core::globalClipboard.loadState = core::ProxyClipboard::Publishing;
    core::globalClipboard.storeImage(pixels, 2, 1, 24);
    core::globalClipboard.loadState = core::ProxyClipboard::Idle;
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(loaded, core::Clipboard::Png) << "nothing is stored while locked";
}

} // namespace
