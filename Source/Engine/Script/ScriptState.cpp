#include "Engine/Script/ScriptState.h"

#include "Engine/Object/Package.h"
#include "Engine/Script/ScriptChunk.h"
#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptExtension.h"
#include "Engine/Script/ScriptFunction.h"
#include "Engine/Script/ScriptLibrary.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptPatterns.h"
#include "Engine/Script/ScriptSandbox.h"
#include "Engine/Script/ScriptTableLoops.h"
#include "Engine/Script/ScriptValue.h"

#include <algorithm>
#include <cstdio>

namespace
{
int Panic(lua_State* L)
{
    const char* Message = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                 Message ? Message : "error object is not a string");
    std::fflush(stderr);
    return 0; // Lua aborts
}

// Message handler of a script run: the message with the Lua traceback.
int AddTraceback(lua_State* L)
{
    const char* Message = lua_tostring(L, 1);
    if (Message == nullptr)
    {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
        {
            return 1;
        }
        Message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    size_t Length = 0;
    lua_tolstring(L, 1, &Length);
    if (Length > Script::MaxErrorLength)
    {
        // A message of megabytes: its start, and how much was cut.
        lua_pushlstring(L, Message, Script::MaxErrorLength);
        lua_pushfstring(L, "... (%I more bytes of the message cut)",
                        static_cast<lua_Integer>(Length - Script::MaxErrorLength));
        lua_concat(L, 2);
        Message = lua_tostring(L, -1);
    }
    luaL_traceback(L, L, Message, 1);
    return 1;
}

// Calls the chunk below its arguments.
int CallChunk(lua_State* L)
{
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

struct FBodyCall
{
    FScriptState* State;
    const FScriptBodyHandle* Body;
    UObject* Self;
    UFunction* Function;
    void* Parms;
};

// Writes what a body returned (index 3; its function is at index 2) into the parameter block;
// on failure pushes the message, located at the body's definition.
bool WriteBodyResult(lua_State* L, const FScriptFunction& Function, const FBodyCall& Call)
{
    FString Error;
    if (lua_type(L, 3) != LUA_TTABLE)
    {
        Error = "must return a table of outputs or nothing, got " + ScriptValue::Describe(L, 3);
    }
    else if (TResult<void> Read = Function.ReadOutputs(L, 3, Call.Parms); Read)
    {
        return true;
    }
    else
    {
        Error = std::move(Read.GetError().Message);
    }
    lua_Debug Where;
    lua_pushvalue(L, 2);
    lua_getinfo(L, ">S", &Where);
    const FString Message = FString(Where.short_src) + ":" + std::to_string(Where.linedefined) +
                            ": script body of " + Function.Describe(Call.Function->GetOuterClass()) + ": " +
                            Error;
    lua_pushlstring(L, Message.data(), Message.size());
    return false;
}

// Runs a body inside lua_pcall (see FScriptState::InvokeBody). Holds no C++ object across
// lua_call, which may unwind.
int RunBody(lua_State* L)
{
    const FBodyCall& Call = *static_cast<const FBodyCall*>(lua_touserdata(L, 1));
    FScriptFunction& Function = Call.State->GetScriptFunction(Call.Function);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Call.Body->FunctionRef);
    lua_pushvalue(L, 2);
    ScriptObject::PushObject(L, Call.Self);
    Function.PushInputs(L, Call.Parms);
    lua_call(L, 2, 1);
    if (lua_isnil(L, 3))
    {
        return 0;
    }
    if (!WriteBodyResult(L, Function, Call))
    {
        return lua_error(L);
    }
    return 0;
}
} // namespace

// --- Entry helpers (Script/ScriptEntry.h) -------------------------------------------------------

