#include "Engine/Script/ScriptLimits.h"

#include "Engine/Core/Assert.h"
#include "Engine/Core/OS/Signals.h"

#include <lua.hpp>

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#ifdef UMBRIX_ASAN_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// Under AddressSanitizer a block on a free list is poisoned but for its first 8 bytes, the link
// of the list: Lua freed it, so a read or write of it before the allocator hands it out again is
// reported as the use after free it is (a Lua object's type tag and marks are past the link).
// The link stays readable because LeakSanitizer takes no pointer from poisoned memory, and a
// process that exits without closing its state (os.exit) would show the rest of a list as
// leaked. A block handed out is open for the size asked only, so a read past that size within
// its class is reported too. These are nothing in other builds.
void PoisonRegion([[maybe_unused]] void* Start, [[maybe_unused]] size_t Bytes)
{
#ifdef UMBRIX_ASAN_POISONING
    ASAN_POISON_MEMORY_REGION(Start, Bytes);
#endif
}

void PoisonFreeBlock(void* Block, size_t Bytes)
{
    PoisonRegion(static_cast<char*>(Block) + sizeof(void*), Bytes - sizeof(void*));
}

void UnpoisonBlock([[maybe_unused]] void* Block, [[maybe_unused]] size_t Bytes)
{
#ifdef UMBRIX_ASAN_POISONING
    ASAN_UNPOISON_MEMORY_REGION(Block, Bytes);
#endif
}

// The Lua threads running now, innermost last: the main thread of the call into the script and
// the coroutines it resumed. Written by the Lua thread, read by the signal handlers on that
// same thread (so volatile, no lock). Coroutines nest no deeper than Lua's C stack (200). A
// resume that ends by an error unwinding past its tracker leaves its coroutine in the list: the
// next resume from a thread lower in the list drops it, and until then the anchor table keeps it
// alive (so that the signal handlers never arm a hook on a collected thread).
constexpr int MaxRunningThreads = 256;
lua_State* volatile GThreads[MaxRunningThreads];
volatile std::sig_atomic_t GThreadCount = 0;
// The registry key of a state's anchor table (a sequence of MaxRunningThreads slots), and the
// highest slot used since the outermost call began (cleared when it ends).
const char GAnchorsKey = 0;
int GAnchorsUsed = 0;

volatile std::sig_atomic_t GInterruptRequested = 0;

// The outermost call (or close), as the watchdog thread sees it: its serial number changes at
// every call's start and end.
std::atomic<uint64> GCallSerial{0};
std::atomic<bool> GCallActive{false};
std::atomic<bool> GCallBudgeted{false};
std::atomic<uint64> GLuaThread{0}; // an OS::FThreadId
// The call the watchdog asked to arm the budget hook for.
std::atomic<uint64> GArmSerial{0};
std::atomic<bool> GBudgetArmed{false};
// A budget of the running call was exhausted (the stop stays due until the call ends).
std::atomic<bool> GBudgetExhausted{false};
std::atomic<bool> GMemoryExhausted{false};
std::atomic<bool> GTimeExhausted{false};
// The running call's time budget (ms; 0: none), and when it began (steady_clock ticks).
std::atomic<uint64> GTimeBudgetMs{0};
std::atomic<int64> GCallStartTicks{0};
std::atomic<size_t> GMemoryLimit{0};

// How the watchdog ends the process when a due stop is stuck (SetStuckExit); 0: never.
std::atomic<int> GStuckInterruptStatus{0};
std::atomic<int> GStuckLimitStatus{0};
// The script of the outermost call, for the watchdog's message.
std::mutex GScriptNameMutex;
char GScriptName[256] = "";

// Main thread (and its hook) only.
uint64 GBudgetLimit = 0;
uint64 GBudgetCounted = 0;

// At the next instruction of Lua code (native loops look at the request themselves).
constexpr int InterruptMask = LUA_MASKCOUNT;

void Hook(lua_State* L, lua_Debug* Event);

