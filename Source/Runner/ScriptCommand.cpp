#include "Runner/ScriptCommand.h"

#include "Engine/Script/ScriptState.h"
#include "Runner/Interrupt.h"

#include <iostream>

namespace Runner
{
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