namespace Script
{
int Fail(lua_State* L, const FString& Message)
{
    lua_pushlstring(L, Message.data(), Message.size());
    return EntryFailed;
}

int RaiseWithLocation(lua_State* L)
{
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

int RaisePendingError(lua_State* L, FScriptState& State)
{
    {
        const FString Error = State.TakePendingError();
        lua_pushlstring(L, Error.data(), Error.size());
    }
    return lua_error(L);
}
} // namespace Script

// --- FScriptState ------------------------------------------------------------------------------

namespace
{
FScriptStateOptions TrustedWithWorld(UObject* World)
{
    FScriptStateOptions Options;
    Options.World = World;
    return Options;
}
} // namespace

FScriptState::FScriptState(UObject* InWorld) : FScriptState(TrustedWithWorld(InWorld)) {}

FScriptState::FScriptState(const FScriptStateOptions& InOptions) : Options(InOptions)
{
    Allocator.Limit = Options.Limits.MemoryLimit;
    L = lua_newstate(&FScriptAllocator::Allocate, &Allocator);
    UMBRIX_CHECK(L != nullptr, "cannot create a Lua state: out of memory");
    lua_atpanic(L, &Panic);
    // Generational collection (Lua's default parameters): content makes many short-lived tables
    // (a named call's parameter and result tables, a body's parameters), which young
    // collections free without walking the rest of the heap. Measured: named calls about 10%
    // faster; pure Lua, the frame allocation counts and the leak benchmarks unchanged.
    lua_gc(L, LUA_GCGEN, 0, 0);
    *static_cast<FScriptState**>(lua_getextraspace(L)) = this;
    RunningThread = L;
    if (Options.bSandbox)
    {
        ScriptSandbox::OpenLibraries(L);
    }
    else
    {
        luaL_openlibs(L);
    }
    // No hook: Script/ScriptLimits.h arms one only when an interrupt or a budget needs it. A due
    // stop is raised again at every instruction until it reaches the top, so pcall, xpcall and
    // the coroutine functions stay Lua's own; resume, wrap and close register the coroutine they
    // run, so that the stop reaches it.
    ScriptLimits::TrackCoroutines(L);
    // Pattern matching runs no Lua instruction for as long as a pattern backtracks: ours counts
    // its steps in the budget and sees Ctrl-C, with Lua's semantics.
    ScriptPatterns::Install(L);
    ScriptTableLoops::Install(L);
    ScriptObject::Install(L);
    World = Options.World;
    ScriptLibrary::Install(L, World.Get());
    // The world facade, where linked, makes a world when Options has none (ScriptExtension.h).
    ScriptExtensions::InstallAll(*this);
}

FScriptState::~FScriptState()
{
    // Script classes outlive the state: from now on their bodies do nothing.
    for (const auto& Body : Bodies)
    {
        Body->State = nullptr;
    }
    {
        // Closing runs the finalizers left, with hooks off: Ctrl-C still ends a looping one
        // (the watchdog of Script/ScriptLimits.h looks at the close as at a call).
        const ScriptLimits::FCallMark Mark =
            ScriptLimits::BeginCall(nullptr, CallDepth == 0, 0, ScriptName.c_str());
        lua_close(L);
        ScriptLimits::EndCall(Mark);
    }
    if (bOwnsWorld)
    {
        DestroyWorld();
    }
}

FScriptRunResult FScriptState::RunFile(const FString& Path, const std::vector<FString>& Args)
{
    lua_createtable(L, static_cast<int>(Args.size()), 1);
    lua_pushlstring(L, Path.data(), Path.size());
    lua_rawseti(L, -2, 0);
    for (size_t I = 0; I < Args.size(); ++I)
    {
        lua_pushlstring(L, Args[I].data(), Args[I].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(I + 1));
    }
    lua_setglobal(L, "arg");
    // "-" is standard input, as for the stock interpreter.
    const bool bStandardInput = Path == "-";
    const TResult<FString> Text = bStandardInput ? Script::ReadScriptInput() : Script::ReadScriptFile(Path);
    if (!Text)
    {
        // Whatever kept the file from being read, the run failed on input and output.
        return FScriptRunResult::Error(EErrorKind::Io, Text.GetError().Message);
    }
    if (TResult<void> Loaded = Load(Text.GetValue(), bStandardInput ? FString("=stdin") : "@" + Path);
        !Loaded)
    {
        return Loaded;
    }
    for (const FString& A : Args)
    {
        lua_pushlstring(L, A.data(), A.size());
    }
    return RunLoaded(static_cast<int>(Args.size()));
}

FScriptRunResult FScriptState::RunString(std::string_view Source, const FString& ChunkName)
{
    if (TResult<void> Loaded = Load(Source, ChunkName); !Loaded)
    {
        return Loaded;
    }
    return RunLoaded(0);
}

FScriptRunResult FScriptState::RunLoaded(int NumArgs)
{
    PendingError.clear();
    // Called from a C function, as the stock interpreter calls a script: the same traceback
    // (ending in "[C]: in ?") and the same error positions at levels past the chunk.
    lua_pushcfunction(L, &CallChunk);
    lua_insert(L, -NumArgs - 2);
    FScriptRunResult Result = Call(NumArgs + 1, 0);
    PendingError.clear();
    return Result;
}

TResult<void> FScriptState::Load(std::string_view Source, const FString& ChunkName)
{
    ScriptName = ChunkName.starts_with('@') || ChunkName.starts_with('=') ? ChunkName.substr(1) : ChunkName;
    if (Script::LoadText(L, Source, ChunkName.c_str()) != LUA_OK)
    {
        FString Error = DescribeError(L, -1);
        lua_pop(L, 1);
        return TResult<void>::Error(EErrorKind::Invalid, std::move(Error));
    }
    return TResult<void>::Ok();
}

FScriptRunResult FScriptState::Call(int NumArgs, int NumResults)
{
    const int Base = lua_gettop(L) - NumArgs;
    lua_pushcfunction(L, &AddTraceback);
    lua_insert(L, Base);
    int Status = LUA_OK;
    {
        FScriptCallScope Scope(*this, L);
        Status = lua_pcall(L, NumArgs, NumResults, Base);
    }
    ReleaseDroppedObjects(false);
    const bool bPending = Status == LUA_OK && HasPendingError();
    FString Error;
    if (Status != LUA_OK)
    {
        Error = DescribeError(L, -1);
        lua_pop(L, 1);
    }
    else if (bPending)
    {
        Error = TakePendingError();
        lua_pop(L, NumResults);
    }
    lua_remove(L, Base); // the message handler
    if (Status == LUA_OK && !bPending)
    {
        return FScriptRunResult::Ok();
    }
    const EErrorKind Kind = IsInterruptRequested() ? EErrorKind::Interrupted
                            : ScriptLimits::WasBudgetExhausted() || Allocator.bRefused ? EErrorKind::Limit
                                                                                       : EErrorKind::Invalid;
    return FScriptRunResult::Error(Kind, std::move(Error));
}

FString FScriptState::DescribeError(lua_State* Thread, int Index) const
{
    if (Allocator.bRefused)
    {
        return ScriptName + ": memory budget exhausted: the script would hold more than " +
               std::to_string(Allocator.Limit >> 20) +
               " MiB (the script memory cap; umbrix --script-memory changes it)";
    }
    size_t Length = 0;
    const char* Text = lua_tolstring(Thread, Index, &Length);
    if (Text == nullptr)
    {
        return FString("(error object is a ") + luaL_typename(Thread, Index) + " value)";
    }
    return Script::LimitErrorLength({Text, Length});
}

FScriptCallScope::FScriptCallScope(FScriptState& InState, lua_State* Thread) : State(InState)
{
    const bool bOutermost = State.CallDepth++ == 0;
    if (bOutermost)
    {
        State.Allocator.bRefused = false;
        State.NavigationBuilds = 0;
    }
    Mark = ScriptLimits::BeginCall(Thread, bOutermost, State.Options.Limits.InstructionBudget,
                                   State.ScriptName.c_str(), State.Options.Limits.TimeBudgetMs);
}

FScriptCallScope::~FScriptCallScope()
{
    ScriptLimits::EndCall(Mark);
    if (--State.CallDepth == 0)
    {
        State.Allocator.Replenish();
    }
}

UObject* FScriptState::GetWorldObject() const
{
    return World.Get();
}

void FScriptState::SetWorldObject(UObject* Fresh, bool bOwned)
{
    DestroyWorld();
    World = Fresh;
    bOwnsWorld = bOwned;
    ScriptLibrary::SetCurrentWorld(RunningThread, Fresh);
}

void FScriptState::DestroyWorld()
{
    if (UObject* Old = World.Get())
    {
        Old->MarkPendingKill();
        CollectGarbage();
    }
    World.Reset();
}

void FScriptState::AddMethod(UClass* Class, const char* Name, lua_CFunction Function)
{
    ScriptObject::AddMethod(RunningThread, Class, Name, Function);
}

FString FScriptState::TakePendingError()
{
    FString Error = std::move(PendingError);
    PendingError.clear();
    return Error;
}

void FScriptState::SetPendingError(FString Error)
{
    if (PendingError.empty())
    {
        PendingError = std::move(Error);
    }
}

void FScriptState::RequestInterrupt()
{
    ScriptLimits::RequestInterrupt();
}

void FScriptState::ClearInterrupt()
{
    ScriptLimits::ClearInterrupt();
}

bool FScriptState::IsInterruptRequested()
{
    return ScriptLimits::IsInterruptRequested();
}

FScriptFunction& FScriptState::GetScriptFunction(UFunction* Function)
{
    auto It = Functions.find(Function);
    if (It == Functions.end())
    {
        It = Functions.emplace(Function, std::make_unique<FScriptFunction>(RunningThread, Function)).first;
    }
    return *It->second;
}

std::shared_ptr<FScriptBodyHandle> FScriptState::AddBody(lua_State* From)
{
    auto Body = std::make_shared<FScriptBodyHandle>();
    Body->State = this;
    Body->FunctionRef = luaL_ref(From, LUA_REGISTRYINDEX);
    Bodies.push_back(Body);
    return Body;
}

void FScriptState::RemoveBody(const std::shared_ptr<FScriptBodyHandle>& Body)
{
    luaL_unref(L, LUA_REGISTRYINDEX, Body->FunctionRef);
    Body->State = nullptr;
    Bodies.erase(std::remove(Bodies.begin(), Bodies.end(), Body), Bodies.end());
}

void FScriptState::InvokeBody(const FScriptBodyHandle& Body, UObject* Self, UFunction* Function, void* Parms)
{
    if (HasPendingError())
    {
        return; // the script already failed: run no more of it until the error is reported
    }
    lua_State* Thread = RunningThread;
    FBodyCall Call{this, &Body, Self, Function, Parms};
    RunningBodies.push_back({Self, Function});
    lua_pushcfunction(Thread, &RunBody);
    lua_pushlightuserdata(Thread, &Call);
    int Status = LUA_OK;
    {
        FScriptCallScope Scope(*this, Thread);
        Status = lua_pcall(Thread, 1, 0, 0);
    }
    RunningBodies.pop_back();
    if (Status != LUA_OK)
    {
        SetPendingError(DescribeError(Thread, -1));
        lua_pop(Thread, 1);
    }
}

namespace
{
struct FDelegateCall
{
    const FScriptBodyHandle* Body;
    std::span<const float> Arguments;
};

// Runs a delegate's function inside lua_pcall (see FScriptState::InvokeDelegate).
int RunDelegate(lua_State* L)
{
    const FDelegateCall& Call = *static_cast<const FDelegateCall*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, Call.Body->FunctionRef);
    for (const float Argument : Call.Arguments)
    {
        lua_pushnumber(L, static_cast<lua_Number>(Argument));
    }
    lua_call(L, static_cast<int>(Call.Arguments.size()), 0);
    return 0;
}

// The script's hold on a delegate's function: released with the last copy of the delegate,
// unless the state closed first.
struct FDelegateHold
{
    std::shared_ptr<FScriptBodyHandle> Handle;
    ~FDelegateHold()
    {
        if (FScriptState* Owner = Handle->State)
        {
            Owner->RemoveBody(Handle);
        }
    }
};
} // namespace

