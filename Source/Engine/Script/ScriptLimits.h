#pragma once

// What stops a runaway script: Ctrl-C (an interrupt request), the instruction budget of one call
// into the script and the memory cap of its state. Lua code runs without any hook in normal
// running (a count hook makes every instruction take the slow path: all Lua ran 1.8x slower);
// a hook is armed only when one of these needs it:
//
// - Interrupt: RequestInterrupt (async-signal-safe, called from the SIGINT handler) arms a hook
//   on every Lua thread now running (the state's main thread and the coroutines it resumed),
//   which raises "interrupted" at the next instruction. A call that starts while an interrupt
//   is pending arms it at once.
// - Instruction budget: a watchdog thread looks at the running call every GracePeriod. A call
//   still running at two looks in a row (it has run for 10 to 20 ms) gets a count hook, armed
//   by a signal to the Lua thread (lua_sethook is safe to call from a signal handler, not from
//   another thread), that counts its instructions from then on, BudgetPeriod at a time, and
//   raises "instruction budget exhausted" once they pass the budget. So a call may run the
//   budget plus what it ran before the hook came (at most 20 ms): the budget bounds a call, it
//   does not measure short ones, and calls under 10 ms never see a hook. The C loops of the
//   library that a script sizes (pattern matching, table.move in the sandbox) count their steps
//   in the same budget (ChargeSteps).
// - Time budget: the watchdog also looks at how long the running call has run, the time of the
//   engine calls it made included (spawning, ticking, building navigation: work that runs no Lua
//   instruction, so the instruction budget never sees it). Once that passes the budget, the
//   watchdog makes the stop due and signals the Lua thread, whose hook raises "time budget
//   exhausted" at the first instruction after the engine call running returns (within a grace
//   period and that call's own time).
// - Memory: the state's allocator refuses to grow it past the cap; Lua raises its memory error,
//   reported as "memory budget exhausted".
//
// A stop that is due stays due until the outermost call ends: the hook then fires at every
// instruction of every running thread and raises the stop again, so a pcall, xpcall or
// coroutine that caught it raises it again at its next instruction, and the stock functions of
// Lua's library stay as they are. Lua runs some code with hooks off (the message handler of an
// error raised in a hook, finalizers): where the runner asked for it (SetStuckExit), the
// watchdog ends the process when a due stop has not reached the top after StuckStopMs.
//
// A hook that finds nothing to do (the call it was armed for has ended, the interrupt was
// cleared) removes itself.

#include "Engine/Core/CoreTypes.h"

#include <cstddef>
#include <cstdint>

// Builds with AddressSanitizer poison the blocks the script allocator keeps (GCC says so with
// __SANITIZE_ADDRESS__, Clang with __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define UMBRIX_ASAN_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UMBRIX_ASAN_POISONING 1
#endif
#endif

struct lua_State;

struct FScriptLimits
{
    // Lua instructions one call into the script may run (the chunk, start, update, a script
    // class body; calls from inside the script count in the call that made them). 0: no limit.
    uint64 InstructionBudget = 0;
    // Bytes the script state may hold. 0: no limit.
    size_t MemoryLimit = 0;
    // Frames one world:tick may advance. 0: no limit.
    int64 MaxTickFrames = 0;
    // Actors, and static boxes, the script's world may hold when the script adds one
    // (world:spawn, world:addNavArea, world:addBox; the level's own count too). The memory and
    // time a script makes the engine spend grow with them, outside the state's memory and
    // instruction counts. 0: no limit.
    int64 MaxWorldObjects = 0;
    // Milliseconds one call into the script may run, the engine calls it makes included
    // (spawning, ticking, building navigation run no Lua instruction, so the instruction budget
    // does not see them). 0: no limit.
    uint64 TimeBudgetMs = 0;
    // Navigation builds (world:buildNavigation) one call into the script may ask for: each
    // rebuilds every tile, seconds for a large map. 0: no limit.
    int64 MaxNavigationBuilds = 0;

    // The defaults for level scripts: generous for real content (a billion instructions take
    // 2 to 5 s; a level's update runs thousands per frame), small enough that a runaway script
    // ends by itself in seconds.
    static constexpr uint64 DefaultInstructionBudget = 1'000'000'000;
    static constexpr size_t DefaultMemoryLimit = size_t{512} << 20;
    // A hundred thousand frames: 28 minutes of game time at 60 frames a second.
    static constexpr int64 DefaultMaxTickFrames = 100'000;
    // Far more than real levels hold (dozens to thousands), few enough that filling the world
    // stays within seconds and a few hundred MB: 30,000 characters take about 180 MB and 9 s
    // to spawn packed together, 200,000 take 700 MB and 90 s.
    static constexpr int64 DefaultMaxWorldObjects = 50'000;
    // Ten seconds: a level's start spawning a thousand characters or building the navigation of
    // a large map takes under one; a billion instructions take 2 to 5.
    static constexpr uint64 DefaultTimeBudgetMs = 10'000;
    // Per call: a level's start builds once after adding its areas, an update rebuilds when
    // the level changes (a door opens); more in one call only repeats the work.
    static constexpr int64 DefaultMaxNavigationBuilds = 4;
    // MiB to bytes, saturating (a huge --script-memory means no practical limit).
    static constexpr size_t MiB(uint64 Count)
    {
        return Count > (SIZE_MAX >> 20) ? SIZE_MAX : static_cast<size_t>(Count) << 20;
    }
    static FScriptLimits LevelDefaults()
    {
        return {DefaultInstructionBudget, DefaultMemoryLimit,  DefaultMaxTickFrames,
                DefaultMaxWorldObjects,   DefaultTimeBudgetMs, DefaultMaxNavigationBuilds};
    }
};

