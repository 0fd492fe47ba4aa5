#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/gui_horz_layout.h"
#include "thinclient/gui/widgets/gui_ranking.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class T>
Bytes stored(const T& object)
{
    adt::MemoryTaggedWriter w;
    object.store(w);
    adt::MemoryBlock block;
    w.GetMemory(block);
    return Bytes(block.data, block.data + block.size);
}

template <class T>
void load(T& object, const Bytes& bytes)
{
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    object.load(r);
}

// The stream of a grid column that stretches with weight 3, gap 4 and
// minimum size 20.
const Bytes stretchColumn = B({
    0x01, 0x04, 0x01, 0x00, 0x00, 0x00,  // ranging 1
    0x03, 0x04, 0x03, 0x00, 0x00, 0x00,  // weight 3
    0x04, 0x04, 0x04, 0x00, 0x00, 0x00,  // gap 4
    0x05, 0x04, 0x14, 0x00, 0x00, 0x00,  // minimum size 20
});

TEST(RankingStorage, OnlyFieldsAwayFromTheirStoredDefaultsAreWritten)
{
    gui::Ranking r;
    r.flags = gui::Ranking::newLine | gui::Ranking::keepWithPrevious;
    r.column = 2;
    r.colSpan = 1;
    r.rowSpan = 0;
    r.horzRanging = gui::lrStretch;
    r.vertAlign = gui::laTop;
    EXPECT_EQ(B({
                  0x01, 0x00,                          // newLine
                  0x07, 0x04, 0x02, 0x00, 0x00, 0x00,  // column 2
                  0x03, 0x04, 0x00, 0x00, 0x00, 0x00,  // row span 0 (1 is left out)
                  0x05, 0x04, 0x01, 0x00, 0x00, 0x00,  // horizontal ranging 1
                  0x09, 0x00,                          // keepWithPrevious
                  0x0B, 0x04, 0x03, 0x00, 0x00, 0x00,  // vertical alignment 3
              }),
              stored(r));

    gui::Ranking back;
    load(back, stored(r));
    EXPECT_EQ(r.flags, back.flags);
    EXPECT_EQ(2, back.column);
    EXPECT_EQ(-1, back.row);
    // A span of 1 left out reads back as 0, which the layouts take as 1.
    EXPECT_EQ(0, back.colSpan);
    EXPECT_EQ(gui::lrStretch, back.horzRanging);
    EXPECT_EQ(gui::laDefault, back.horzAlign);
    EXPECT_EQ(gui::laTop, back.vertAlign);
}

TEST(RankingStorage, ValuesOutOfRangeReadAsDefaultsAndUnknownTagsAreSkipped)
{
    gui::Ranking r;
    load(r, B({
                0x0A, 0x04, 0x09, 0x00, 0x00, 0x00,  // horizontal alignment 9
                0x05, 0x04, 0x05, 0x00, 0x00, 0x00,  // horizontal ranging 5
                0x0B, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,  // vertical alignment -1
                0x04, 0x04, 0x07, 0x00, 0x00, 0x00,  // tag 4: not read
                0x06, 0x04, 0x02, 0x00, 0x00, 0x00,  // vertical ranging 2
                0x02, 0x04, 0x03, 0x00, 0x00, 0x00,  // column span 3
                0x08, 0x04, 0x07, 0x00, 0x00, 0x00,  // row 7
                0x63, 0x02, 0xAA, 0xBB,              // unknown tag 99
                0x09, 0x00,                          // keepWithPrevious
            }));
    EXPECT_EQ(gui::laDefault, r.horzAlign);
    EXPECT_EQ(gui::lrAuto, r.horzRanging);
    EXPECT_EQ(gui::laDefault, r.vertAlign);
    EXPECT_EQ(gui::lrContent, r.vertRanging);
    EXPECT_EQ(3, r.colSpan);
    EXPECT_EQ(0, r.rowSpan);
    EXPECT_EQ(7, r.row);
    EXPECT_EQ(-1, r.column);
    EXPECT_EQ(uint32_t(gui::Ranking::keepWithPrevious), r.flags);
}