void ArmThreads(int Mask, int Count)
{
    const int Count0 = GThreadCount;
    for (int I = 0; I < Count0; ++I)
    {
        lua_sethook(GThreads[I], &Hook, Mask, Count);
    }
}

bool IsLimitExhausted()
{
    return GBudgetExhausted.load(std::memory_order_relaxed) ||
           GMemoryExhausted.load(std::memory_order_relaxed) || GTimeExhausted.load(std::memory_order_relaxed);
}

// An exhausted budget is due until the call ends (its flags stay for WasBudgetExhausted).
bool IsStopDue()
{
    return GInterruptRequested != 0 || (GCallActive.load(std::memory_order_relaxed) && IsLimitExhausted());
}

// Removes a hook that was armed for a call or an interrupt that is over. The signals that arm
// hooks wait meanwhile, so none is lost between the check and the removal.
void DisarmIfIdle(lua_State* L)
{
    const OS::FHeldSignals Held;
    if (!IsStopDue() && !GBudgetArmed.load(std::memory_order_relaxed))
    {
        lua_sethook(L, nullptr, 0, 0);
    }
}

// Pushes the message of the stop that is due.
void PushStopMessage(lua_State* L)
{
    if (GInterruptRequested)
    {
        lua_pushliteral(L, "interrupted");
    }
    else if (GBudgetExhausted.load(std::memory_order_relaxed))
    {
        lua_pushfstring(L,
                        "instruction budget exhausted: one call into the script ran more than %I Lua "
                        "instructions (the script budget; umbrix --script-budget changes it)",
                        static_cast<lua_Integer>(GBudgetLimit));
    }
    else if (GTimeExhausted.load(std::memory_order_relaxed))
    {
        lua_pushfstring(L,
                        "time budget exhausted: one call into the script ran more than %I ms, the engine's "
                        "work for it included (the script time budget; umbrix --script-time changes it)",
                        static_cast<lua_Integer>(GTimeBudgetMs.load()));
    }
    else
    {
        // The state's error text names the cap (FScriptState::DescribeError).
        lua_pushliteral(L, "memory budget exhausted");
    }
}

// Raises the stop that is due at Level (0: the running Lua function, in a hook; 1: the caller
// of a C function).
[[noreturn]] void RaiseStop(lua_State* L, int Level)
{
    PushStopMessage(L);
    luaL_where(L, Level);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
    std::abort(); // lua_error does not return
}

// The budget ran out: the stop is due from now on, at every instruction of every running thread.
void ExhaustBudget()
{
    GBudgetExhausted.store(true);
    ArmThreads(LUA_MASKCOUNT, 1);
}

void Hook(lua_State* L, lua_Debug* Event)
{
    if (IsStopDue())
    {
        RaiseStop(L, 0);
    }
    if (GBudgetArmed.load(std::memory_order_relaxed))
    {
        if (Event->event == LUA_HOOKCOUNT)
        {
            GBudgetCounted += ScriptLimits::BudgetPeriod;
        }
        if (GBudgetCounted > GBudgetLimit)
        {
            ExhaustBudget();
            RaiseStop(L, 0);
        }
        return;
    }
    DisarmIfIdle(L);
}

extern "C" void OnBudgetSignal(int)
{
    if (IsStopDue())
    {
        // The watchdog found the call's time spent: raised at the next instruction.
        ArmThreads(LUA_MASKCOUNT, 1);
        return;
    }
    if (GCallActive.load() && GCallSerial.load() == GArmSerial.load())
    {
        GBudgetArmed.store(true);
        ArmThreads(LUA_MASKCOUNT, ScriptLimits::BudgetPeriod);
    }
}

// Appends Text to the buffer at Used (cut at its end).
void Append(char* Buffer, size_t Size, size_t& Used, const char* Text)
{
    while (*Text != '\0' && Used + 1 < Size)
    {
        Buffer[Used++] = *Text++;
    }
    Buffer[Used] = '\0';
}

