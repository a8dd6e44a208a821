#pragma once

// Processes: the running one, and waiting for a child.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/OS/File.h"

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

// A child process that reads what the caller writes into OutInput (a pipe): Args[0] is the
// program's path; its standard input is the pipe, its output, error and environment the calling
// process's. The child's id, or -1 with the error number in OutError.
int32 SpawnWithInputPipe(const std::vector<FString>& Args, FFile& OutInput, int& OutError);

// The first executable regular file named Program in the folders of PATH (an empty entry is the
// current folder; without PATH, /usr/bin and /bin), or empty.
FString FindProgram(const char* Program);

// Sets the environment variable Name to Value, for this process and the ones it starts after.
void SetEnvironmentVariable(const char* Name, const char* Value);

// Waits for child Pid to end, at most Seconds, and returns early when Flag (if not null) is
// raised. The child is reaped when it ended.
FChildWait WaitForChild(int32 Pid, double Seconds, const FSignalFlag* Flag);
} // namespace OS
