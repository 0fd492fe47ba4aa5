#include "thinclient/core/images_for_load.h"

#include <gtest/gtest.h>

namespace {

int fetches = 0;
void countFetch() { ++fetches; }
void otherFetch() { fetches += 100; }

class ImagesForLoad : public ::testing::Test {
protected:
    void SetUp() override { fetches = 0; }
    void TearDown() override { core::setCheckImagesForLoadHook(nullptr); }
};

TEST_F(ImagesForLoad, WithoutAnImageListNothingHappens)
{
    EXPECT_EQ(nullptr, core::setCheckImagesForLoadHook(nullptr));
    core::checkImagesForLoad();
    EXPECT_EQ(0, fetches);
}

TEST_F(ImagesForLoad, InstalledFetchRunsOncePerCall)
{
    EXPECT_EQ(nullptr, core::setCheckImagesForLoadHook(countFetch));
    core::checkImagesForLoad();
    core::checkImagesForLoad();
    EXPECT_EQ(2, fetches);
}

TEST_F(ImagesForLoad, InstallingReturnsThePreviousFetchAndNullRemovesIt)
{
    core::setCheckImagesForLoadHook(countFetch);
    EXPECT_EQ(&countFetch, core::setCheckImagesForLoadHook(otherFetch));
    core::checkImagesForLoad();
    EXPECT_EQ(100, fetches);
    EXPECT_EQ(&otherFetch, core::setCheckImagesForLoadHook(nullptr));
    core::checkImagesForLoad();
    EXPECT_EQ(100, fetches);
}

} // namespace
