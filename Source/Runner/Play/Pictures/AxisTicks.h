#pragma once

// Round ticks for the pictures' axes: steps of 1, 2 or 5 times a power of ten, so that a reader
// can tell any value between two gridlines (0, 5, 10, 15 cm; 89.8, 90.0, 90.2 degrees).

#include "Engine/Core/CoreTypes.h"

#include <vector>

struct FAxisTicks
{
    // The axis's ends, on ticks (the values' range widened to the next tick outside it).
    double Low = 0.0;
    double High = 1.0;
    double Step = 1.0;
    // Low, Low + Step, ... High; 0 is one of them whenever it lies in [Low, High].
    std::vector<double> Values;
    // Decimals that write every tick exactly ("0.2": 1).
    int32 Decimals = 0;
};

// Ticks over [Low, High] with about TargetIntervals steps between them (at least two, so at
// least three ticks). A range narrower than MinSpan is widened to MinSpan about its middle.
FAxisTicks RoundTicks(double Low, double High, int32 TargetIntervals, double MinSpan = 1.0);

// The largest of 1, 2, 5 x 10^n not over Value, and the smallest at least Value (Value > 0).
double RoundStepAtMost(double Value);
double RoundStepAtLeast(double Value);

// A tick's text with the axis's decimals ("-0" written as "0").
FString TickText(double Value, int32 Decimals);
