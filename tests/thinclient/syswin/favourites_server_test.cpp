// The favourites at the test application server: a stored record loads into
// lines and is written back in its fixed order, a caption outside
// Windows-1251 survives a new login, nothing is stored before the stored
// record arrived, the links' node descriptions are fetched, and what the
// user edits in the navigator panel reaches the server at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_nesting.h"
#include "net_test_support.h"
#include "support/hex_bytes.h"
#include "thinclient/core/configurations.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/smart_tree.h"

namespace net_test {
namespace {

// Link 101 "Отчёт" (action 1) in the built-in folder, which is expanded;
// folder "Папка" with link 102 (no caption, no action); an empty folder;
// the bare ids 101 and 103.
const char* const StoredRecord =
    "01 17 0A 05 CE F2 F7 B8 F2 97 08 00 00 00 00 00 40 59 40 0C 04 01 00 00 00"
    "0B 00"
    "02 15 0A 05 CF E0 EF EA E0 01 0A 97 08 00 00 00 00 00 80 59 40 0B 00"
    "02 00"
    "97 08 00 00 00 00 00 40 59 40"
    "97 08 00 00 00 00 00 C0 59 40";

// The same tree written back: the built-in folder's links as records, its
// caption and expansion, the user folders (the empty one now named), then
// the built-in folder's ids.
const char* const WrittenRecord =
    "01 17 0A 05 CE F2 F7 B8 F2 97 08 00 00 00 00 00 40 59 40 0C 04 01 00 00 00"
    "01 12 0A 00 97 08 00 00 00 00 00 C0 59 40 0C 04 00 00 00 00"
    "0A 09 C8 E7 E1 F0 E0 ED ED EE E5"
    "0B 00"
    "02 1D 0A 05 CF E0 EF EA E0 01 12 0A 00 97 08 00 00 00 00 00 80 59 40 0C 04 00 00 00 00 0B 00"
    "02 0D 0A 0B CD EE E2 E0 FF 20 EF E0 EF EA E0"
    "97 08 00 00 00 00 00 40 59 40"
    "97 08 00 00 00 00 00 C0 59 40";

std::string bytes(const char* hex)
{
    const std::vector<uint8_t> b = vuro_test::hexBytes(hex);
    return std::string(b.begin(), b.end());
}

class FavouritesServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        server = startServer({});
        logInTo(*server, "admin", "admin");
    }