// A due stop did not reach the top of the script in time: the message, then the end of the
// process (the script's own output first).
[[noreturn]] void EndStuckProcess()
{
    const bool bInterrupt = GInterruptRequested != 0;
    char Message[1024];
    size_t Used = 0;
    Message[0] = '\0';
    {
        const std::lock_guard Lock(GScriptNameMutex);
        Append(Message, sizeof(Message), Used, GScriptName[0] != '\0' ? GScriptName : "script");
    }
    if (bInterrupt)
    {
        Append(Message, sizeof(Message), Used, ": interrupted");
    }
    else if (GBudgetExhausted.load())
    {
        const std::string Budget = std::to_string(GBudgetLimit);
        Append(Message, sizeof(Message), Used,
               ": instruction budget exhausted: one call into the script ran more than ");
        Append(Message, sizeof(Message), Used, Budget.c_str());
        Append(Message, sizeof(Message), Used,
               " Lua instructions (the script budget; umbrix --script-budget changes it)");
    }
    else if (GTimeExhausted.load())
    {
        const std::string Ms = std::to_string(GTimeBudgetMs.load());
        Append(Message, sizeof(Message), Used,
               ": time budget exhausted: one call into the script ran more than ");
        Append(Message, sizeof(Message), Used, Ms.c_str());
        Append(Message, sizeof(Message), Used,
               " ms, the engine's work for it included (the script time budget; umbrix --script-time "
               "changes it)");
    }
    else
    {
        const std::string MiB = std::to_string(GMemoryLimit.load() >> 20);
        Append(Message, sizeof(Message), Used, ": memory budget exhausted: the script would hold more than ");
        Append(Message, sizeof(Message), Used, MiB.c_str());
        Append(Message, sizeof(Message), Used,
               " MiB (the script memory cap; umbrix --script-memory changes it)");
    }
    Append(Message, sizeof(Message), Used,
           "; the script went on where Lua runs no hook (a message handler, a finalizer, a long "
           "library call), so the process was ended\n");
    std::fflush(nullptr);
    OS::WriteStandardError(std::string_view(Message, Used));
    std::_Exit(bInterrupt ? GStuckInterruptStatus.load() : GStuckLimitStatus.load());
}

// One look of the watchdog at the running call's time: once it passes the time budget, the stop
// is due and the Lua thread is signalled to raise it at its next instruction.
void CheckCallTime(uint64 Serial)
{
    const uint64 Budget = GTimeBudgetMs.load();
    if (Budget == 0 || IsStopDue())
    {
        return;
    }
    const int64 Elapsed =
        std::chrono::steady_clock::now().time_since_epoch().count() - GCallStartTicks.load();
    if (Elapsed >
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(Budget))
            .count())
    {
        GTimeExhausted.store(true);
        if (GCallSerial.load() != Serial)
        {
            // The call ended meanwhile: the next one's time has just begun.
            GTimeExhausted.store(false);
            return;
        }
        OS::SignalThread(OS::FThreadId{GLuaThread.load()});
    }
}

// Looks at the running call every grace period; one still running at the next look gets its
// budget hook, and one whose due stop has not reached the top after StuckStopMs ends the
// process (when the runner asked for it). The wait ends as soon as a stop is requested: the
// watchdog is stopped and joined when the process exits, which would otherwise wait out the
// rest of a period (5 ms on average, a sixth of a whole default-level play).
//
// Started is set once the watchdog has made what it allocates (the wait's shared mutex): its
// starter waits for that, so the allocation happens during the first script call and not, as the
// scheduler pleases, in the middle of a later frame.
void Watch(const std::stop_token& Stop, std::atomic<bool>* Started)
{
    using FClock = std::chrono::steady_clock;
    std::mutex Mutex;
    std::condition_variable_any Wake; // notified by nothing but the stop
    Started->store(true);
    Started->notify_one();
    uint64 Seen = 0;
    uint64 Signalled = 0;
    uint64 DueSerial = 0;
    FClock::time_point DueSince;
    for (;;)
    {
        {
            std::unique_lock Lock(Mutex);
            // Returns at the end of the period, or at once when the stop is requested.
            static_cast<void>(Wake.wait_for(
                Lock, Stop, std::chrono::milliseconds(ScriptLimits::GracePeriodMs), [] { return false; }));
        }
        if (Stop.stop_requested())
        {
            break;
        }
        if (!GCallActive.load())
        {
            Seen = 0;
            DueSerial = 0;
            continue;
        }
        const uint64 Serial = GCallSerial.load();
        CheckCallTime(Serial);
        const int Status = GInterruptRequested  ? GStuckInterruptStatus.load()
                           : IsLimitExhausted() ? GStuckLimitStatus.load()
                                                : 0;
        if (Status == 0)
        {
            DueSerial = 0;
        }
        else if (DueSerial != Serial)
        {
            DueSerial = Serial;
            DueSince = FClock::now();
        }
        else if (FClock::now() - DueSince >= std::chrono::milliseconds(ScriptLimits::StuckStopMs))
        {
            EndStuckProcess();
        }
        if (GCallBudgeted.load() && Serial == Seen && Serial != Signalled)
        {
            GArmSerial.store(Serial);
            Signalled = Serial;
            OS::SignalThread(OS::FThreadId{GLuaThread.load()});
        }
        Seen = Serial;
    }
}