std::function<void(std::span<const float>)> FScriptState::MakeDelegateCallable(lua_State* From)
{
    auto Hold = std::make_shared<FDelegateHold>();
    Hold->Handle = AddBody(From);
    return [Hold](std::span<const float> Arguments)
    {
        if (FScriptState* Owner = Hold->Handle->State)
        {
            Owner->InvokeDelegate(*Hold->Handle, Arguments);
        }
    };
}

void FScriptState::InvokeDelegate(const FScriptBodyHandle& Body, std::span<const float> Arguments)
{
    if (HasPendingError())
    {
        return; // the script already failed: run no more of it until the error is reported
    }
    lua_State* Thread = RunningThread;
    FDelegateCall Call{&Body, Arguments};
    lua_pushcfunction(Thread, &RunDelegate);
    lua_pushlightuserdata(Thread, &Call);
    int Status = LUA_OK;
    {
        FScriptCallScope Scope(*this, Thread);
        Status = lua_pcall(Thread, 1, 0, 0);
    }
    if (Status != LUA_OK)
    {
        SetPendingError(DescribeError(Thread, -1));
        lua_pop(Thread, 1);
    }
}

UFunction* FScriptState::FindRunningBody(const UObject* Self, FName Name) const
{
    const FWeakObjectPtr Target(Self);
    for (auto It = RunningBodies.rbegin(); It != RunningBodies.rend(); ++It)
    {
        if (It->Self == Target && It->Function->GetFName() == Name)
        {
            return It->Function;
        }
    }
    return nullptr;
}

