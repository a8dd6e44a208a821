#pragma once

// FScriptState: one Lua 5.4 state with the content scripting interface installed: the `umbrix`
// table, classes, objects and functions reached by their registered names (see README, "Content
// scripting (Lua)"), and the current world. Everything is marshalled generically from the
// registered property and parameter types.
//
// Script classes made by umbrix.subclass run their Lua bodies through this state. A body is
// often reached from native code (a tick, an event raised by the engine) that cannot carry a
// Lua error: its error is kept as the pending error, no further script body runs, and the Lua
// call that started the native code (world:tick, obj:Fn{}) raises it. Native code that
// dispatches to script bodies on its own (a play loop) checks HasPendingError.

#include "Engine/Object/WeakObjectPtr.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

struct lua_State;
using lua_CFunction = int (*)(lua_State*);
class FScriptFunction;
class UWorld;

struct FScriptRunResult
{
    bool bSucceeded = true;
    // Stopped by RequestInterrupt (Ctrl-C).
    bool bInterrupted = false;
    // "FILE:LINE: message" followed by the Lua traceback; empty on success.
    FString Error;
};

// A script body registered with a script class. The class outlives the state that made it (the
// registry keeps classes for the process), so the body reaches its state through this handle,
// which the state clears when it closes: a body of a closed state does nothing.
struct FScriptBodyHandle
{
    class FScriptState* State = nullptr;
    int FunctionRef = 0;
};

class FScriptState
{
public:
    // World: the world scripts start in (umbrix.world); null makes a fresh one, which the state
    // destroys when it closes.
    explicit FScriptState(UWorld* World = nullptr);
    ~FScriptState();
    FScriptState(const FScriptState&) = delete;
    FScriptState& operator=(const FScriptState&) = delete;

    lua_State* GetLuaState() const { return L; }
    static FScriptState& Get(lua_State* L);

    // Runs a script file with `arg` set ({[0] = Path, Args...}; also passed as `...`).
    FScriptRunResult RunFile(const FString& Path, const std::vector<FString>& Args = {});
    // Runs a chunk; ChunkName names it in messages (Lua's convention: "=name" or "@file").
    FScriptRunResult RunString(std::string_view Source, const FString& ChunkName = "=script");

    // The current world (umbrix.world), null once destroyed.
    UWorld* GetWorld() const;
    // Destroys the current world and makes a fresh one, which becomes umbrix.world.
    UWorld* NewWorld();

    // Adds a method that objects of Class (and its subclasses) have in scripts besides their
    // reflected members, found first (world:tick). Function follows the rules of
    // Script/ScriptEntry.h: no Lua error while a C++ object is alive.
    void AddMethod(UClass* Class, const char* Name, lua_CFunction Function);

    bool HasPendingError() const { return !PendingError.empty(); }
    FString TakePendingError();

    // Ctrl-C: every running script stops at its next instruction (or frame of world:tick) with
    // an "interrupted" error until ClearInterrupt. Safe to call from a signal handler.
    static void RequestInterrupt();
    static void ClearInterrupt();
    static bool IsInterruptRequested();

    // --- Used by the binding itself --------------------------------------------------------

    // How scripts call Function (built on first use, kept for the state's life).
    FScriptFunction& GetScriptFunction(UFunction* Function);

    // Registers a Lua function (on top of the stack, popped) as a script class body.
    std::shared_ptr<FScriptBodyHandle> AddBody(lua_State* From);
    void RemoveBody(const std::shared_ptr<FScriptBodyHandle>& Body);
    // Runs a body for native dispatch (see the class comment for errors).
    void InvokeBody(const FScriptBodyHandle& Body, UObject* Self, UFunction* Function, void* Parms);
    bool IsRunningBody() const { return !RunningBodies.empty(); }
    // The innermost running body of Name on Self (for obj:Super), or null.
    UFunction* FindRunningBody(const UObject* Self, FName Name) const;

    // The thread that is running Lua now (a coroutine or the main thread); returns the old one.
    lua_State* ExchangeRunningThread(lua_State* Thread);
    void SetPendingError(FString Error);

private:
    struct FRunningBody
    {
        FWeakObjectPtr Self;
        UFunction* Function;
    };
    FScriptRunResult RunLoaded(int LoadStatus, int NumArgs);
    void DestroyWorld();

    lua_State* L = nullptr;
    lua_State* RunningThread = nullptr;
    FWeakObjectPtr World;
    // Whether the state made the current world (and so destroys it when it closes).
    bool bOwnsWorld = false;
    std::unordered_map<const UFunction*, std::unique_ptr<FScriptFunction>> Functions;
    std::vector<std::shared_ptr<FScriptBodyHandle>> Bodies;
    std::vector<FRunningBody> RunningBodies;
    FString PendingError;
};