void EnsureWatchdog()
{
    static std::once_flag Once;
    static std::unique_ptr<std::jthread> Watchdog;
    std::call_once(Once,
                   []
                   {
                       OS::SetThreadSignalHandler(&OnBudgetSignal);
                       static std::atomic<bool> Started{false};
                       Watchdog = std::make_unique<std::jthread>(&Watch, &Started);
                       Started.wait(false);
                   });
}

// Arms the hook a thread that starts running needs now (an interrupt or a budget is due).
void ArmEntering(lua_State* Thread)
{
    if (IsStopDue())
    {
        lua_sethook(Thread, &Hook, InterruptMask, 1);
    }
    else if (GBudgetArmed.load())
    {
        lua_sethook(Thread, &Hook, LUA_MASKCOUNT, ScriptLimits::BudgetPeriod);
    }
}

void LeaveThreads(int ThreadsBefore)
{
    if (ThreadsBefore < GThreadCount)
    {
        GThreadCount = ThreadsBefore;
    }
}

void PushThread(lua_State* Thread, int At)
{
    if (At < MaxRunningThreads)
    {
        GThreads[At] = Thread;
        GThreadCount = At + 1;
    }
    ArmEntering(Thread);
}

// A coroutine that Caller resumes (or closes) runs now: entries above Caller are stale (see
// GThreads) and go; the coroutine (at Index of the caller's stack) is anchored in its slot.
// Returns the count to go back to.
int TrackResumed(lua_State* Caller, int Index)
{
    lua_State* Coroutine = lua_tothread(Caller, Index);
    int Count = GThreadCount;
    for (int I = Count - 1; I >= 0; --I)
    {
        if (GThreads[I] == Caller)
        {
            Count = I + 1;
            break;
        }
    }
    GThreadCount = Count;
    if (Count < MaxRunningThreads && lua_rawgetp(Caller, LUA_REGISTRYINDEX, &GAnchorsKey) == LUA_TTABLE)
    {
        lua_pushvalue(Caller, Index);
        lua_rawseti(Caller, -2, Count + 1);
        GAnchorsUsed = Count + 1 > GAnchorsUsed ? Count + 1 : GAnchorsUsed;
    }
    lua_pop(Caller, 1);
    PushThread(Coroutine, Count);
    return Count;
}

// Lua's own functions, called directly (the same frame, so the same argument checks, messages
// and tracebacks).
lua_CFunction GStockResume = nullptr;
lua_CFunction GStockCreate = nullptr;
lua_CFunction GStockClose = nullptr;
lua_CFunction GStockWrapped = nullptr; // the function coroutine.wrap returns (upvalue 1: the coroutine)

int TrackedResume(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTHREAD)
    {
        return GStockResume(L); // raises its argument error
    }
    const int Before = TrackResumed(L, 1);
    const int Results = GStockResume(L);
    LeaveThreads(Before);
    return Results;
}

