#include "thinclient/core/images_for_load.h"

#include <gtest/gtest.h>

namespace {

int fetches = 0;
void countFetch() { ++fetches; }

TEST(ImagesForLoad, InstalledFetchRunsOncePerCallAndNothingRunsWithoutIt)
{
    fetches = 0;
    core::checkImagesForLoad();
    EXPECT_EQ(0, fetches);

    const core::ImagesForLoadServices counting{.checkImagesForLoad = countFetch};
    EXPECT_EQ(nullptr, core::installImagesForLoadServices(&counting));
    core::checkImagesForLoad();
    core::checkImagesForLoad();
    EXPECT_EQ(2, fetches);

    EXPECT_EQ(&counting, core::installImagesForLoadServices(nullptr));
    core::checkImagesForLoad();
    EXPECT_EQ(2, fetches);
}

} // namespace
