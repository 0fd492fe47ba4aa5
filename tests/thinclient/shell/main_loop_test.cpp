#include "thinclient/main_loop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SlowFrame, LineOnlyAfterMoreThan750Milliseconds)
{
    const shell::FrameTimes none;
    EXPECT_EQ(shell::slowFrameLine(0, 5000, 0, 1, none), "");       // the first frame
    EXPECT_EQ(shell::slowFrameLine(1000, 1750, 7, 8, none), "");    // exactly 750
    EXPECT_EQ(shell::slowFrameLine(1000, 1751, 7, 8, none), "Frame - no: 7 time: 751");
    EXPECT_EQ(shell::slowFrameLine(3000, 2000, 7, 8, none), "");    // the tick went back
    EXPECT_EQ(shell::slowFrameLine(1000, 1751, 7, 7, none), "Frame - no: 7 time: 751");
    EXPECT_EQ(shell::slowFrameLine(1000, 1751, 7, 10, none), "Frame - no: 7 time: 751 skips: 3");
}

TEST(SlowFrame, StagesAbove50MillisecondsInTheirOrder)
{
    shell::FrameTimes t;
    t.scripts = 51;
    t.atq = 50;
    t.events = 60;
    t.timers = 70;
    t.paint = 80;
    t.net[0] = 20;
    t.net[1] = 20;
    t.net[2] = 11;
    t.net[3] = 0;
    t.contents[0] = 100;
    t.contents[2] = 1;
    EXPECT_EQ(shell::slowFrameLine(1000, 2000, 1, 2, t),
              "Frame - no: 1 time: 1000 script: 51 event: 60 timers: 70 paint: 80 net: 51 content: 101 content1: 100");
    t = shell::FrameTimes();
    t.net[3] = 99;
    t.contents[1] = 51;
    EXPECT_EQ(shell::slowFrameLine(1000, 2000, 1, 2, t),
              "Frame - no: 1 time: 1000 net: 99 net4: 99 content: 51 content2: 51");
}

TEST(FrameRate, RatesOverTheLast128Frames)
{
    shell::fillFrameTicks(1000);
    // 128 frames 10 ms apart, every other one painted.
    for (int i = 1; i <= 128; ++i)
        shell::updateFrameRateAt(1000 + 10 * uint32_t(i), i % 2 == 0);
    // The slot read back was written at frame 1 (tick 1010), paint count 0.
    EXPECT_EQ(frameRate, 128000u / 1270u);
    EXPECT_EQ(framePaintRate, 64u * 1000u / 1270u);
}

TEST(FrameRate, EqualTicksCountAsOneMillisecond)
{
    shell::fillFrameTicks(500);
    shell::updateFrameRateAt(500, true);
    EXPECT_EQ(frameRate, 128000u);
    EXPECT_EQ(framePaintRate, 1000u);
}

} // namespace