int TrackedClose(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTHREAD)
    {
        return GStockClose(L);
    }
    const int Before = TrackResumed(L, 1);
    const int Results = GStockClose(L);
    LeaveThreads(Before);
    return Results;
}

int TrackedWrapped(lua_State* L)
{
    const int Before = TrackResumed(L, lua_upvalueindex(1));
    const int Results = GStockWrapped(L);
    LeaveThreads(Before);
    return Results;
}

int TrackedWrap(lua_State* L)
{
    GStockCreate(L); // coroutine.create's checks; pushes the coroutine
    lua_pushcclosure(L, &TrackedWrapped, 1);
    return 1;
}

int NoOp(lua_State*)
{
    return 0;
}
} // namespace

FScriptAllocator::~FScriptAllocator()
{
    for (FFreeBlock*& List : FreeLists)
    {
        while (List != nullptr)
        {
            FFreeBlock* Next = List->Next;
            std::free(List);
            List = Next;
        }
    }
    Cached = 0;
}

// A block of at least Size bytes (a small size): from its class's free list, else from malloc at
// the class's full size, so that it can go back to that list whatever size within the class it
// is freed at.
void* FScriptAllocator::Take(size_t Size)
{
    const size_t Class = ClassOf(Size);
    if (FFreeBlock* Block = FreeLists[Class])
    {
        FreeLists[Class] = Block->Next;
        Cached -= (Class + 1) * SmallBlockStep;
        UnpoisonBlock(Block, Size);
        return Block;
    }
    EmptiedClasses |= uint32_t{1} << Class;
    void* Block = std::malloc((Class + 1) * SmallBlockStep);
    if (Block != nullptr)
    {
        PoisonRegion(static_cast<char*>(Block) + Size, (Class + 1) * SmallBlockStep - Size);
    }
    return Block;
}

void FScriptAllocator::Replenish()
{
    while (EmptiedClasses != 0)
    {
        const size_t Class = static_cast<size_t>(std::countr_zero(EmptiedClasses));
        EmptiedClasses &= EmptiedClasses - 1;
        const size_t Bytes = (Class + 1) * SmallBlockStep;
        for (size_t I = 0; I < RefillBlocks && Cached + Bytes <= MaxCachedBytes; ++I)
        {
            void* Block = std::malloc(Bytes);
            if (Block == nullptr)
            {
                return;
            }
            auto* Free = static_cast<FFreeBlock*>(Block);
            Free->Next = FreeLists[Class];
            FreeLists[Class] = Free;
            Cached += Bytes;
            PoisonFreeBlock(Free, Bytes);
        }
    }
}

void FScriptAllocator::Give(void* Block, size_t Size)
{
    const size_t Class = ClassOf(Size);
    const size_t Bytes = (Class + 1) * SmallBlockStep;
    if (Cached + Bytes > MaxCachedBytes)
    {
        std::free(Block);
        return;
    }
    UnpoisonBlock(Block, sizeof(FFreeBlock)); // a block of a few bytes was open only that far
    auto* Free = static_cast<FFreeBlock*>(Block);
    Free->Next = FreeLists[Class];
    FreeLists[Class] = Free;
    Cached += Bytes;
    PoisonFreeBlock(Free, Bytes);
}

