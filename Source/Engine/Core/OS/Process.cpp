#include "Engine/Core/OS/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

namespace OS
{
int32 CurrentProcessId()
{
    return static_cast<int32>(::getpid());
}

bool SendSignal(int32 Pid, ESignal Signal)
{
    return ::kill(static_cast<pid_t>(Pid), Signal == ESignal::Kill ? SIGKILL : SIGINT) == 0;
}

FString ExecutablePath()
{
    char Buffer[4096];
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer, sizeof(Buffer));
    if (Length <= 0 || static_cast<size_t>(Length) >= sizeof(Buffer))
    {
        return FString();
    }
    return FString(Buffer, static_cast<size_t>(Length));
}

FSignalFlag::~FSignalFlag()
{
    if (ReadEnd >= 0)
    {
        ::close(ReadEnd);
        ::close(WriteEnd);
    }
}

bool FSignalFlag::Open()
{
    if (ReadEnd >= 0)
    {
        return true;
    }
    int Ends[2];
    if (::pipe2(Ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        return false;
    }
    ReadEnd = Ends[0];
    WriteEnd = Ends[1];
    return true;
}

void FSignalFlag::Raise() const
{
    if (WriteEnd >= 0)
    {
        // Never read: the pipe stays readable. A full pipe is already raised.
        const char Byte = 1;
        [[maybe_unused]] const ssize_t Written = ::write(WriteEnd, &Byte, 1);
    }
}

struct FChildWaiter
{
    static int ReadEndOf(const FSignalFlag* Flag) { return Flag != nullptr ? Flag->ReadEnd : -1; }
};

FChildWait WaitForChild(int32 Pid, double Seconds, const FSignalFlag* Flag)
{
    using FSteady = std::chrono::steady_clock;
    const FSteady::time_point Deadline =
        FSteady::now() + std::chrono::duration_cast<FSteady::duration>(std::chrono::duration<double>(
                             std::isfinite(Seconds) ? std::max(0.0, std::min(Seconds, 1e9)) : 1e9));
    FChildWait Result;
    const auto Reaped = [&]
    {
        int Status = 0;
        pid_t Ended = 0;
        do
        {
            Ended = ::waitpid(static_cast<pid_t>(Pid), &Status, WNOHANG);
        } while (Ended < 0 && errno == EINTR);
        Result.Status = Status;
        return Ended != 0; // ended, or not ours to wait for (nothing will end)
    };
    // A descriptor that becomes readable when the child ends (Linux 5.3); else waits in steps.
    const int ChildFd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(Pid), 0));
    const int FlagFd = FChildWaiter::ReadEndOf(Flag);
    for (;;)
    {
        if (Reaped())
        {
            Result.Outcome = FChildWait::EOutcome::Ended;
            break;
        }
        const auto Left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - FSteady::now()).count();
        if (Left <= 0)
        {
            Result.Outcome = FChildWait::EOutcome::TimedOut;
            break;
        }
        pollfd Watched[2] = {{ChildFd, POLLIN, 0}, {FlagFd, POLLIN, 0}};
        const int Timeout = ChildFd >= 0 ? static_cast<int>(std::min<long long>(Left, 1000 * 60)) : 5;
        const int Ready = ::poll(Watched, 2, Timeout);
        if (Ready > 0 && (Watched[1].revents & POLLIN) != 0)
        {
            Result.Outcome = FChildWait::EOutcome::Raised;
            break;
        }
    }
    if (ChildFd >= 0)
    {
        ::close(ChildFd);
    }
    return Result;
}
} // namespace OS
