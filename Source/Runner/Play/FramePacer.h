#pragma once

// FFramePacer: how a window play keeps its fixed step against real time. Real time (the
// engine's clock, s) that has passed is owed to the game; each displayed frame runs the ticks
// owed, at least one and at most MaxTicks. When drawing is slower than MaxTicks steps a frame,
// the rest is dropped: the game slows down against real time instead of skipping ticks or
// spiralling into ever longer frames. The same ticks run whatever the pace, so a window play's
// trace is the headless one.

#include "Engine/Core/CoreTypes.h"

class FFramePacer
{
public:
    FFramePacer(double InStepSeconds, int32 InMaxTicks) : StepSeconds(InStepSeconds), MaxTicks(InMaxTicks) {}

    // How long to wait (s) at Now before a tick is due (0: one is due).
    double WaitBefore(double Now) const;
    // The ticks to run for the frame that starts at Now (after the wait).
    int32 TicksAt(double Now);

    // Real time dropped so far because drawing could not keep up (s).
    double GetDroppedSeconds() const { return Dropped; }

private:
    double StepSeconds;
    int32 MaxTicks;
    double Owed = 0.0;
    double Last = -1.0;
    double Dropped = 0.0;
};
