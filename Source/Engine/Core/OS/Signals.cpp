#include "Engine/Core/OS/Signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace OS
{
namespace
{
int ThreadSignal()
{
    return SIGRTMIN + 1;
}

static_assert(sizeof(pthread_t) <= sizeof(uint64), "a thread id fits in FThreadId");
} // namespace

FThreadId CurrentThreadId()
{
    return FThreadId{static_cast<uint64>(::pthread_self())};
}

void SetThreadSignalHandler(void (*Handler)(int))
{
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    sigaddset(&Action.sa_mask, SIGINT);
    Action.sa_flags = SA_RESTART;
    ::sigaction(ThreadSignal(), &Action, nullptr);
}

void SignalThread(FThreadId Thread)
{
    ::pthread_kill(static_cast<pthread_t>(Thread.Value), ThreadSignal());
}

FHeldSignals::FHeldSignals()
{
    static_assert(sizeof(sigset_t) <= sizeof(Before) && alignof(sigset_t) <= 8, "a signal mask fits");
    sigset_t Held;
    sigemptyset(&Held);
    sigaddset(&Held, SIGINT);
    sigaddset(&Held, ThreadSignal());
    sigset_t Old;
    ::pthread_sigmask(SIG_BLOCK, &Held, &Old);
    std::memcpy(Before, &Old, sizeof(Old));
}

FHeldSignals::~FHeldSignals()
{
    sigset_t Old;
    std::memcpy(&Old, Before, sizeof(Old));
    ::pthread_sigmask(SIG_SETMASK, &Old, nullptr);
}

void WriteStandardError(std::string_view Text)
{
    while (!Text.empty())
    {
        const ssize_t Written = ::write(STDERR_FILENO, Text.data(), Text.size());
        if (Written < 0 && errno == EINTR)
        {
            continue;
        }
        if (Written <= 0)
        {
            return; // nowhere to write it
        }
        Text.remove_prefix(static_cast<size_t>(Written));
    }
}
} // namespace OS
