// The favourites lines read from a handwritten record: links, folders,
// bare ids and their de-duplication, skipped items, re-indexing after an
// insertion before existing lines; the visible rows as folders open and
// close; the checks on line kinds.
#include "thinclient/syswin/smart_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_nesting.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"
#include "support/log_capture.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using Line = gui::SmartTreeGrid::SmartTreeLine;

// Built-in folder: link 101 "Отчёт" (action 1), expanded, an unknown item;
// folder "Папка" (expanded) with link 102 that has neither caption nor
// action; an empty folder record; the ids 101 (already linked) and 103.
const char* const StoredRecord =
    "01 17 0A 05 CE F2 F7 B8 F2 97 08 00 00 00 00 00 40 59 40 0C 04 01 00 00 00"
    "0B 00"
    "05 02 AA BB"
    "02 15 0A 05 CF E0 EF EA E0 01 0A 97 08 00 00 00 00 00 80 59 40 0B 00"
    "02 00"
    "97 08 00 00 00 00 00 40 59 40"
    "97 08 00 00 00 00 00 C0 59 40";

struct Expected {
    int parentIdx;
    int level;
    int count;
    bool isLast;
    bool expanded;
    const char* caption;
    double nodeId;
    int action;
    int row;
};

class SmartTreeTest : public widgets_test::WidgetsTest {
protected:
    void load(const char* hex)
    {
        grid.reload();
        const std::vector<uint8_t> bytes = vuro_test::hexBytes(hex);
        adt::TaggedBufferReader reader(bytes.data(), bytes.size());
        grid.loadFolder(1, reader, true);
    }
    void expectLines(const std::vector<Expected>& expected)
    {
        ASSERT_EQ(grid.lines().count(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const Line& l = grid.lines()[i];
            const Expected& e = expected[i];
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(l.idx, int(i));
            EXPECT_EQ(l.parentIdx, e.parentIdx);
            EXPECT_EQ(l.level, e.level);
            EXPECT_EQ(l.count, e.count);
            EXPECT_EQ(l.hasChildren, e.count > 0);
            EXPECT_EQ(l.isLast, e.isLast);
            EXPECT_EQ(l.expanded, e.expanded);
            EXPECT_STREQ(l.caption.c_str(), e.caption);
            EXPECT_EQ(l.nodeId, e.nodeId);
            EXPECT_EQ(l.action, e.action);
            EXPECT_EQ(l.row, e.row);
        }
    }
    std::vector<int> rows() const
    {
        return std::vector<int>(grid.rows().begin(), grid.rows().end());
    }

    gui::SmartTreeGrid grid;
};

TEST_F(SmartTreeTest, WithoutAStoredRecordOnlyTheRootAndTheBuiltInFolder)
{
    grid.reload();
    expectLines({
        {-1, 0, 1, false, true, "Все", -1, 0, 0},
        {0, 1, 0, true, false, "Избранное", -1, 0, 1},
    });
    EXPECT_TRUE(grid.lines()[1].fixed);
    EXPECT_EQ(rows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(SmartTreeTest, StoredRecordBecomesLinesInDisplayOrder)
{
    load(StoredRecord);
    expectLines({
        {-1, 0, 1, false, true, "Все", -1, 0, 0},
        {0, 1, 2, false, true, "Избранное", -1, 0, 1},
        {1, 2, 0, false, false, "Отчёт", 101, 1, 2},
        {1, 2, 0, true, false, "", 103, 0, 3},
        {0, 1, 1, false, true, "Папка", -1, 0, 4},
        {4, 2, 0, true, false, "", 102, 0, 5},
        {0, 1, 0, true, false, "Новая папка", -1, 0, 6},
    });
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(grid.findNode(103), 3);
    EXPECT_EQ(grid.findNode(102), 5);
    EXPECT_EQ(grid.findNode(-1), -1) << "folders are not links";
    EXPECT_EQ(grid.idxByRow(4), 4);
    EXPECT_EQ(grid.idxByRow(7), -1);
    EXPECT_EQ(grid.idxByRow(-1), -1);
}

TEST_F(SmartTreeTest, OnlyBareIdsMakeCaptionlessLinksOnceEach)
{
    load("97 08 00 00 00 00 00 80 59 40"
         "97 08 00 00 00 00 00 40 59 40"
         "97 08 00 00 00 00 00 80 59 40");
    expectLines({
        {-1, 0, 1, false, true, "Все", -1, 0, 0},
        {0, 1, 2, true, false, "Избранное", -1, 0, 1},
        {1, 2, 0, false, false, "", 102, 0, -1},
        {1, 2, 0, true, false, "", 101, 0, -1},
    });
    EXPECT_EQ(rows(), (std::vector<int>{0, 1})) << "the built-in folder stays collapsed without item 11";
}

TEST_F(SmartTreeTest, CollapsingMovesTheCurrentRowToTheFolderAndExpandingShowsTheLinksAgain)
{
    load(StoredRecord);
    grid.setCurrentRow(5, false);
    grid.searchString = "отч";
    grid.line(4).expanded = false;
    grid.changeExpand(true, true);
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(grid.lines()[5].row, -1);
    EXPECT_EQ(grid.row(), 4) << "the folder that held the current link";
    EXPECT_STREQ(grid.searchString.c_str(), "");

    grid.setCurrentRow(5, false);
    grid.line(0).expanded = false;
    grid.changeExpand(true, true);
    EXPECT_EQ(rows(), std::vector<int>{0});
    EXPECT_EQ(grid.row(), 0);

    grid.line(0).expanded = true;
    grid.line(4).expanded = true;
    grid.setCurrentRow(0, false);
    grid.changeExpand(false, true);
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(grid.row(), 0) << "kept as it was when not asked to follow";
}

TEST_F(SmartTreeTest, AddedLinksTakeOverTheLastMarkAndShiftWhatFollows)
{
    load(StoredRecord);
    grid.addLink(1, "Журнал", 104, 2);
    EXPECT_EQ(grid.lines()[4].nodeId, 104);
    EXPECT_TRUE(grid.lines()[4].isLast);
    EXPECT_FALSE(grid.lines()[3].isLast);
    EXPECT_EQ(grid.lines()[1].count, 3);
    EXPECT_EQ(grid.lines()[5].idx, 5);
    EXPECT_EQ(grid.lines()[6].parentIdx, 5) << "the moved folder's link follows it";
    EXPECT_EQ(grid.findNode(102), 6);

    grid.addLink(42, "нет такой", 105, 0);
    EXPECT_EQ(grid.findNode(105), -1);
    EXPECT_EQ(grid.addFolder(), 8);
    EXPECT_STREQ(grid.lines()[8].caption.c_str(), "Новая папка");
}

// One item: tag and size byte up to 240 bytes, else FF, the tag and a
// 4-byte little-endian size.
std::string item(uint8_t tag, const std::string& payload)
{
    std::string out;
    if (payload.size() <= 240) {
        out += char(tag);
        out += char(payload.size());
    } else {
        out += '\xFF';
        out += char(tag);
        for (int b = 0; b < 4; ++b)
            out += char((payload.size() >> (8 * b)) & 0xFF);
    }
    return out + payload;
}

std::string nodeIdItem(double id)
{
    char bytes[8];
    std::memcpy(bytes, &id, 8);
    return item(151, std::string(bytes, 8));
}

// Folder items inside each other, `levels` of them: the folder at level k
// holds a link to node k, then the next folder.
std::string nestedFolders(int levels)
{
    std::string inner;
    for (int level = levels; level >= 1; --level)
        inner = item(2, item(1, nodeIdItem(level)) + inner);
    return inner;
}

// Folders nested without end cost the reader a call each: the levels up to
// the bound become folders as a flat record's would, the folder past it is
// skipped with everything in it, and the record's items after it are read.
TEST_F(SmartTreeTest, FoldersNestedPastTheBoundAreCutAndTheRestIsRead)
{
    const std::string refusal = "Favourites: a folder nested deeper than 64 levels is skipped with everything in it";
    struct Row {
        int levels;
        int folders;
        bool refused;
    } rows[] = {
        {2, 2, false},
        {adt::MaxNestingDepth, adt::MaxNestingDepth, false},
        {adt::MaxNestingDepth + 1, adt::MaxNestingDepth, true},
        {2000, adt::MaxNestingDepth, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.levels);
        vuro_test::LogCapture log;
        const std::string record = nestedFolders(r.levels) + nodeIdItem(105);
        grid.reload();
        adt::TaggedBufferReader reader(record.data(), record.size());
        grid.loadFolder(1, reader, true);

        ASSERT_EQ(grid.lines().count(), size_t(2 + 1 + 2 * r.folders));
        EXPECT_EQ(grid.lines()[1].count, 1) << "the bare id after the nested folders";
        EXPECT_EQ(grid.lines()[2].nodeId, 105);
        for (int k = 1; k <= r.folders; ++k) {
            const Line& folder = grid.lines()[size_t(1 + 2 * k)];
            const Line& link = grid.lines()[size_t(2 + 2 * k)];
            EXPECT_EQ(folder.level, 1);
            EXPECT_EQ(folder.count, 1);
            EXPECT_EQ(link.parentIdx, folder.idx);
            EXPECT_EQ(link.nodeId, k);
        }
        EXPECT_EQ(log.contains(adt::LogWarning, refusal), r.refused) << log.text();
    }
}

TEST_F(SmartTreeTest, LineKindsAreChecked)
{
    load(StoredRecord);
    adt::MemoryTaggedWriter writer;
    EXPECT_EQ(vuro_test::assertText([&] { grid.storeNode(1, writer); }), "ASSERT: _lines[nodeIdx].level == 2");
    EXPECT_EQ(vuro_test::assertText([&] { grid.storeFolder(2, writer, false); }),
              "ASSERT: _lines[folderIdx].level == 1");
    EXPECT_EQ(vuro_test::assertText([&] { grid.storeNode(40, writer); }), "ASSERT: validIndex(index)");
    EXPECT_EQ(writer.Size(), 0u);
    grid.storeFolder(40, writer, false);
    EXPECT_EQ(writer.Size(), 0u) << "a position outside the lines writes nothing";
}

} // namespace
} // namespace syswin_test
