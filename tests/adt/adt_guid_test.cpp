#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adt/adt_guid.h"

namespace {

TEST(AdtGuid, UpperCaseHexGroupsDrawnAnewEachCall)
{
    std::set<std::string> seen;
    std::set<char> digits;
    for (int i = 0; i < 200; ++i) {
        const std::string g = adt::GenerateGuid().c_str();
        ASSERT_EQ(g.size(), 36u) << g;
        for (size_t k = 0; k < g.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(g[k], '-') << g;
                continue;
            }
            EXPECT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'A' && g[k] <= 'F')) << g;
            digits.insert(g[k]);
        }
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
    // 6,400 draws reach every digit: a stuck or narrow source would not.
    EXPECT_EQ(digits.size(), 16u);
}

} // namespace