TEST(RankingStorage, AnIntegerOfTheWrongSizeStopsTheReading)
{
    gui::Ranking r;
    try {
        load(r, B({0x02, 0x04, 0x03, 0x00, 0x00, 0x00, 0x07, 0x02, 0x01, 0x00, 0x08, 0x04, 0x01, 0x00, 0x00, 0x00}));
        ADD_FAILURE() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("Invalid tag size(7) [need:4, but:2]", e.what());
    }
    EXPECT_EQ(3, r.colSpan);
    EXPECT_EQ(-1, r.row);
}

TEST(LayoutItemStorage, SizeIsWrittenOnlyWhenGivenAndNotStretching)
{
    const struct {
        const char* name;
        gui::LayoutItem item;
        Bytes bytes;
    } rows[] = {
        {"defaults", gui::LayoutItem{}, Bytes{}},
        {"automatic size keeps its size unwritten", gui::LayoutItem{gui::LayoutItem::_autoSize, gui::lrAuto, 50, 0, 0, -1},
         Bytes{}},
        {"given size", gui::LayoutItem{0, gui::lrAuto, 50, 7, 0, 0},
         B({0x02, 0x04, 0x32, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00})},
        {"stretch writes its weight, not its size", gui::LayoutItem{0, gui::lrStretch, 50, 3, 20, 4}, stretchColumn},
        {"content ranging", gui::LayoutItem{0, gui::lrContent, 0, 0, -5, -1},
         B({0x01, 0x04, 0x02, 0x00, 0x00, 0x00, 0x05, 0x04, 0xFB, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.bytes, stored(row.item)) << row.name;
}

TEST(LayoutItemStorage, ReadingCorrectsAndDropsTheAutomaticSizeForAGivenOne)
{
    gui::LayoutItem item;
    load(item, B({
                   0x01, 0x04, 0x07, 0x00, 0x00, 0x00,  // ranging 7
                   0x03, 0x04, 0xFE, 0xFF, 0xFF, 0xFF,  // weight -2
                   0x02, 0x04, 0x00, 0x00, 0x00, 0x00,  // size 0
                   0x09, 0x00,                          // unknown
               }));
    EXPECT_EQ(gui::lrAuto, item.ranging);
    EXPECT_EQ(0, item.weight);
    EXPECT_TRUE(item.autoSize());
    load(item, B({0x02, 0x04, 0x1E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(30, item.size);
    EXPECT_FALSE(item.autoSize());
}

// A grid with gap 5, right alignment, margins 10 left and -1 bottom, and two
// columns: a default one and one that stretches.
const Bytes gridStream = B({
                             0x01, 0x04, 0x05, 0x00, 0x00, 0x00,  // horizontal gap 5
                             0x04, 0x04, 0x02, 0x00, 0x00, 0x00,  // horizontal alignment 2
                             0x06, 0x04, 0x0A, 0x00, 0x00, 0x00,  // left margin 10
                             0x09, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,  // bottom margin -1
                             0x0A, 0x00,                          // columns
                             0xCA, 0x20,                          // the list, 32 bytes
                             0x01, 0x00, 0xCA, 0x00,              // column 0: nothing stored
                             0x01, 0x00, 0xCA, 0x18,              // column 1: 24 bytes
                         }) +
                         stretchColumn;

TEST(LayoutStorage, AGridWritesItsSettingsAndItsColumnList)
{
    gui::GridLayout grid;
    grid.newLayout(2, 0, 0, 0);
    grid._horzGap = 5;
    grid._horzAlign = gui::laRight;
    grid._marginLeft = 10;
    grid._marginBottom = -1;
    grid._topOffset = 8;
    grid.automaticLayoutSize(false, false);
    gui::LayoutColumn& c = (*grid._columns)[1];
    c.ranging = gui::lrStretch;
    c.weight = 3;
    c.gap = 4;
    c.minSize = 20;
    EXPECT_EQ(gridStream, stored(grid));

    adt::MemoryTaggedWriter w;
    grid.storeTo(90, w);
    adt::MemoryBlock block;
    w.GetMemory(block);
    EXPECT_EQ(B({0x5A, 0x04, 0x02, 0x00, 0x00, 0x00, 0xCA, int(gridStream.size())}) + gridStream,
              Bytes(block.data, block.data + block.size));
}

TEST(LayoutStorage, AGridReadsBackWhatItWrote)
{
    gui::GridLayout grid;
    grid.newLayout(5, 5, 1, 1);
    load(grid, gridStream);
    EXPECT_EQ(5, grid._horzGap);
    EXPECT_EQ(gui::laRight, grid._horzAlign);
    EXPECT_EQ(gui::laCenter, grid._vertAlign);
    EXPECT_EQ(10, grid._marginLeft);
    EXPECT_EQ(-1, grid._marginBottom);
    ASSERT_EQ(2u, grid._columns->count());
    const gui::LayoutColumn& c = (*grid._columns)[1];
    EXPECT_EQ(gui::lrStretch, c.ranging);
    EXPECT_EQ(3, c.weight);
    EXPECT_EQ(4, c.gap);
    EXPECT_EQ(20, c.minSize);
    EXPECT_TRUE(c.autoSize());
    EXPECT_EQ(-1, (*grid._columns)[0].gap);
    // No row list in the stream: the rows stay as they were.
    EXPECT_EQ(5u, grid._rows->count());
    EXPECT_TRUE(grid._automaticWidth);
    EXPECT_EQ(0, grid._topOffset);
}

TEST(LayoutStorage, OtherKindsSkipColumnListsAndAVerticalListReadsItsRanging)
{
    const Bytes stream = B({
                             0x0B, 0x00, 0xCA, 0x04, 0x01, 0x00, 0xCA, 0x00,  // a row list
                             0x03, 0x04, 0x01, 0x00, 0x00, 0x00,              // tag 3: ignored
                             0x05, 0x04, 0x07, 0x00, 0x00, 0x00,              // vertical alignment 7
                             0x04, 0x04, 0x09, 0x00, 0x00, 0x00,              // horizontal alignment 9
                             0x0C, 0x04, 0x02, 0x00, 0x00, 0x00,              // column ranging 2
                             0x02, 0x04, 0x06, 0x00, 0x00, 0x00,              // vertical gap 6
                         }) +
                         B({0x0A, 0x00}) + B({0xCA, 0x04, 0x01, 0x00, 0xCA, 0x00});
    gui::VertLayout list;
    list._horzAlign = gui::laRight;
    list._vertAlign = gui::laBottom;
    load(list, stream);
    EXPECT_EQ(nullptr, list._columns);
    EXPECT_EQ(nullptr, list._rows);
    EXPECT_EQ(gui::lrContent, list._columnRanging);
    EXPECT_EQ(gui::laCenter, list._vertAlign);
    EXPECT_EQ(gui::laLeft, list._horzAlign);
    EXPECT_EQ(6, list._vertGap);

    gui::HorzLayout flow;
    load(flow, stream);
    EXPECT_EQ(6, flow._vertGap);
    EXPECT_EQ(nullptr, flow._columns);
}

TEST(LayoutStorage, DefaultsAreNotWrittenAtAll)
{
    gui::HorzLayout flow;
    flow._topOffset = 5;
    flow.automaticLayoutSize(false, true);
    EXPECT_EQ(Bytes{}, stored(flow));
    adt::MemoryTaggedWriter w;
    flow.storeTo(51, w);
    EXPECT_TRUE(w.IsEmpty());

    // Column definitions belong to grids only; a grid without any writes none.
    gui::VertLayout list;
    list.newLayout(2, 2, 1, 1);
    list._columnRanging = gui::lrContent;
    EXPECT_EQ(Bytes{}, stored(list));
    gui::GridLayout grid;
    grid._vertGap = 3;
    EXPECT_EQ(B({0x02, 0x04, 0x03, 0x00, 0x00, 0x00}), stored(grid));
}

} // namespace