void FScriptState::AddOwnedObject(UObject* Object)
{
    OwnedObjects[Object] = FWeakObjectPtr(Object);
}

bool FScriptState::IsOwnedObject(const UObject* Object) const
{
    const auto It = OwnedObjects.find(Object);
    return It != OwnedObjects.end() && It->second == FWeakObjectPtr(Object);
}

void FScriptState::OnOwnedObjectDropped(const FWeakObjectPtr& Object)
{
    DroppedObjects.push_back(Object);
}

void FScriptState::BeforeNewOwnedObject(lua_State* Thread)
{
    // Objects the script dropped go first: a loop of umbrix.new keeps memory flat. Lua sees only
    // the small userdata of an object, so its collector is told of the object's own memory too
    // (as for an allocation of a KiB), or it would find dropped objects too late.
    lua_gc(Thread, LUA_GCSTEP, 1);
    ReleaseDroppedObjects(false);
    // Young collections never free a handle that grew old (held a while, then dropped), and Lua
    // runs a full collection only once its own heap has doubled, which the objects' memory does
    // not count toward: content that holds objects for a time and then drops them would keep
    // them all. So a full collection runs whenever the objects still owned after the release
    // above have doubled since the last one: the script's objects stay within about twice those
    // it really holds (and MinFullCollectionAt), at an amortized cost like the collector's own.
    if (OwnedObjects.size() >= FullCollectionAt && !IsRunningBody())
    {
        lua_gc(Thread, LUA_GCCOLLECT);
        ReleaseDroppedObjects(true);
        FullCollectionAt = std::max(MinFullCollectionAt, 2 * OwnedObjects.size());
    }
}

