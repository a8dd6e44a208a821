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

#include "Engine/Core/Result.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Script/ScriptLimits.h"

#include <lua.hpp>

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class FScriptFunction;

// How a state runs its scripts. The defaults are the developer's trusted tool (`umbrix script`):
// the whole standard library, no budgets. Level scripts run sandboxed with limits.
struct FScriptStateOptions
{
    // The world scripts start in (umbrix.world, a UWorld); null: the world facade
    // (Engine/ScriptWorld) makes a fresh one, which the state destroys when it closes.
    UObject* World = nullptr;
    // The allow-list library of Script/ScriptSandbox.h instead of the whole standard library.
    bool bSandbox = false;
    // Whether umbrix.newWorld may replace the current world (a level script plays in its
    // level's world and may not).
    bool bMayReplaceWorld = true;
    FScriptLimits Limits;
};

// The outcome of running a script: success, or the error that stopped it ("FILE:LINE: message"
// followed by the Lua traceback), of the kind Interrupted (RequestInterrupt: Ctrl-C), Limit (the
// instruction or memory budget ran out), Io (the file could not be read) or Invalid (a syntax or
// run-time error). A run that finishes just as an interrupt is requested succeeds: code that
// stops on an interrupt asks IsInterruptRequested.
using FScriptRunResult = TResult<void>;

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
    // destroys when it closes (see FScriptStateOptions::World).
    explicit FScriptState(UObject* World = nullptr);
    explicit FScriptState(const FScriptStateOptions& Options);
    ~FScriptState();
    FScriptState(const FScriptState&) = delete;
    FScriptState& operator=(const FScriptState&) = delete;

    lua_State* GetLuaState() const { return L; }
    // The state that owns L (its main thread or any coroutine of it), from L's extra space.
    static FScriptState& Get(lua_State* L) { return **static_cast<FScriptState**>(lua_getextraspace(L)); }

    // Runs a script file with `arg` set ({[0] = Path, Args...}; also passed as `...`).
    FScriptRunResult RunFile(const FString& Path, const std::vector<FString>& Args = {});
    // Runs a chunk; ChunkName names it in messages (Lua's convention: "=name" or "@file").
    FScriptRunResult RunString(std::string_view Source, const FString& ChunkName = "=script");

    // Loads Source as a text chunk and pushes it (Script::LoadText); on failure pushes nothing
    // and returns the syntax error (Invalid). ChunkName as for RunString; the state remembers it
    // as the script's name for the messages of its limits.
    TResult<void> Load(std::string_view Source, const FString& ChunkName);
    // Calls the function below the NumArgs arguments on top of the stack, as a call from native
    // code into the script: with the traceback message handler, the script's limits, and the
    // pending error of a script body checked afterwards. Leaves NumResults results (or, on
    // failure, nothing). The error ("FILE:LINE: message" and the traceback) is of the kinds of
    // FScriptRunResult.
    FScriptRunResult Call(int NumArgs, int NumResults);

    const FScriptStateOptions& GetOptions() const { return Options; }
    // Bytes the state holds now (its allocator's count).
    size_t GetMemoryUsed() const { return Allocator.Used; }
    // Whether the allocator refused to grow the state past its memory cap in this call.
    bool GetMemoryRefused() const { return Allocator.bRefused; }
    // Navigation builds the outermost call running has asked for (world:buildNavigation counts
    // them against MaxNavigationBuilds); 0 when a call begins.
    int64& NavigationBuildsThisCall() { return NavigationBuilds; }

    // The current world (umbrix.world), null once destroyed or when none was given or made. The
    // world facade reads and replaces it as a UWorld (ScriptWorld::GetWorld, NewWorld in
    // Engine/ScriptWorld/ScriptWorldLibrary.h).
    UObject* GetWorldObject() const;
    // Destroys the current world and makes Fresh umbrix.world; bOwned: the state destroys it
    // when it closes.
    void SetWorldObject(UObject* Fresh, bool bOwned);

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
    // The text of the error object at Index: cut to a readable length, and for a refused
    // allocation the memory budget it ran into.
    FString DescribeError(lua_State* Thread, int Index) const;

    // Makes the Lua function on top of the stack (popped) the callable of a delegate
    // (Object/ScriptDelegate.h): the engine calls it with numbers, as f(a, b, ...), and an error
    // it raises stops the script as a body's does. The function is released with the last copy.
    std::function<void(std::span<const float>)> MakeDelegateCallable(lua_State* From);

    // Runs a body for native dispatch (see the class comment for errors).
    void InvokeBody(const FScriptBodyHandle& Body, UObject* Self, UFunction* Function, void* Parms);
    void InvokeDelegate(const FScriptBodyHandle& Body, std::span<const float> Arguments);
    bool IsRunningBody() const { return !RunningBodies.empty(); }
    // The innermost running body of Name on Self (for obj:Super), or null.
    UFunction* FindRunningBody(const UObject* Self, FName Name) const;

    // Objects the script owns (umbrix.new made them; Script/ScriptObject.h PushOwnedObject).
    void AddOwnedObject(UObject* Object);
    bool IsOwnedObject(const UObject* Object) const;
    // The script no longer holds an owned object (its userdata was collected).
    void OnOwnedObjectDropped(const FWeakObjectPtr& Object);
    // Destroys the owned objects that were dropped and that no other object references (the
    // rest stay owned, and are looked at again when dropped again). Only where no world ticks:
    // it collects garbage. Force: whatever the number dropped, else only once enough were.
    void ReleaseDroppedObjects(bool bForce);
    // Before umbrix.new makes an owned object on Thread (the running one): the dropped objects
    // go first, and a full collection of Lua's values runs whenever the owned objects have doubled
    // since the last one (see the definition).
    void BeforeNewOwnedObject(lua_State* Thread);

    // The thread that is running Lua now (a coroutine or the main thread); returns the old one.
    lua_State* ExchangeRunningThread(lua_State* Thread) { return std::exchange(RunningThread, Thread); }
    void SetPendingError(FString Error);