void* FScriptAllocator::Allocate(void* Self, void* Block, size_t OldSize, size_t NewSize)
{
    auto& Allocator = *static_cast<FScriptAllocator*>(Self);
    // The two calls Lua makes most, a new small object and freeing one, touch nothing but the
    // lists. Lua gives a block's size back exactly when it frees or resizes it, so a block's
    // class is known from OldSize; without a block, OldSize tells the kind of object, not a size.
    if (Block == nullptr)
    {
        if (NewSize == 0)
        {
            return nullptr; // an empty vector resized to empty (a table without an array part)
        }
        if (NewSize - 1 < MaxSmallBlock &&
            (Allocator.Limit == 0 || Allocator.Used + NewSize <= Allocator.Limit))
        {
            const size_t Class = ClassOf(NewSize);
            if (FFreeBlock* Free = Allocator.FreeLists[Class])
            {
                Allocator.FreeLists[Class] = Free->Next;
                Allocator.Cached -= (Class + 1) * SmallBlockStep;
                Allocator.Used += NewSize;
                UnpoisonBlock(Free, NewSize);
                return Free;
            }
        }
    }
    else if (NewSize == 0 && OldSize <= MaxSmallBlock)
    {
        const size_t Class = ClassOf(OldSize);
        const size_t Bytes = (Class + 1) * SmallBlockStep;
        if (Allocator.Cached + Bytes <= MaxCachedBytes)
        {
            UnpoisonBlock(Block, sizeof(FFreeBlock));
            auto* Free = static_cast<FFreeBlock*>(Block);
            Free->Next = Allocator.FreeLists[Class];
            Allocator.FreeLists[Class] = Free;
            Allocator.Cached += Bytes;
            Allocator.Used -= OldSize;
            PoisonFreeBlock(Free, Bytes);
            return nullptr;
        }
    }
    return Allocator.Reallocate(Block, Block != nullptr ? OldSize : 0, NewSize);
}

void* FScriptAllocator::Reallocate(void* Block, size_t Old, size_t NewSize)
{
    if (NewSize == 0)
    {
        if (Block != nullptr)
        {
            if (Old <= MaxSmallBlock)
            {
                Give(Block, Old);
            }
            else
            {
                std::free(Block);
            }
            Used -= Old;
        }
        return nullptr;
    }
    if (Limit != 0 && NewSize > Old && Used - Old + NewSize > Limit)
    {
        bRefused = true;
        if (LastRefusedBlock == Block && LastRefusedSize == NewSize)
        {
            // Refused again after Lua's emergency collection: the stop is due.
            GMemoryLimit.store(Limit);
            GMemoryExhausted.store(true);
            ArmThreads(LUA_MASKCOUNT, 1);
        }
        LastRefusedBlock = Block;
        LastRefusedSize = NewSize;
        return nullptr;
    }
    LastRefusedBlock = nullptr;
    LastRefusedSize = 0;
    void* Result = nullptr;
    if (Block != nullptr && Old <= MaxSmallBlock && NewSize <= MaxSmallBlock &&
        ClassOf(Old) == ClassOf(NewSize))
    {
        Result = Block; // the block already holds the class's full size
        UnpoisonBlock(Block, NewSize);
        if (NewSize < Old)
        {
            PoisonRegion(static_cast<char*>(Block) + NewSize, Old - NewSize);
        }
    }
    else if (Block == nullptr || Old <= MaxSmallBlock || NewSize <= MaxSmallBlock)
    {
        // Into or out of the small classes: a new block, the contents moved over.
        Result = NewSize <= MaxSmallBlock ? Take(NewSize) : std::malloc(NewSize);
        if (Result != nullptr && Block != nullptr)
        {
            std::memcpy(Result, Block, Old < NewSize ? Old : NewSize);
            if (Old <= MaxSmallBlock)
            {
                Give(Block, Old);
            }
            else
            {
                std::free(Block);
            }
        }
    }
    else
    {
        Result = std::realloc(Block, NewSize);
    }
    if (Result != nullptr)
    {
        Used = Used - Old + NewSize;
    }
    return Result;
}

