#include "adt/adt_exception.h"

#include <gtest/gtest.h>

TEST(AssertHook, ThrowsWithPositionAndFunction)
{
    try {
        adt::assertFailHook("x > 0", nullptr, 12, nullptr);
        FAIL() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("ASSERT: x > 0 at :12", e.what());
    }
}
