#pragma once

// Signals aimed at one thread of this process, and holding signals back on a thread: what a
// watchdog thread needs to make another thread act at its next safe point (the script
// watchdog, Script/ScriptLimits.cpp). Signals between processes and the interrupt's handler are
// in Process.h.

#include "Engine/Core/CoreTypes.h"

#include <string_view>

namespace OS
{
// A thread of this process, as signals address it.
struct FThreadId
{
    uint64 Value = 0;
};
FThreadId CurrentThreadId();

// The thread signal: a real-time signal this process keeps for waking one of its threads.
// Makes Handler its handler: interrupted system calls go on after it, and the interrupt
// (SIGINT) is held back while it runs, so that the two handlers never interleave.
void SetThreadSignalHandler(void (*Handler)(int));
// Sends the thread signal to Thread (a thread of this process that has not ended).
void SignalThread(FThreadId Thread);

// Holds the interrupt and the thread signal back on the calling thread while it lives; one
// that arrives meanwhile is handled when it goes (none is lost).
class FHeldSignals
{
public:
    FHeldSignals();
    ~FHeldSignals();
    FHeldSignals(const FHeldSignals&) = delete;
    FHeldSignals& operator=(const FHeldSignals&) = delete;

private:
    // The thread's mask before (a sigset_t).
    alignas(8) unsigned char Before[128];
};

// Writes Text on standard error in one go where it can, without buffering (async-signal-safe:
// for messages written where the standard streams may not be used).
void WriteStandardError(std::string_view Text);
} // namespace OS
