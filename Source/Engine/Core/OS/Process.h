#pragma once

// Processes: the running one, and waiting for a child.

#include "Engine/Core/CoreTypes.h"

#include <cstddef>
#include <vector>

namespace OS
{
// The calling process's id (a forked child has its own).
int32 CurrentProcessId();

// The path of the running program (/proc/self/exe, links resolved); empty when the system does
// not say. A plain readlink: std::filesystem::read_symlink stats the link first and grows its
// buffer, which showed in the start-up of every command.
FString ExecutablePath();

// A flag that a signal handler raises and threads wait for: once raised it stays raised, and
// every wait that watches it returns at once. Open it before the handler is installed.
class FSignalFlag
{
public:
    FSignalFlag() = default;
    ~FSignalFlag();
    FSignalFlag(const FSignalFlag&) = delete;
    FSignalFlag& operator=(const FSignalFlag&) = delete;

    // False when the system gives no descriptors (a wait then only sees it raised by polling).
    bool Open();
    // Async-signal-safe.
    void Raise() const;
    bool IsOpen() const { return ReadEnd >= 0; }

private:
    friend struct FChildWaiter;
    int ReadEnd = -1;
    int WriteEnd = -1;
};

struct FChildWait
{
    enum class EOutcome
    {
        Ended,    // the child ended: by exit (bExited, ExitCode) or by a signal (Signal)
        TimedOut, // the time ran out; the child may still run
        Raised,   // the flag was raised; the child may still run
    };
    EOutcome Outcome = EOutcome::Ended;
    bool bExited = false;
    int ExitCode = 0;
    // The signal that ended it (0 when it exited).
    int Signal = 0;
};

enum class ESignal
{
    Interrupt, // SIGINT, as Ctrl-C sends it
    Kill,      // SIGKILL
};

// Sends Signal to process Pid; false when there is no such process (or it is not ours).
bool SendSignal(int32 Pid, ESignal Signal);

// Makes Handler the process's handler of Signal (not Kill), kept after it runs, with no other
// signal blocked while it runs. Handler may do only async-signal-safe work.
void SetSignalHandler(ESignal Signal, void (*Handler)(int));

// The process's environment, "NAME=value" entries up to a null.
const char* const* Environment();

// A child process: Args[0] is the program's path, Environment its "NAME=value" entries. Its
// standard output and error go to OutputFile (made or emptied), its standard input reads
// /dev/null. The child's id, or the error number (from std::strerror's set) in OutError.
struct FSpawn
{
    std::vector<FString> Args;
    std::vector<FString> Environment;
    FString OutputFile;
};
int32 SpawnProcess(const FSpawn& Spawn, int& OutError);

// A child process that reads what this process writes to its standard input (a program fed
// frames, say); its standard output and error are this process's. Dropping it closes the input
// and waits for the child.
class FChildWithInput
{
public:
    // Starts Args[0] (a path) with Args: a running child, or one that is not (IsRunning false)
    // with the error number in OutError.
    static FChildWithInput Spawn(const std::vector<FString>& Args, int& OutError);

    FChildWithInput() = default;
    ~FChildWithInput();
    FChildWithInput(FChildWithInput&& Other) noexcept;
    FChildWithInput& operator=(FChildWithInput&& Other) noexcept;
    FChildWithInput(const FChildWithInput&) = delete;
    FChildWithInput& operator=(const FChildWithInput&) = delete;

    bool IsRunning() const { return Pid > 0; }
    // Writes all of Bytes to the child's input (interrupted writes retried): 0, or the error
    // number; EPIPE when the child stopped reading, which never raises SIGPIPE in this process.
    int Write(const void* Bytes, std::size_t Size) const;
    // Ends the child's input and waits for it to end.
    FChildWait CloseAndWait();

private:
    int Input = -1;
    int32 Pid = -1;
};

// Waits for child Pid to end, at most Seconds, and returns early when Flag (if not null) is
// raised. The child is reaped when it ended.
FChildWait WaitForChild(int32 Pid, double Seconds, const FSignalFlag* Flag);
} // namespace OS
