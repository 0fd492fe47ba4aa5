// History archives opened from their bytes: an accepted archive shows the
// window with the information entry read, anything else is refused with its
// message or ignored, and a new archive replaces the window of the last one.
#include "thinclient/syswin/inline_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/zip.h"
#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/alerts.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using Bytes = std::vector<unsigned char>;

// ".ChlInfo" of table 1234, record 77, field 5, data source 3, with an
// unknown tag 9 between: tag, one size byte, the value little-endian.
const Bytes chlInfo = {
    0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x93, 0x40, // table id 1234.0
    0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x53, 0x40, // record id 77.0
    0x09, 0x02, 0xAA, 0xBB,                                     // skipped
    0x03, 0x04, 0x05, 0x00, 0x00, 0x00,                         // requested field 5
    0x04, 0x04, 0x03, 0x00, 0x00, 0x00,                         // data source 3
};

adt::MemoryBuffer archive(const std::vector<std::pair<std::string, Bytes>>& entries)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, false);
    for (const auto& [name, data] : entries) {
        w.nextEntry(adt::LongString(name.c_str()), adt::NoCompression, adt::DateTime(45000.5));
        w.Write(data.data(), unsigned(data.size()));
    }
    w.finish();
    return out;
}

class InlineHistoryTest : public widgets_test::WidgetsTest, protected widgets_test::ModalWindowHost {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        openModalHost();
    }
    void TearDown() override
    {
        gui::inlineHistoryResetForTests();
        hideModalWindows();
        closeModalHost();
        WidgetsTest::TearDown();
    }
};

TEST_F(InlineHistoryTest, AcceptedArchiveShowsTheWindow)
{
    adt::MemoryBuffer bytes = archive({{"readme.txt", {'a'}}, {".ChlInfo", chlInfo}, {"history.dat", {1, 2}}});
    gui::executeInlineHistoryFromContent(bytes);
    gui::InlineHistory* w = gui::inlineHistoryWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gui::modal_window(), w);
    EXPECT_STREQ(w->title().c_str(), "Аудит записи");
    EXPECT_TRUE(w->canChowHistory);
    EXPECT_EQ(w->tableId, 1234.0);
    EXPECT_EQ(w->recordId, 77.0);
    EXPECT_EQ(w->requestedFieldId, 5);
    EXPECT_EQ(w->datasourceUid, 3);
    EXPECT_EQ(w->currentFieldId, 5);
    EXPECT_EQ(w->lastLoadedRecordId, 77.0) << "the record's history comes from the archive";
    EXPECT_EQ(w->message.get(), nullptr);
}

TEST_F(InlineHistoryTest, EmptyInformationLeavesTheIdsUnset)
{
    adt::MemoryBuffer bytes = archive({{".ChlInfo", {}}, {"history.dat", {1}}});
    gui::executeInlineHistoryFromContent(bytes);
    gui::InlineHistory* w = gui::inlineHistoryWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->canChowHistory) << "the entry's presence marks the archive";
    EXPECT_EQ(w->tableId, -1.0);
    EXPECT_EQ(w->recordId, -1.0);
    EXPECT_EQ(w->requestedFieldId, -1);
    EXPECT_EQ(w->datasourceUid, -1);
    EXPECT_EQ(w->lastLoadedRecordId, -1.0);
}

TEST_F(InlineHistoryTest, ArchiveWithoutInformationIsRefused)
{
    adt::MemoryBuffer bytes = archive({{"readme.txt", {'a'}}, {"history.dat", {1}}});
    gui::executeInlineHistoryFromContent(bytes);
    gui::InlineHistory* w = gui::inlineHistoryWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->canChowHistory);
    ASSERT_NE(w->message.get(), nullptr);
    EXPECT_EQ(gui::modal_window(), w->message.get()) << "only the message shows";
    EXPECT_STREQ(w->message->title().c_str(), "Аудит записи");
    auto* box = dynamic_cast<gui::ConfirmDialog*>(w->message.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->textMemo.value()), "Загруженный файл не поддерживает CHL-формат!");
}

TEST_F(InlineHistoryTest, EmptyBytesDoNothingAndANewArchiveReplacesTheWindow)
{
    adt::MemoryBuffer none;
    gui::executeInlineHistoryFromContent(none);
    EXPECT_EQ(gui::inlineHistoryWindow(), nullptr);

    adt::MemoryBuffer first = archive({{".ChlInfo", chlInfo}});
    gui::executeInlineHistoryFromContent(first);
    gui::InlineHistory* w = gui::inlineHistoryWindow();
    ASSERT_NE(w, nullptr);
    gui::executeInlineHistoryFromContent(none);
    EXPECT_EQ(gui::inlineHistoryWindow(), w) << "empty bytes keep the window";

    adt::MemoryBuffer second = archive({{".ChlInfo", {}}});
    gui::executeInlineHistoryFromContent(second);
    ASSERT_NE(gui::inlineHistoryWindow(), nullptr);
    EXPECT_EQ(gui::inlineHistoryWindow()->tableId, -1.0);
    adt::Array<gui::Window*> chain;
    gui::modal_window()->getModals(chain);
    EXPECT_EQ(chain.count(), 1u) << "the first window is gone";
}

TEST_F(InlineHistoryTest, BytesThatAreNoArchiveFail)
{
    adt::MemoryBuffer bytes;
    bytes.Assign("\x01\x02\x03", 3);
    EXPECT_EQ(vuro_test::thrownText([&] { gui::executeInlineHistoryFromContent(bytes); }),
              "Файл повреждён: не найдена сигнатура EOCD");
    EXPECT_EQ(gui::modal_window(), nullptr);
}

} // namespace
} // namespace syswin_test
