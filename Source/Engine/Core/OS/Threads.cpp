#include "Engine/Core/OS/Threads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <thread>

namespace OS
{
int32 AvailableProcessorCount()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
    {
        return std::max(1, CPU_COUNT(&Set));
    }
    return std::max(1, static_cast<int32>(std::thread::hardware_concurrency()));
}

void SetCurrentThreadName(const char* Name)
{
    ::pthread_setname_np(::pthread_self(), Name);
}
} // namespace OS
