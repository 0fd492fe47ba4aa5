#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "adt/adt_date.h"
#include "support/fake_clock.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

// Frames as the frame loop runs them: the tick is taken from the clock at
// the start of the frame, then the timeouts are stepped.
class TimeoutTest : public ::testing::Test {
public:
    void SetUp() override
    {
        current = this;
        startFrame();
    }
    void TearDown() override
    {
        current = nullptr;
    }

    void startFrame() { core::frameTick = uint32_t(adt::Clock()); }
    // Moves the clock on and runs one frame's step.
    // The current frame's step runs first, as the frame loop would have run
    // it (nothing happens when it ran already).
    void frameAfter(int64_t ms)
    {
        GuiMainLoopProcessTimers();
        clock.advance(ms);
        startFrame();
        GuiMainLoopProcessTimers();
    }
    uint32_t tick() const { return core::frameTick; }

    static void record(void* arg) { current->fired.push_back(static_cast<const char*>(arg)); }

    static TimeoutTest* current;
    vuro_test::FakeClock clock;
    std::vector<std::string> fired;
};

TimeoutTest* TimeoutTest::current = nullptr;

char A[] = "a";
char B[] = "b";
char C[] = "c";

using Names = std::vector<std::string>;

TEST_F(TimeoutTest, FiresOnceInTheFirstStepAtLeastTheDelayLater)
{
    clock.setMillis(1000);
    startFrame();
    Fl::add_timeout(0.5, record, A);
    GuiMainLoopProcessTimers(); // the arming frame itself
    frameAfter(499);
    EXPECT_TRUE(fired.empty());
    frameAfter(1);
    EXPECT_EQ(fired, Names{"a"});
    frameAfter(10000);
    EXPECT_EQ(fired, Names{"a"});
    EXPECT_EQ(timers.count(), 1u);
    EXPECT_EQ(timers[0].callback, nullptr);
}

TEST_F(TimeoutTest, DelayIsTruncatedToWholeMilliseconds)
{
    struct Case {
        double seconds;
        uint32_t delay;
    } cases[] = {{0.0009, 0}, {0.0, 0}, {0.5, 500}, {1.9999, 1999}, {2.5, 2500}, {-0.001, 0xFFFFFFFFu},
                 {-1.0, 0xFFFFFC18u}, {4294967.296, 0}, {4294967.2959, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        gui::resetTimeouts();
        Fl::repeat_timeout(c.seconds, record, A);
        ASSERT_EQ(newTimers.count(), 1u);
        EXPECT_EQ(newTimers[0].delay, c.delay);
        EXPECT_EQ(newTimers[0].start, tick());
        EXPECT_EQ(newTimers[0].argument, A);
    }
}

TEST_F(TimeoutTest, ZeroDelayFiresInTheNextFrameWithAnotherTick)
{
    Fl::add_timeout(0.0009, record, A);
    GuiMainLoopProcessTimers();
    EXPECT_TRUE(fired.empty());
    frameAfter(0); // the same tick again: no step at all
    EXPECT_TRUE(fired.empty());
    frameAfter(1);
    EXPECT_EQ(fired, Names{"a"});
}

TEST_F(TimeoutTest, NegativeDelayNeverComesDue)
{
    Fl::add_timeout(-1.0, record, A);
    frameAfter(1);
    frameAfter(100000);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimeoutTest, TwoFramesWithTheSameTickStepOnce)
{
    Fl::add_timeout(0, record, A);
    frameAfter(5);
    Fl::add_timeout(0, record, B);
    GuiMainLoopProcessTimers();
    GuiMainLoopProcessTimers();
    EXPECT_EQ(fired, Names{"a"});
    // B is still pending: the repeated steps did not even make it active.
    EXPECT_EQ(newTimers[0].callback, &TimeoutTest::record);
    frameAfter(1); // made active
    EXPECT_EQ(fired, Names{"a"});
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"a", "b"}));
}

TEST_F(TimeoutTest, ArmingThePairAgainBeforeTheStepKeepsOnlyTheLastArming)
{
    Fl::add_timeout(5, record, A);
    Fl::add_timeout(0, record, B);
    Fl::repeat_timeout(0.2, record, A);
    Fl::add_timeout(0.1, record, A);
    EXPECT_EQ(newTimers.count(), 2u);
    EXPECT_EQ(newTimers[0].delay, 100u);
    frameAfter(1);
    frameAfter(99);
    EXPECT_EQ(fired, (Names{"b", "a"}));
    frameAfter(10000);
    EXPECT_EQ(fired, (Names{"b", "a"}));
}

TEST_F(TimeoutTest, ArmingAnActivePairAddsASecondTimeout)
{
    Fl::add_timeout(0.1, record, A);
    frameAfter(1); // now active
    Fl::add_timeout(0.2, record, A);
    frameAfter(100);
    EXPECT_EQ(fired, Names{"a"});
    frameAfter(101);
    EXPECT_EQ(fired, (Names{"a", "a"}));
    // The caller's way to avoid the double: remove first.
    Fl::add_timeout(0.1, record, A);
    frameAfter(1);
    Fl::remove_timeout(record, A);
    Fl::add_timeout(0.1, record, A);
    frameAfter(100);
    frameAfter(100);
    EXPECT_EQ(fired, (Names{"a", "a", "a"}));
}