private:
    friend class FScriptCallScope;
    struct FRunningBody
    {
        FWeakObjectPtr Self;
        UFunction* Function;
    };
    FScriptRunResult RunLoaded(int NumArgs);
    void DestroyWorld();

    FScriptStateOptions Options;
    // Before L: the state allocates through it until it closes.
    FScriptAllocator Allocator;
    lua_State* L = nullptr;
    // How deep native code has called into the script (the limits count per outermost call).
    int CallDepth = 0;
    int64 NavigationBuilds = 0;
    // The last chunk loaded: the script named in the messages of its limits.
    FString ScriptName;
    lua_State* RunningThread = nullptr;
    FWeakObjectPtr World;
    // Whether the state made the current world (and so destroys it when it closes).
    bool bOwnsWorld = false;
    std::unordered_map<const UFunction*, std::unique_ptr<FScriptFunction>> Functions;
    std::vector<std::shared_ptr<FScriptBodyHandle>> Bodies;
    std::vector<FRunningBody> RunningBodies;
    FString PendingError;
    std::unordered_map<const UObject*, FWeakObjectPtr> OwnedObjects;
    std::vector<FWeakObjectPtr> DroppedObjects;
    // The number of owned objects at which BeforeNewOwnedObject runs the next full collection.
    static constexpr size_t MinFullCollectionAt = 1024;
    size_t FullCollectionAt = MinFullCollectionAt;
};

// Brackets a call from native code into the script on Thread: the outermost one starts the
// instruction budget and clears the memory refusal; Ctrl-C and the budget reach Thread while
// it runs.
class FScriptCallScope
{
public:
    FScriptCallScope(FScriptState& InState, lua_State* Thread);
    ~FScriptCallScope();
    FScriptCallScope(const FScriptCallScope&) = delete;
    FScriptCallScope& operator=(const FScriptCallScope&) = delete;

private:
    FScriptState& State;
    ScriptLimits::FCallMark Mark;
};
