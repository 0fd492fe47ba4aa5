// The nesting bound as a recursive reader meets it: a stream of items 2,
// each holding the next level, read by a function that recurses per level.
#include "adt/adt_nesting.h"
#include "adt/adt_tagged_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/assert_text.h"

namespace {

// Item 2 holding `levels` items 2 inside each other, the innermost empty.
// Written from the inside out: a short item is tag, size byte, payload.
std::string nestedItems(int levels)
{
    std::string inner;
    for (int i = 0; i < levels; ++i) {
        std::string item;
        if (inner.size() <= 240) {
            item += '\x02';
            item += char(inner.size());
        } else {
            item += "\xFF\x02";
            const uint32_t n = uint32_t(inner.size());
            for (int b = 0; b < 4; ++b)
                item += char((n >> (8 * b)) & 0xFF);
        }
        inner = item + inner;
    }
    return inner;
}

// Reads every level, answering the deepest one reached.
int readLevels(adt::TaggedReader& reader, int& depth)
{
    adt::NestingLevel level(depth);
    level.check("test record");
    int deepest = depth;
    while (adt::Tag tag = reader.NextTag()) {
        if (tag != 2)
            continue;
        adt::MemoryTaggedReader nested;
        reader.Get(nested);
        deepest = std::max(deepest, readLevels(nested, depth));
    }
    return deepest;
}

TEST(AdtNesting, LevelsUpToTheBoundAreReadAndTheNextIsRefused)
{
    static_assert(adt::MaxNestingDepth == 64);
    struct Row {
        int items;
        const char* thrown;
    } rows[] = {
        {0, "(nothing thrown)"},
        {1, "(nothing thrown)"},
        // The top call is a level of its own.
        {adt::MaxNestingDepth - 1, "(nothing thrown)"},
        {adt::MaxNestingDepth, "test record nested deeper than 64 levels"},
        {2000, "test record nested deeper than 64 levels"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.items);
        const std::string bytes = nestedItems(r.items);
        adt::TaggedBufferReader reader(bytes.data(), bytes.size());
        int depth = 0;
        int deepest = -1;
        EXPECT_EQ(vuro_test::thrownText<adt::NestingTooDeep>([&] { deepest = readLevels(reader, depth); }),
                  r.thrown);
        if (std::string(r.thrown) == "(nothing thrown)") {
            EXPECT_EQ(deepest, r.items + 1);
        }
        EXPECT_EQ(depth, 0) << "every level is left, on the refusal too";
    }
}

} // namespace
