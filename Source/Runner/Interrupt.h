#pragma once

// Ctrl-C for the runner's commands: SIGINT asks every running script to stop (at its next
// instruction, or the next frame of a play loop), and the command ends with status 130.

namespace Runner
{
// The conventional exit status of a process stopped by SIGINT (128 + 2).
inline constexpr int InterruptedExitStatus = 130;

void InstallInterruptHandler();
} // namespace Runner