TEST_F(TimeoutTest, PendingEntryWinsOverAnEarlierFreeOne)
{
    Fl::add_timeout(1, record, A);
    Fl::add_timeout(1, record, B);
    Fl::remove_timeout(record, A); // slot 0 free now
    Fl::add_timeout(2, record, B); // B in slot 1 is re-armed, slot 0 stays free
    ASSERT_EQ(newTimers.count(), 2u);
    EXPECT_EQ(newTimers[0].callback, nullptr);
    EXPECT_EQ(newTimers[1].argument, B);
    EXPECT_EQ(newTimers[1].delay, 2000u);
    Fl::add_timeout(3, record, C); // the first free slot is reused
    EXPECT_EQ(newTimers.count(), 2u);
    EXPECT_EQ(newTimers[0].argument, C);
}

void otherCallback(void* arg)
{
    TimeoutTest::current->fired.push_back(std::string("other ") + static_cast<const char*>(arg));
}

TEST_F(TimeoutTest, RemovalMatchesByCallbackByArgumentOrBoth)
{
    struct Case {
        const char* name;
        Fl_Timeout_Handler cb;
        void* arg;
        Names left;
    } cases[] = {
        {"callback and argument", TimeoutTest::record, A, {"b", "other a", "other b"}},
        {"callback, any argument", TimeoutTest::record, nullptr, {"other a", "other b"}},
        {"argument, any callback", nullptr, A, {"b", "other b"}},
        {"both null: nothing", nullptr, nullptr, {"a", "b", "other a", "other b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool active : {false, true}) {
            SCOPED_TRACE(active ? "active" : "pending");
            gui::resetTimeouts();
            fired.clear();
            Fl::add_timeout(0.01, record, A);
            Fl::add_timeout(0.01, record, B);
            Fl::add_timeout(0.01, otherCallback, A);
            Fl::add_timeout(0.01, otherCallback, B);
            if (active)
                frameAfter(1);
            Fl::remove_timeout(c.cb, c.arg);
            frameAfter(1);
            frameAfter(10);
            EXPECT_EQ(fired, c.left);
        }
    }
}

TEST_F(TimeoutTest, DueTimeoutsFireInSlotOrder)
{
    Fl::add_timeout(0.3, record, A);
    Fl::add_timeout(0.1, record, B);
    Fl::add_timeout(0.2, record, C);
    frameAfter(1);
    frameAfter(1000);
    EXPECT_EQ(fired, (Names{"a", "b", "c"}));
}

TEST_F(TimeoutTest, FreedSlotsAreReusedWithoutGrowing)
{
    for (int round = 0; round < 5; ++round) {
        Fl::add_timeout(0, record, A);
        Fl::add_timeout(0, record, B);
        frameAfter(1);
        frameAfter(1);
    }
    EXPECT_EQ(fired.size(), 10u);
    EXPECT_EQ(timers.count(), 2u);
    EXPECT_EQ(newTimers.count(), 2u);
}

// --- Callbacks that change the timeouts -------------------------------------

int selfRearmCalls = 0;
void rearmSelf(void* arg)
{
    ++selfRearmCalls;
    Fl::repeat_timeout(0, rearmSelf, arg);
}

TEST_F(TimeoutTest, SelfRearmingTimeoutRunsOncePerDistinctTick)
{
    selfRearmCalls = 0;
    Fl::add_timeout(0, rearmSelf, A);
    frameAfter(1);
    EXPECT_EQ(selfRearmCalls, 1);
    GuiMainLoopProcessTimers();
    EXPECT_EQ(selfRearmCalls, 1);
    for (int i = 0; i < 5; ++i)
        frameAfter(1);
    EXPECT_EQ(selfRearmCalls, 6);
    // The re-arming reuses the slot it fired from.
    EXPECT_EQ(timers.count(), 1u);
    Fl::remove_timeout(rearmSelf, A);
    frameAfter(1);
    EXPECT_EQ(selfRearmCalls, 6);
}

void removeSelfAndB(void* arg)
{
    TimeoutTest::current->fired.push_back("remover");
    Fl::remove_timeout(removeSelfAndB, arg);
    Fl::remove_timeout(TimeoutTest::record, B);
}

TEST_F(TimeoutTest, RemovalFromACallbackTakesEffectAtOnceInBothArrays)
{
    Fl::add_timeout(0.01, removeSelfAndB, A);
    Fl::add_timeout(0.01, record, B); // due in the same step, after the remover
    Fl::add_timeout(0.01, record, C);
    frameAfter(1);
    clock.advance(10);
    startFrame();
    Fl::add_timeout(0, record, B); // pending when the remover runs
    GuiMainLoopProcessTimers();
    EXPECT_EQ(fired, (Names{"remover", "c"}));
    frameAfter(1);
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"remover", "c"}));
}

void armOthers(void* arg)
{
    TimeoutTest::current->fired.push_back("armer");
    Fl::add_timeout(0, TimeoutTest::record, B);
}