// The allocator of a script state: counts what the state holds and refuses to grow it past
// Limit (0: no limit).
//
// Small blocks (up to MaxSmallBlock bytes, in classes of SmallBlockStep) freed by Lua are kept
// on a free list per class and handed out again: Lua's tables, strings and closures come and go
// in a few sizes, and content that builds short-lived values (a result table per call, the
// parameter table of a script body) then reaches malloc only while its garbage grows, not in
// steady state. What the lists keep is bounded (MaxCachedBytes) and is not what the state holds:
// Used counts the bytes Lua asked for, exactly as without the lists, so the cap means the same.
// Under AddressSanitizer the kept blocks are poisoned (and a block's bytes past the size Lua
// asked for), so a use after free of a small Lua block is still reported.
struct FScriptAllocator
{
    size_t Used = 0;
    size_t Limit = 0;
    // Set when a request was refused; cleared by BeginOutermostCall.
    bool bRefused = false;

    static constexpr size_t SmallBlockStep = 16;
    static constexpr size_t MaxSmallBlock = 512;
    static constexpr size_t NumClasses = MaxSmallBlock / SmallBlockStep;
    // Bytes the free lists may keep, over all classes (blocks freed beyond it go back to malloc).
    static constexpr size_t MaxCachedBytes = size_t{4} << 20;
    // Blocks Replenish puts on a list that ran empty.
    static constexpr size_t RefillBlocks = 8;

    FScriptAllocator() = default;
    FScriptAllocator(const FScriptAllocator&) = delete;
    FScriptAllocator& operator=(const FScriptAllocator&) = delete;
    // Gives the kept blocks back to malloc (after lua_close has freed everything else).
    ~FScriptAllocator();

    // Bytes kept on the free lists now.
    size_t GetCachedBytes() const { return Cached; }

    static void* Allocate(void* Self, void* Block, size_t OldSize, size_t NewSize);

    // Puts RefillBlocks blocks (within MaxCachedBytes) on each list that ran empty since the last
    // time, so that a state whose live values crept up in one call (an event's tables) finds the
    // next few blocks of those sizes kept: a later frame's deeper call (a call record more) then
    // reaches no malloc. Run after each outermost call (FScriptCallScope), not mid-call.
    void Replenish();

private:
    struct FFreeBlock
    {
        FFreeBlock* Next;
    };
    // The class of a small size (1 to MaxSmallBlock): blocks of class C are
    // (C + 1) * SmallBlockStep bytes.
    static size_t ClassOf(size_t Size) { return (Size - 1) / SmallBlockStep; }
    void* Take(size_t Size);
    void Give(void* Block, size_t Size);
    // Everything but the fast paths of Allocate (Old: 0 without a block).
    [[gnu::noinline]] void* Reallocate(void* Block, size_t Old, size_t NewSize);

    FFreeBlock* FreeLists[NumClasses] = {};
    // Bit C: class C's list was found empty (a block came from malloc) since Replenish.
    uint32_t EmptiedClasses = 0;
    static_assert(NumClasses <= 32);
    size_t Cached = 0;
    // The request refused last: Lua collects all garbage after a refusal and asks once more
    // with the same request; only a refusal of that second try is the memory budget's stop.
    const void* LastRefusedBlock = nullptr;
    size_t LastRefusedSize = 0;
};

namespace ScriptLimits
{
// How often the watchdog looks at the running call, in milliseconds.
inline constexpr int GracePeriodMs = 10;
// Instructions between two runs of the budget hook.
inline constexpr int BudgetPeriod = 1000;
// How long a due stop may take to reach the top of the script before the watchdog ends the
// process (when SetStuckExit asked for it), in milliseconds.
inline constexpr int StuckStopMs = 500;

// Ctrl-C: async-signal-safe.
void RequestInterrupt();
void ClearInterrupt();
bool IsInterruptRequested();

// Brackets a call from native code into Lua on Thread (the outermost one of a state, or one
// nested in it; a null Thread for a state's close, which runs finalizers). Begin returns the
// mark that End takes back. ScriptName names the script in the messages of the watchdog.
struct FCallMark
{
    int ThreadsBefore = 0;
    bool bOutermost = false;
    lua_State* Thread = nullptr;
};
FCallMark BeginCall(lua_State* Thread, bool bOutermost, uint64 InstructionBudget, const char* ScriptName = "",
                    uint64 TimeBudgetMs = 0);
void EndCall(const FCallMark& Mark);

// Replaces coroutine.resume, coroutine.wrap and coroutine.close of the state by C functions
// that run Lua's own ones after registering the coroutine as running (so that an interrupt or
// the budget reaches it): same arguments, results, errors and stack frames as the stock ones.
void TrackCoroutines(lua_State* L);

// The library's C loops that a script sizes: Steps more steps of work in the running call,
// counted in its instruction budget. Raises the stop that is due (an interrupt, the budget, the
// memory cap) at the calling Lua function's line, as the hook raises it at an instruction.
void ChargeSteps(lua_State* L, uint64 Steps);

// Whether the last call ran out of its instruction budget or its time budget.
bool WasBudgetExhausted();

// Where a due stop cannot reach the top of the script (Lua runs a message handler or a
// finalizer with hooks off), the watchdog writes the stop's message on standard error and ends
// the process after StuckStopMs with InterruptStatus (Ctrl-C) or LimitStatus (a budget). Only a
// runner asks for this; without it the watchdog never ends the process.
void SetStuckExit(int InterruptStatus, int LimitStatus);
} // namespace ScriptLimits
