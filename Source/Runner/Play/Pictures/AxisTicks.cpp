/*
 * Picks round steps for a chart axis and writes its tick labels. RoundTicks repairs the range,
 * takes a step from RoundStepAtLeast, widens both ends to multiples of it, and falls back to
 * RoundStepAtMost when that leaves too few intervals.
 */
#include "Runner/Play/Pictures/AxisTicks.h"

#include "Runner/Play/Timeline.h"

#include <algorithm>
#include <cmath>

double RoundStepAtLeast(double Value)
{
    // Value must be above zero for the logarithm. For 0.034 the power is 0.01, and the first step
    // that reaches it is 5 x 0.01 = 0.05.
    const double Power = std::pow(10.0, std::floor(std::log10(Value)));
    for (const double Step : {1.0, 2.0, 5.0, 10.0})
    {
        if (Step * Power >= Value * (1.0 - 1e-9))
        {
            return Step * Power;
        }
    }
    return 10.0 * Power;
}

double RoundStepAtMost(double Value)
{
    const double Power = std::pow(10.0, std::floor(std::log10(Value)));
    double Best = Power;
    for (const double Step : {1.0, 2.0, 5.0})
    {
        if (Step * Power <= Value * (1.0 + 1e-9))
        {
            Best = Step * Power;
        }
    }
    return Best;
}

FAxisTicks RoundTicks(double Low, double High, int32 TargetIntervals, double MinSpan)
{
    FAxisTicks Ticks;
    if (!std::isfinite(Low) || !std::isfinite(High) || Low > High)
    {
        Low = 0.0;
        High = 1.0;
    }
    MinSpan = std::max(MinSpan, 1e-6);
    if (High - Low < MinSpan)
    {
        const double Mid = 0.5 * (Low + High);
        Low = Mid - 0.5 * MinSpan;
        High = Mid + 0.5 * MinSpan;
    }
    const int32 Intervals = std::max(TargetIntervals, 2);
    double Step = RoundStepAtLeast((High - Low) / Intervals);
    double First = std::floor(Low / Step + 1e-9) * Step;
    double Last = std::ceil(High / Step - 1e-9) * Step;
    // Too few steps after rounding: the next smaller round step.
    while ((Last - First) / Step < 1.5)
    {
        // 0 to 4.2 in two intervals gives step 5 and a single interval. Scaling by 0.99 gets below
        // the current round step, so 4.95 yields 2 and the axis becomes 0 to 6.
        Step = RoundStepAtMost(Step * 0.99);
        First = std::floor(Low / Step + 1e-9) * Step;
        Last = std::ceil(High / Step - 1e-9) * Step;
    }
    Ticks.Step = Step;
    Ticks.Low = First;
    Ticks.High = Last;
    const auto Count = static_cast<int64>(std::llround((Last - First) / Step));
    for (int64 I = 0; I <= Count; ++I)
    {
        const double V = First + static_cast<double>(I) * Step;
        // Exactly 0 where the sum lands a rounding error away from it.
        Ticks.Values.push_back(std::abs(V) < Step * 1e-6 ? 0.0 : V);
    }
    // Step 0.2 gives ceil(0.699) = 1 decimal, and step 5 gives 0.
    Ticks.Decimals = std::clamp(static_cast<int32>(std::ceil(-std::log10(Step) - 1e-9)), 0, 6);
    return Ticks;
}

FString TickText(double Value, int32 Decimals)
{
    FString Text = Format("%.*f", Decimals, Value);
    if (Text.find_first_not_of("-0.") == FString::npos && Text[0] == '-')
    {
        Text.erase(0, 1);
    }
    return Text;
}