namespace ScriptLimits
{
void RequestInterrupt()
{
    GInterruptRequested = 1;
    ArmThreads(InterruptMask, 1);
}

void ClearInterrupt()
{
    GInterruptRequested = 0;
}

bool IsInterruptRequested()
{
    return GInterruptRequested != 0;
}

FCallMark BeginCall(lua_State* Thread, bool bOutermost, uint64 InstructionBudget, const char* ScriptName,
                    uint64 TimeBudgetMs)
{
    const FCallMark Mark{GThreadCount, bOutermost, Thread};
    if (bOutermost)
    {
        GBudgetArmed.store(false);
        GBudgetExhausted.store(false);
        GMemoryExhausted.store(false);
        GTimeExhausted.store(false);
        GBudgetLimit = InstructionBudget;
        GBudgetCounted = 0;
        GTimeBudgetMs.store(TimeBudgetMs);
        GCallStartTicks.store(std::chrono::steady_clock::now().time_since_epoch().count());
        {
            const std::lock_guard Lock(GScriptNameMutex);
            std::snprintf(GScriptName, sizeof(GScriptName), "%s", ScriptName);
        }
        EnsureWatchdog();
        GLuaThread.store(OS::CurrentThreadId().Value);
        GCallBudgeted.store(InstructionBudget != 0);
        GCallSerial.fetch_add(1);
        GCallActive.store(true);
    }
    if (Thread != nullptr)
    {
        PushThread(Thread, GThreadCount);
    }
    return Mark;
}

void EndCall(const FCallMark& Mark)
{
    LeaveThreads(Mark.ThreadsBefore);
    if (Mark.bOutermost)
    {
        // The coroutines the call resumed may go now.
        if (GAnchorsUsed > 0 && Mark.Thread != nullptr && lua_checkstack(Mark.Thread, 2) != 0)
        {
            if (lua_rawgetp(Mark.Thread, LUA_REGISTRYINDEX, &GAnchorsKey) == LUA_TTABLE)
            {
                for (int Slot = 1; Slot <= GAnchorsUsed; ++Slot)
                {
                    lua_pushboolean(Mark.Thread, 0);
                    lua_rawseti(Mark.Thread, -2, Slot);
                }
            }
            lua_pop(Mark.Thread, 1);
            GAnchorsUsed = 0;
        }
        GCallActive.store(false);
        GCallSerial.fetch_add(1);
        GBudgetArmed.store(false);
    }
}

void TrackCoroutines(lua_State* L)
{
    lua_createtable(L, MaxRunningThreads, 0);
    for (int Slot = 1; Slot <= MaxRunningThreads; ++Slot)
    {
        lua_pushboolean(L, 0);
        lua_rawseti(L, -2, Slot);
    }
    lua_rawsetp(L, LUA_REGISTRYINDEX, &GAnchorsKey);

    lua_getglobal(L, LUA_COLIBNAME);
    const int Coroutine = lua_gettop(L);
    lua_getfield(L, Coroutine, "resume");
    GStockResume = lua_tocfunction(L, -1);
    lua_getfield(L, Coroutine, "create");
    GStockCreate = lua_tocfunction(L, -1);
    lua_getfield(L, Coroutine, "close");
    GStockClose = lua_tocfunction(L, -1);
    lua_getfield(L, Coroutine, "wrap");
    lua_pushcfunction(L, &NoOp);
    lua_call(L, 1, 1);
    GStockWrapped = lua_tocfunction(L, -1);
    lua_settop(L, Coroutine);
    UMBRIX_CHECK(GStockResume != nullptr && GStockCreate != nullptr && GStockClose != nullptr &&
                     GStockWrapped != nullptr,
                 "the coroutine library's functions are C functions");
    lua_pushcfunction(L, &TrackedResume);
    lua_setfield(L, Coroutine, "resume");
    lua_pushcfunction(L, &TrackedWrap);
    lua_setfield(L, Coroutine, "wrap");
    lua_pushcfunction(L, &TrackedClose);
    lua_setfield(L, Coroutine, "close");
    lua_pop(L, 1);
}

void ChargeSteps(lua_State* L, uint64 Steps)
{
    if (IsStopDue())
    {
        RaiseStop(L, 1);
    }
    if (GBudgetLimit != 0 && GCallActive.load(std::memory_order_relaxed))
    {
        GBudgetCounted += Steps;
        if (GBudgetCounted > GBudgetLimit)
        {
            ExhaustBudget();
            RaiseStop(L, 1);
        }
    }
}

bool WasBudgetExhausted()
{
    return GBudgetExhausted.load() || GTimeExhausted.load();
}

void SetStuckExit(int InterruptStatus, int LimitStatus)
{
    GStuckInterruptStatus.store(InterruptStatus);
    GStuckLimitStatus.store(LimitStatus);
}
} // namespace ScriptLimits
