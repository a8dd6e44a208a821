#pragma once

// Threads and processors, as the operating system gives them.

#include "Engine/Core/CoreTypes.h"

namespace OS
{
// The processors the calling thread may run on (its CPU affinity: `taskset`, a container's
// cpuset), at least 1.
int32 AvailableProcessorCount();

// Names the calling thread for debuggers and `top -H` (the kernel keeps 15 characters).
void SetCurrentThreadName(const char* Name);
} // namespace OS