TEST_F(TimeoutTest, TimeoutArmedInACallbackFiresAtALaterTick)
{
    Fl::add_timeout(0, armOthers, A);
    frameAfter(1);
    EXPECT_EQ(fired, Names{"armer"});
    EXPECT_EQ(timers[0].callback, &TimeoutTest::record); // merged into the freed slot
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"armer", "b"}));
}

void throwing(void*)
{
    TimeoutTest::current->fired.push_back("thrower");
    throw std::runtime_error("callback failed");
}

TEST_F(TimeoutTest, ThrowingCallbackLosesItsEntryAndTheRestWaitForTheNextTick)
{
    Fl::add_timeout(0.002, throwing, A);
    Fl::add_timeout(0.002, record, B);
    frameAfter(1);
    Fl::add_timeout(0, record, C); // pending: the frame's step ran already
    clock.advance(1);
    startFrame();
    EXPECT_THROW(GuiMainLoopProcessTimers(), std::runtime_error);
    EXPECT_EQ(fired, Names{"thrower"});
    EXPECT_EQ(timers[0].callback, nullptr);
    EXPECT_EQ(newTimers[0].argument, C);
    GuiMainLoopProcessTimers(); // the same tick: nothing
    EXPECT_EQ(fired, Names{"thrower"});
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"thrower", "b"}));
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"thrower", "b", "c"}));
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"thrower", "b", "c"}));
}

// A callback that waits, running frames of its own: each runs the step.
int nestedCalls = 0;
void waitingCallback(void* arg)
{
    ++nestedCalls;
    TimeoutTest* t = TimeoutTest::current;
    Fl::add_timeout(0, TimeoutTest::record, B);
    t->frameAfter(1);
    t->frameAfter(1);
}

TEST_F(TimeoutTest, NestedStepsInACallbackNeitherRefireItNorTakeItsSlot)
{
    nestedCalls = 0;
    Fl::add_timeout(0, waitingCallback, A);
    Fl::add_timeout(0, record, C);
    frameAfter(1);
    EXPECT_EQ(nestedCalls, 1);
    // C was due in the outer step but its turn came in the first nested one;
    // B, armed inside the callback, fired in the second.
    EXPECT_EQ(fired, (Names{"c", "b"}));
    Fl::add_timeout(0, record, A);
    frameAfter(1);
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"c", "b", "a"}));
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_LE(timers.count(), 2u);
}

void waitThenArm(void*)
{
    TimeoutTest* t = TimeoutTest::current;
    t->frameAfter(1);
    // Armed at the nested tick; the nested step after it makes it active,
    // possibly in a slot the outer step counted free.
    Fl::add_timeout(0.05, TimeoutTest::record, B);
    t->frameAfter(1);
}

TEST_F(TimeoutTest, TimeoutMadeActiveByANestedStepSurvivesTheOuterStep)
{
    Fl::add_timeout(0, waitThenArm, A);
    Fl::add_timeout(0, record, C);
    frameAfter(1);
    // B went into C's slot, which the outer step reaches after the callback:
    // it is not due there although the outer step's tick is older than B.
    EXPECT_EQ(fired, Names{"c"});
    EXPECT_EQ(timers[1].argument, B);
    frameAfter(48);
    EXPECT_EQ(fired, Names{"c"});
    frameAfter(1);
    EXPECT_EQ(fired, (Names{"c", "b"}));
}

TEST_F(TimeoutTest, TickWrapAroundIsHarmless)
{
    clock.setMillis(0xFFFFFF00LL);
    startFrame();
    GuiMainLoopProcessTimers();
    Fl::add_timeout(0.5, record, A);
    frameAfter(1);
    frameAfter(498); // crosses 2^32
    EXPECT_TRUE(fired.empty());
    EXPECT_LT(tick(), 0x100u);
    frameAfter(1);
    EXPECT_EQ(fired, Names{"a"});
}

} // namespace

// What the idle frame loop waits for: the earliest armed timeout, pending
// or active, measured from the tick asked about.
TEST_F(TimeoutTest, NextTimeoutDelayIsTheEarliestArmedOne)
{
    clock.setMillis(5000);
    startFrame();
    EXPECT_EQ(nextTimeoutDelay(tick()), UINT32_MAX);
    Fl::add_timeout(0.5, record, A);
    EXPECT_EQ(nextTimeoutDelay(tick()), 500u); // still pending
    GuiMainLoopProcessTimers();
    Fl::add_timeout(0.2, record, B);
    EXPECT_EQ(nextTimeoutDelay(tick()), 200u);
    EXPECT_EQ(nextTimeoutDelay(tick() + 150), 50u);
    EXPECT_EQ(nextTimeoutDelay(tick() + 200), 0u);
    EXPECT_EQ(nextTimeoutDelay(tick() + 900), 0u); // overdue
    Fl::remove_timeout(record, B);
    EXPECT_EQ(nextTimeoutDelay(tick() + 150), 350u);
    frameAfter(500);
    EXPECT_EQ(fired, Names{"a"});
    EXPECT_EQ(nextTimeoutDelay(tick()), UINT32_MAX);
}
