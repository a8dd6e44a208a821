#include "Runner/ScriptCommand.h"

#include "Engine/Script/ScriptState.h"

#include <csignal>
#include <iostream>

namespace Runner
{
namespace
{
// The conventional exit status of a process stopped by SIGINT (128 + 2).
constexpr int InterruptedExitStatus = 130;

extern "C" void OnInterrupt(int)
{
    // Only async-signal-safe work here. The handler stays installed: a signal can arrive twice
    // (once for the process, once for its group), and the second must not kill the process
    // before it has reported the interrupt.
    FScriptState::RequestInterrupt();
}

void InstallInterruptHandler()
{
    struct sigaction Action = {};
    Action.sa_handler = &OnInterrupt;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = 0;
    sigaction(SIGINT, &Action, nullptr);
}
} // namespace

int RunScriptCommand(const FString& File, const std::vector<FString>& Args)
{
    InstallInterruptHandler();
    FScriptRunResult Result;
    {
        FScriptState State;
        Result = State.RunFile(File, Args);
    }
    std::cout.flush();
    if (Result.bInterrupted)
    {
        std::cerr << "umbrix script: " << File << ": interrupted\n";
        return InterruptedExitStatus;
    }
    if (!Result.bSucceeded)
    {
        std::cerr << Result.Error << '\n';
        return 1;
    }
    return 0;
}
} // namespace Runner
