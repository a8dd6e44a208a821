#include "Engine/Core/OS/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

extern char** environ;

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

void SetSignalHandler(ESignal Signal, void (*Handler)(int))
{
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = 0;
    ::sigaction(Signal == ESignal::Kill ? SIGKILL : SIGINT, &Action, nullptr);
}

const char* const* Environment()
{
    return environ;
}

int32 SpawnProcess(const FSpawn& Spawn, int& OutError)
{
    std::vector<char*> Argv;
    for (const FString& Arg : Spawn.Args)
    {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    std::vector<char*> Envp;
    for (const FString& Entry : Spawn.Environment)
    {
        Envp.push_back(const_cast<char*>(Entry.c_str()));
    }
    Envp.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Spawn.OutputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t Pid = -1;
    OutError = Spawn.Args.empty() ? EINVAL
                                  : ::posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    return OutError == 0 ? static_cast<int32>(Pid) : -1;
}

int32 SpawnWithInputPipe(const std::vector<FString>& Args, FFile& OutInput, int& OutError)
{
    if (Args.empty())
    {
        OutError = EINVAL;
        return -1;
    }
    std::vector<char*> Argv;
    for (const FString& Arg : Args)
    {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    int Ends[2];
    if (::pipe2(Ends, O_CLOEXEC) != 0)
    {
        OutError = errno;
        return -1;
    }
    // The read end becomes the child's standard input (dup2 drops close-on-exec there); both
    // ends as they are close in the child when it starts the program.
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Ends[0], STDIN_FILENO);
    pid_t Pid = -1;
    OutError = ::posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Ends[0]);
    if (OutError != 0)
    {
        ::close(Ends[1]);
        return -1;
    }
    OutInput = FFile(Ends[1]);
    return static_cast<int32>(Pid);
}

FString FindProgram(const char* Program)
{
    const char* Path = std::getenv("PATH");
    const FString Folders = Path != nullptr ? Path : "/usr/bin:/bin";
    size_t Start = 0;
    while (Start <= Folders.size())
    {
        const size_t End = std::min(Folders.find(':', Start), Folders.size());
        const FString Folder = Folders.substr(Start, End - Start);
        const FString Candidate = (Folder.empty() ? FString(".") : Folder) + "/" + Program;
        struct stat Info = {};
        if (::stat(Candidate.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) &&
            ::access(Candidate.c_str(), X_OK) == 0)
        {
            return Candidate;
        }
        Start = End + 1;
    }
    return {};
}

void SetEnvironmentVariable(const char* Name, const char* Value)
{
    ::setenv(Name, Value, 1);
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
        Result.bExited = WIFEXITED(Status);
        Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 0;
        Result.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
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
