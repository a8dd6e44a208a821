#pragma once

// Ctrl-C for the runner's commands: SIGINT asks every running script to stop (at its next
// instruction, or the next frame of a play loop), and the command ends with status 130.

namespace OS
{
class FSignalFlag;
}

namespace Runner
{
// The conventional exit status of a process stopped by SIGINT (128 + 2).
inline constexpr int InterruptedExitStatus = 130;

void InstallInterruptHandler();

// Raised by Ctrl-C once the handler is installed: a wait for a child process (OS::WaitForChild)
// that watches it returns.
const OS::FSignalFlag& InterruptFlag();
} // namespace Runner
