#pragma once

// Exit statuses of the runner's commands besides 0 (done), 1 (an error, with its message) and
// Runner::InterruptedExitStatus (130, Ctrl-C; Runner/Interrupt.h). README.md and `umbrix --help`
// list them all.

namespace Runner
{
// The command ran to its end, but at least one save of the user's settings failed (each is in
// the timeline and on standard error): the player's settings on disk are not what the game
// shows.
inline constexpr int SaveFailedExitStatus = 4;
// The command line could not be understood ("umbrix: ..." and the help hint on standard error).
inline constexpr int UsageErrorExitStatus = 2;
} // namespace Runner
