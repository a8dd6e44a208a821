#pragma once

// The wall clock as a calendar: the date and time of day now, in UTC. For stamps that people
// read (a report's timestamp); durations and frame pacing take FClock (OS/Clock.h), which the
// wall clock's jumps do not move.

#include "Engine/Core/CoreTypes.h"

namespace OS
{
struct FUtcTime
{
    int32 Year = 1970;
    int32 Month = 1; // 1 to 12
    int32 Day = 1;   // 1 to 31
    int32 Hour = 0;
    int32 Minute = 0;
    int32 Second = 0; // 0 to 60 (a leap second)
};

// Now, to the second.
FUtcTime UtcNow();
} // namespace OS
