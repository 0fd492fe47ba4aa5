#include "adt/adt_services.h"

#include <gtest/gtest.h>

namespace {

int defaultAnswer() { return 1; }
int installedAnswer() { return 2; }
int otherAnswer() { return 3; }

struct AnswerServices {
    int (*answer)() = defaultAnswer;
    int (*second)() = defaultAnswer;
};

// Installing, nesting and restoring, as a fixture does around a test.
TEST(ServiceSlot, NullRestoresTheDefaultsAndTheAnswerRestoresTheTableBefore)
{
    adt::ServiceSlot<AnswerServices> slot;
    EXPECT_EQ(slot.get().answer(), 1);
    EXPECT_FALSE(slot.isInstalled());

    // A table that sets one operation keeps the default of the other.
    const AnswerServices installed{.answer = installedAnswer};
    EXPECT_EQ(slot.install(&installed), nullptr);
    EXPECT_EQ(slot.get().answer(), 2);
    EXPECT_EQ(slot.get().second(), 1);
    EXPECT_TRUE(slot.isInstalled());

    const AnswerServices other{.answer = otherAnswer};
    const AnswerServices* previous = slot.install(&other);
    EXPECT_EQ(previous, &installed);
    EXPECT_EQ(slot.get().answer(), 3);

    EXPECT_EQ(slot.install(previous), &other);
    EXPECT_EQ(slot.get().answer(), 2);

    EXPECT_EQ(slot.install(nullptr), &installed);
    EXPECT_EQ(slot.get().answer(), 1);
    EXPECT_EQ(slot.install(nullptr), nullptr);
    EXPECT_FALSE(slot.isInstalled());
}

} // namespace
