#pragma once

// FClock: the engine's one real-time clock: seconds on a monotonic clock (it never jumps with
// the wall clock), from an arbitrary origin fixed for the process. The platform layer stamps its
// events with it and a window paces its frames by it. Game time is the world's, not this: a
// play at a fixed time step runs as fast as the machine goes, whatever this clock says.
//
// Header-only, so that the modules the engine loads (Platform/SDL) read the same clock.

#include <chrono>

struct FClock
{
    static double Seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