void FScriptState::ReleaseDroppedObjects(bool bForce)
{
    // A batch at a time: finding references looks at every object.
    constexpr size_t BatchSize = 256;
    if (DroppedObjects.empty() || (!bForce && DroppedObjects.size() < BatchSize) || IsRunningBody())
    {
        return;
    }
    std::vector<UObject*> Candidates;
    for (const FWeakObjectPtr& Weak : DroppedObjects)
    {
        UObject* Object = Weak.Get();
        if (Object != nullptr && !Object->IsPendingKill() && IsOwnedObject(Object) &&
            !ScriptObject::IsHeld(L, Object))
        {
            Candidates.push_back(Object);
        }
    }
    DroppedObjects.clear();
    std::sort(Candidates.begin(), Candidates.end());
    Candidates.erase(std::unique(Candidates.begin(), Candidates.end()), Candidates.end());
    const std::vector<UObject*> Unreferenced = FindUnreferenced(Candidates);
    for (UObject* Object : Unreferenced)
    {
        OwnedObjects.erase(Object);
        Object->MarkPendingKill();
    }
    if (!Unreferenced.empty())
    {
        CollectGarbage();
    }
    // Forget owned objects destroyed by other means.
    std::erase_if(OwnedObjects, [](const auto& Entry) { return !Entry.second.IsValid(); });
}
