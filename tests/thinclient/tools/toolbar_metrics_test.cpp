// The quick-access panel's entry among the navigator's stored toolbars:
// read once, rewritten with the other entries and unknown items kept as
// they were; nothing written before a read.
#include "thinclient/tools/toolbar_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "support/hex_bytes.h"

namespace {

// "Main" with its 36-byte record, then "QuickAccessPanel" shown (bit 0 of
// the first int clear, other bits set) 180 pixels wide, then an item of a
// tag this module does not know.
const char* const Stored =
    "01 04 4D 61 69 6E"
    "04 24 03 00 00 00 01 02 03 04 64 00 00 00 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11"
    "01 10 51 75 69 63 6B 41 63 63 65 73 73 50 61 6E 65 6C"
    "04 24 06 00 00 00 AA BB CC DD B4 00 00 00 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22"
    "05 01 7F";

// The same with the panel hidden (bit 0 set, the others kept) at 250 pixels.
const char* const Rewritten =
    "01 04 4D 61 69 6E"
    "04 24 03 00 00 00 01 02 03 04 64 00 00 00 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11"
    "01 10 51 75 69 63 6B 41 63 63 65 73 73 50 61 6E 65 6C"
    "04 24 07 00 00 00 AA BB CC DD FA 00 00 00 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22"
    "05 01 7F";

std::string stored(tools::ToolbarMetrics& m, const char* hex, bool visible, int width)
{
    const std::vector<uint8_t> in = vuro_test::hexBytes(hex);
    adt::TaggedBufferReader reader(in.data(), in.size());
    adt::MemoryTaggedWriter writer;
    m.storeConfigurationQAParams(reader, writer, visible, width);
    writer.Flush();
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

std::string bytes(const char* hex)
{
    const std::vector<uint8_t> b = vuro_test::hexBytes(hex);
    return std::string(b.begin(), b.end());
}

bool load(tools::ToolbarMetrics& m, const char* hex, bool& visible, int& width)
{
    const std::vector<uint8_t> in = vuro_test::hexBytes(hex);
    adt::TaggedBufferReader reader(in.data(), in.size());
    return m.loadConfigurationQAParams(reader, visible, width);
}

TEST(ToolbarMetrics, ThePanelsEntryIsReadOnceAndRewrittenInPlace)
{
    tools::ToolbarMetrics m;
    bool visible = false;
    int width = 0;
    EXPECT_FALSE(m.configQAParams(visible, width));
    EXPECT_EQ(stored(m, Stored, false, 250), "") << "nothing before a read";

    ASSERT_TRUE(load(m, Stored, visible, width));
    EXPECT_TRUE(visible);
    EXPECT_EQ(width, 180);
    EXPECT_FALSE(load(m, Rewritten, visible, width)) << "read once";
    EXPECT_TRUE(visible);

    EXPECT_EQ(stored(m, Stored, false, 250), bytes(Rewritten));
    ASSERT_TRUE(m.configQAParams(visible, width));
    EXPECT_FALSE(visible);
    EXPECT_EQ(width, 250);
    EXPECT_EQ(stored(m, Rewritten, true, 180), bytes(Stored)) << "shown again: bit 0 cleared, the rest kept";
}

TEST(ToolbarMetrics, WithoutThePanelsEntryThereAreNoSettings)
{
    tools::ToolbarMetrics m;
    bool visible = true;
    int width = 7;
    EXPECT_FALSE(load(m, "01 04 4D 61 69 6E 04 24 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00"
                         " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                      visible, width));
    EXPECT_TRUE(visible);
    EXPECT_EQ(width, 7);
    EXPECT_FALSE(m.configQAParams(visible, width));
}

} // namespace
