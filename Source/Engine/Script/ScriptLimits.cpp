#include "Engine/Script/ScriptLimits.h"

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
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
// same thread (so volatile, no lock). Coroutines nest no deeper than Lua's C stack (200).
constexpr int MaxRunningThreads = 256;
lua_State* volatile GThreads[MaxRunningThreads];
volatile std::sig_atomic_t GThreadCount = 0;

volatile std::sig_atomic_t GInterruptRequested = 0;

// The outermost call with an instruction budget, as the watchdog thread sees it: its serial
// number changes at every call's start and end.
std::atomic<uint64> GCallSerial{0};
std::atomic<bool> GCallActive{false};
std::atomic<pthread_t> GLuaThread{};
// The call the watchdog asked to arm the budget hook for.
std::atomic<uint64> GArmSerial{0};
std::atomic<bool> GBudgetArmed{false};

// Main thread (and its hook) only.
uint64 GBudgetLimit = 0;
uint64 GBudgetCounted = 0;
bool GBudgetExhausted = false;

// At the next instruction of Lua code (native loops look at the request themselves).
constexpr int InterruptMask = LUA_MASKCOUNT;

int BudgetSignal()
{
    return SIGRTMIN + 1;
}

void Hook(lua_State* L, lua_Debug* Event);

void ArmThreads(int Mask, int Count)
{
    const int Count0 = GThreadCount;
    for (int I = 0; I < Count0; ++I)
    {
        lua_sethook(GThreads[I], &Hook, Mask, Count);
    }
}

// Removes a hook that was armed for a call or an interrupt that is over. The signals that arm
// hooks wait meanwhile, so none is lost between the check and the removal.
void DisarmIfIdle(lua_State* L)
{
    sigset_t Blocked;
    sigset_t Old;
    sigemptyset(&Blocked);
    sigaddset(&Blocked, SIGINT);
    sigaddset(&Blocked, BudgetSignal());
    pthread_sigmask(SIG_BLOCK, &Blocked, &Old);
    if (!GInterruptRequested && !GBudgetArmed.load(std::memory_order_relaxed))
    {
        lua_sethook(L, nullptr, 0, 0);
    }
    pthread_sigmask(SIG_SETMASK, &Old, nullptr);
}

// Raises the message at the running Lua function's line (in a hook that is level 0, not 1 as
// luaL_error assumes).
void RaiseHere(lua_State* L)
{
    luaL_where(L, 0);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
}

void Hook(lua_State* L, lua_Debug* Event)
{
    if (GInterruptRequested)
    {
        lua_pushliteral(L, "interrupted");
        RaiseHere(L);
        return;
    }
    if (GBudgetArmed.load(std::memory_order_relaxed))
    {
        if (Event->event == LUA_HOOKCOUNT)
        {
            GBudgetCounted += ScriptLimits::BudgetPeriod;
        }
        if (GBudgetCounted > GBudgetLimit)
        {
            GBudgetExhausted = true;
            lua_pushfstring(L,
                            "instruction budget exhausted: one call into the script ran more than %I Lua "
                            "instructions (the script budget; umbrix --script-budget changes it)",
                            static_cast<lua_Integer>(GBudgetLimit));
            RaiseHere(L);
        }
        return;
    }
    DisarmIfIdle(L);
}

extern "C" void OnBudgetSignal(int)
{
    if (!GInterruptRequested && GCallActive.load() && GCallSerial.load() == GArmSerial.load())
    {
        GBudgetArmed.store(true);
        ArmThreads(LUA_MASKCOUNT, ScriptLimits::BudgetPeriod);
    }
}

// Looks at the running call every grace period; one still running at the next look gets its
// budget hook. The wait ends as soon as a stop is requested: the watchdog is stopped and joined
// when the process exits, which would otherwise wait out the rest of a period (5 ms on average,
// a sixth of a whole default-level play).
void Watch(const std::stop_token& Stop)
{
    std::mutex Mutex;
    std::condition_variable_any Wake; // notified by nothing but the stop
    uint64 Seen = 0;
    uint64 Signalled = 0;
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
            continue;
        }
        const uint64 Serial = GCallSerial.load();
        if (Serial == Seen && Serial != Signalled)
        {
            GArmSerial.store(Serial);
            Signalled = Serial;
            pthread_kill(GLuaThread.load(), BudgetSignal());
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
                       struct sigaction Action = {};
                       Action.sa_handler = &OnBudgetSignal;
                       sigemptyset(&Action.sa_mask);
                       sigaddset(&Action.sa_mask, SIGINT);
                       Action.sa_flags = SA_RESTART;
                       sigaction(BudgetSignal(), &Action, nullptr);
                       Watchdog = std::make_unique<std::jthread>(&Watch);
                   });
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
    void* Block = std::malloc((Class + 1) * SmallBlockStep);
    if (Block != nullptr)
    {
        PoisonRegion(static_cast<char*>(Block) + Size, (Class + 1) * SmallBlockStep - Size);
    }
    return Block;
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
        return nullptr;
    }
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

FCallMark BeginCall(lua_State* Thread, bool bOutermost, uint64 InstructionBudget)
{
    const FCallMark Mark{GThreadCount, bOutermost};
    EnterThread(Thread);
    if (bOutermost)
    {
        GBudgetArmed.store(false);
        GBudgetLimit = InstructionBudget;
        GBudgetCounted = 0;
        GBudgetExhausted = false;
        if (InstructionBudget != 0)
        {
            EnsureWatchdog();
            GLuaThread.store(pthread_self());
            GCallSerial.fetch_add(1);
            GCallActive.store(true);
        }
    }
    return Mark;
}

void EndCall(const FCallMark& Mark)
{
    LeaveThread(Mark.ThreadsBefore);
    if (Mark.bOutermost)
    {
        GCallActive.store(false);
        GCallSerial.fetch_add(1);
        GBudgetArmed.store(false);
    }
}

int EnterThread(lua_State* Thread)
{
    const int Before = GThreadCount;
    if (Thread == nullptr)
    {
        return Before;
    }
    if (Before < MaxRunningThreads)
    {
        GThreads[Before] = Thread;
        GThreadCount = Before + 1;
    }
    if (GInterruptRequested)
    {
        lua_sethook(Thread, &Hook, InterruptMask, 1);
    }
    else if (GBudgetArmed.load())
    {
        lua_sethook(Thread, &Hook, LUA_MASKCOUNT, BudgetPeriod);
    }
    return Before;
}

void LeaveThread(int ThreadsBefore)
{
    if (ThreadsBefore < GThreadCount)
    {
        GThreadCount = ThreadsBefore;
    }
}

bool MustHandOn()
{
    return GInterruptRequested != 0 || GBudgetExhausted;
}

bool WasBudgetExhausted()
{
    return GBudgetExhausted;
}
} // namespace ScriptLimits
