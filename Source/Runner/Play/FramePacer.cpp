/*
 * Keeps a balance of unplayed real time in seconds, which WaitBefore only reads and TicksAt
 * settles.
 */
#include "Runner/Play/FramePacer.h"

#include <algorithm>
#include <cmath>

double FFramePacer::WaitBefore(double Now) const
{
    if (Last < 0.0)
    {
        return 0.0; // the first frame plays at once
    }
    return std::max(StepSeconds - (Owed + (Now - Last)), 0.0);
}

int32 FFramePacer::TicksAt(double Now)
{
    Owed = Last < 0.0 ? StepSeconds : Owed + (Now - Last);
    Last = Now;
    // With a 0.02 s step, 0.05 s owed and MaxTicks of 4, this gives 2 ticks and leaves 0.01 s
    // owed; 1e-9 absorbs rounding.
    const int32 Ticks = std::clamp(static_cast<int32>(std::floor(Owed / StepSeconds + 1e-9)), 1, MaxTicks);
    Owed = std::max(Owed - static_cast<double>(Ticks) * StepSeconds, 0.0);
    if (Owed >= StepSeconds)
    {
        Dropped += Owed;
        Owed = 0.0;
    }
    return Ticks;
}
