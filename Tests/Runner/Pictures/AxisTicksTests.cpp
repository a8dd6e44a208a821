#include "Runner/Play/Pictures/AxisTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(AxisTicks, RoundStepsCoverTheRangeAndHoldZero)
{
    struct FCase
    {
        double Low, High;
        int32 Intervals;
        double Step, First, Last;
        const char* FirstText;
    };
    const FCase Cases[] = {
        {-56.6, 3.2, 4, 20.0, -60.0, 20.0, "-60"}, // a landing's eye bob: 0 is a tick
        {-318.0, 18.0, 4, 100.0, -400.0, 100.0, "-400"},
        {90.0, 90.0, 4, 0.5, 89.5, 90.5, "89.5"}, // a constant: widened to 1 unit about it
        {0.0, 0.0, 4, 0.5, -0.5, 0.5, "-0.5"},
        {0.0, 40.0, 10, 5.0, 0.0, 40.0, "0"}, // the time axis of the default level
        {1.0, 3.0, 10, 0.2, 1.0, 3.0, "1.0"},
        {0.0, 0.0, 10, 0.1, -0.5, 0.5, "-0.5"},
    };
    for (const FCase& Case : Cases)
    {
        const FAxisTicks Ticks = RoundTicks(Case.Low, Case.High, Case.Intervals);
        SCOPED_TRACE(testing::Message() << Case.Low << " to " << Case.High);
        EXPECT_DOUBLE_EQ(Ticks.Step, Case.Step);
        EXPECT_NEAR(Ticks.Low, Case.First, 1e-9);
        EXPECT_NEAR(Ticks.High, Case.Last, 1e-9);
        ASSERT_GE(Ticks.Values.size(), 3u);
        EXPECT_EQ(TickText(Ticks.Values.front(), Ticks.Decimals), Case.FirstText);
        EXPECT_LE(Ticks.Low, Case.Low);
        EXPECT_GE(Ticks.High, Case.High);
        if (Ticks.Low <= 0.0 && Ticks.High >= 0.0)
        {
            EXPECT_NE(std::find(Ticks.Values.begin(), Ticks.Values.end(), 0.0), Ticks.Values.end());
        }
    }
    EXPECT_EQ(TickText(-0.0001, 1), "0.0");
    // Not a range: a 0-to-1 axis, never a loop or a crash.
    EXPECT_EQ(RoundTicks(std::nan(""), 1.0, 4).Values.size(), 3u);
    EXPECT_EQ(RoundTicks(5.0, 1.0, 4).Low, 0.0);
}