    std::unique_ptr<core::Configuration> freshConfiguration()
    {
        core::resetConfNames();
        auto conf = std::make_unique<core::Configuration>(serverConnection);
        conf->load(core::ConfigurationType(84), nullptr, 0);
        EXPECT_TRUE(pump([&] { return conf->cache.get() != nullptr; })) << log.text();
        return conf;
    }
    void settle()
    {
        ASSERT_TRUE(pump([] { return !serverConnection->_netTasks.isEmpty(); }));
    }
    std::string storedRecord()
    {
        std::unique_ptr<core::Configuration> conf = freshConfiguration();
        adt::MemoryBuffer out;
        conf->getTopic(0, "favourite_nodes", out);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    void storeRecord(const std::string& record)
    {
        std::unique_ptr<core::Configuration> conf = freshConfiguration();
        adt::MemoryBuffer value;
        value.Assign(record.data(), record.size());
        conf->setTopic(0, "favourite_nodes", value);
        conf->store();
        settle();
    }
    // Loads as the hosts do: start the request, then the timeout polls.
    std::unique_ptr<gui::SmartTreeGrid> loadedGrid()
    {
        core::resetConfNames();
        auto grid = std::make_unique<gui::SmartTreeGrid>();
        grid->initConfig();
        gui::SmartTreeGrid::reloadTimeout(grid.get());
        EXPECT_FALSE(grid->shown()) << "nothing arrived yet";
        EXPECT_TRUE(pump([&] { return grid->config().cache.get() != nullptr; })) << log.text();
        gui::SmartTreeGrid::reloadTimeout(grid.get());
        EXPECT_TRUE(grid->shown());
        return grid;
    }
    int requests(int code)
    {
        int count = 0;
        for (const std::string& line : receiveLog(*server))
            count += line.find(" 1 request ") != std::string::npos &&
                     line.find(" code=" + std::to_string(code) + " ") != std::string::npos;
        return count;
    }
};

TEST_F(FavouritesServerTest, StoredRecordIsWrittenBackInItsFixedOrder)
{
    storeRecord(bytes(StoredRecord));
    std::unique_ptr<gui::SmartTreeGrid> grid = loadedGrid();
    ASSERT_EQ(grid->lines().count(), 7u);
    EXPECT_STREQ(grid->lines()[2].caption.c_str(), "Отчёт");
    grid->storeConfig();
    settle();
    grid.reset();
    EXPECT_EQ(storedRecord(), bytes(WrittenRecord));
}

TEST_F(FavouritesServerTest, CaptionOutsideWindows1251SurvivesANewLogin)
{
    std::unique_ptr<gui::SmartTreeGrid> grid = loadedGrid();
    ASSERT_EQ(grid->lines().count(), 2u) << "nothing stored yet";
    const int folder = grid->addFolder();
    grid->line(folder).caption = "Сводки ✓";
    grid->addLink(folder, "Журнал «Ё» ✓", 101, 119);
    grid->addLink(1, "Отчёт", 102, 2);
    grid->storeConfig();
    settle();
    grid.reset();

    logInTo(*server, "admin", "admin");
    grid = loadedGrid();
    ASSERT_EQ(grid->lines().count(), 5u);
    EXPECT_STREQ(grid->lines()[2].caption.c_str(), "Отчёт");
    EXPECT_EQ(grid->lines()[2].action, 2);
    EXPECT_STREQ(grid->lines()[3].caption.c_str(), "Сводки ✓");
    EXPECT_STREQ(grid->lines()[4].caption.c_str(), "Журнал «Ё» ✓");
    EXPECT_EQ(grid->lines()[4].nodeId, 101);
    EXPECT_EQ(grid->lines()[4].action, 119);
    EXPECT_EQ(grid->lines()[4].parentIdx, 3);
}

// A record of 2,000 folders inside each other, stored at the server (as a
// damaged or hostile configuration would be), read after a new login: the
// client stays up, keeps the folders down to the nesting bound, and says in
// the log what it skipped.
TEST_F(FavouritesServerTest, AStoredRecordNestedTwoThousandFoldersDeepIsCutAfterLogin)
{
    const std::string nested = readFile(VURO_FAVOURITES_FIXTURES "/favourites-nested-2000.bin");
    ASSERT_EQ(nested.size(), 11516u);
    storeRecord(nested);
    logInTo(*server, "admin", "admin");

    std::unique_ptr<gui::SmartTreeGrid> grid = loadedGrid();
    ASSERT_EQ(grid->lines().count(), size_t(2 + adt::MaxNestingDepth));
    for (size_t i = 2; i < grid->lines().count(); ++i) {
        EXPECT_EQ(grid->lines()[i].level, 1);
        EXPECT_STREQ(grid->lines()[i].caption.c_str(), "Новая папка");
    }
    EXPECT_TRUE(log.contains(adt::LogWarning,
                             "Favourites: a folder nested deeper than 64 levels is skipped with everything in it"))
        << log.text();
}

TEST_F(FavouritesServerTest, NothingIsStoredBeforeTheStoredRecordArrivedOrWhileReadOnly)
{
    storeRecord(bytes(StoredRecord));
    const int stores = requests(134);
    auto early = std::make_unique<gui::SmartTreeGrid>();
    early->reload();
    early->addLink(1, "рано", 500, 0);
    early->storeConfig();
    early->initConfig();
    early->storeConfig();
    early.reset();

    std::unique_ptr<gui::SmartTreeGrid> grid = loadedGrid();
    grid->_readOnly = true;
    grid->addLink(1, "только чтение", 501, 0);
    grid->storeConfig();
    settle();
    EXPECT_EQ(requests(134), stores);
    grid.reset();
    EXPECT_EQ(storedRecord(), bytes(StoredRecord));
}

TEST_F(FavouritesServerTest, TheLinksNodeDescriptionsAreFetched)
{
    // 101 is a node of the demo tree, 987654 is none.
    storeRecord(bytes("97 08 00 00 00 00 00 40 59 40"
                      "97 08 00 00 00 00 0C 24 2E 41"));
    std::unique_ptr<gui::SmartTreeGrid> grid = loadedGrid();
    ASSERT_EQ(grid->lines().count(), 4u);
    EXPECT_EQ(grid->lines()[3].nodeId, 987654);
    EXPECT_EQ(grid->loadingPool().count(), 2u);
    EXPECT_FALSE(grid->readyPoolLoadingNodes());
    ASSERT_TRUE(pump([&] { return grid->readyPoolLoadingNodes(); })) << log.text();
    EXPECT_EQ(grid->loadingPool().count(), 0u);
}

int key(gui::SmartTreeGrid& grid, int keysym, int state = 0)
{
    Fl::e_keysym = Fl::e_original_keysym = keysym;
    Fl::e_state = state;
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    const int r = grid.handle(FL_KEYBOARD);
    Fl::e_state = 0;
    return r;
}

TEST_F(FavouritesServerTest, EditsInTheNavigatorPanelAreStoredAndComeBackAfterANewLogin)
{
    {
        gui::MtdTreeGroup panel;
        gui::SmartTreeGrid& grid = panel.quickAccess();
        panel.add(grid);
        grid.resize(0, 0, 300, 400);
        grid.initConfig();
        ASSERT_TRUE(pump([&] {
            gui::SmartTreeGrid::reloadTimeout(&grid);
            return grid.shown();
        })) << log.text();
        const int stores = requests(134);

        EXPECT_EQ(key(grid, FL_Insert, FL_ALT), 1);
        key(grid, FL_Enter);
        ASSERT_TRUE(grid.editing());
        grid.editor()->value("Отчёты");
        Fl::e_keysym = FL_Enter;
        grid.editor()->handle(FL_KEYBOARD);
        EXPECT_FALSE(grid.editing());
        // Dropped with the pointer away from the panel: into the last folder.
        Fl::e_x = Fl::e_y = 5000;
        grid.exportNodeInTheEnd("Клиенты", 101, 1);
        grid.exportNodeInTheEnd("Продажи", 102, 0);
        grid.setCurrentRow(3, true);
        EXPECT_STREQ(grid.lines()[size_t(grid.currentLine())].caption.c_str(), "Клиенты");
        key(grid, FL_Down, FL_CTRL);
        settle();
        EXPECT_EQ(requests(134), stores + 5) << "every edit is sent at once";
    }
    // Built-in folder's caption; folder "Отчёты": Продажи 102, Клиенты 101
    // (action 1), expanded.
    EXPECT_EQ(storedRecord(), bytes("0A 09 C8 E7 E1 F0 E0 ED ED EE E5"
                                    "02 40 0A 06 CE F2 F7 B8 F2 FB"
                                    "01 19 0A 07 CF F0 EE E4 E0 E6 E8 97 08 00 00 00 00 00 80 59 40 0C 04 00 00 00 00"
                                    "01 19 0A 07 CA EB E8 E5 ED F2 FB 97 08 00 00 00 00 00 40 59 40 0C 04 01 00 00 00"
                                    "0B 00"));

    logInTo(*server, "admin", "admin");
    std::unique_ptr<gui::SmartTreeGrid> grid = loadedGrid();
    ASSERT_EQ(grid->lines().count(), 5u);
    EXPECT_STREQ(grid->lines()[2].caption.c_str(), "Отчёты");
    EXPECT_TRUE(grid->lines()[2].expanded);
    EXPECT_TRUE(grid->lines()[2].isLast);
    EXPECT_STREQ(grid->lines()[3].caption.c_str(), "Продажи");
    EXPECT_STREQ(grid->lines()[4].caption.c_str(), "Клиенты");
    EXPECT_EQ(grid->lines()[4].action, 1);
    EXPECT_TRUE(grid->lines()[4].isLast);
}

} // namespace
} // namespace net_test
