#include "thinclient/core/closeable.h"

#include <gtest/gtest.h>

#include "thinclient/core/elapsed_time.h"
#include "support/fake_clock.h"

namespace {

struct Counted : core::Closeable {
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

} // namespace

TEST(Closeable, AnObjectThatGoesFirstLeavesItsHost)
{
    int deaths = 0;
    core::CloseableHost host;
    auto* first = new Counted(deaths);
    host.registerCloseable(adt::UniquePtr<core::Closeable>(first));
    host.registerCloseable(adt::UniquePtr<core::Closeable>(new Counted(deaths)));
    EXPECT_EQ(first->host(), &host);
    EXPECT_EQ(host.closeableCount(), 2u);

    delete first;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(host.closeableCount(), 1u);
}

TEST(Closeable, UnregisteringHandsTheObjectBack)
{
    int deaths = 0;
    core::CloseableHost host;
    auto* object = new Counted(deaths);
    host.registerCloseable(adt::UniquePtr<core::Closeable>(object));
    host.unregisterCloseable(object);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(object->host(), nullptr);
    EXPECT_EQ(host.closeableCount(), 0u);
    delete object;
    EXPECT_EQ(deaths, 1);
}

TEST(Closeable, AHostThatGoesFirstDestroysWhatItHolds)
{
    int deaths = 0;
    {
        core::CloseableHost host;
        for (int i = 0; i < 3; ++i)
            host.registerCloseable(adt::UniquePtr<core::Closeable>(new Counted(deaths)));
    }
    EXPECT_EQ(deaths, 3);
}

TEST(ElapsedTime, AddsTheTicksOfItsScopeWhenEnabled)
{
    vuro_test::FakeClock clock;
    clock.setMillis(0xFFFFFFF0LL);
    unsigned total = 5;
    {
        ElapsedTime timer(total, true);
        clock.advance(40);
    }
    EXPECT_EQ(total, 45u);
    {
        ElapsedTime timer(total, false);
        clock.advance(40);
    }
    EXPECT_EQ(total, 45u);
}
