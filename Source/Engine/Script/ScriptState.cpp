#include "Engine/Script/ScriptState.h"

#include "Engine/Object/Package.h"
#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptFunction.h"
#include "Engine/Script/ScriptLibrary.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptValue.h"
#include "Engine/Script/ScriptWorld.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <csignal>

namespace
{
volatile std::sig_atomic_t GInterruptRequested = 0;

// How often (in Lua instructions) a running script looks at the interrupt request.
constexpr int InterruptCheckInterval = 1000;

void InterruptHook(lua_State* L, lua_Debug*)
{
    if (GInterruptRequested)
    {
        luaL_error(L, "interrupted");
    }
}

int IsInterruptedImpl(lua_State* L)
{
    lua_pushboolean(L, GInterruptRequested != 0);
    return 1;
}

// An interrupt must reach the top of the script: pcall, xpcall and coroutine.resume hand it on
// instead of returning it. In Lua, so that they stay yieldable as the originals are.
constexpr std::string_view InterruptPassThrough = R"lua(
local isInterrupted, pcall, xpcall, resume, error = ...
local function handOn(ok, ...)
  if not ok and isInterrupted() then error((...), 0) end
  return ok, ...
end
_G.pcall = function(...) return handOn(pcall(...)) end
_G.xpcall = function(...) return handOn(xpcall(...)) end
coroutine.resume = function(...) return handOn(resume(...)) end
)lua";

void InstallInterruptPassThrough(lua_State* L)
{
    const int Status =
        luaL_loadbuffer(L, InterruptPassThrough.data(), InterruptPassThrough.size(), "=umbrix");
    UMBRIX_CHECK(Status == LUA_OK, "the interrupt pass-through chunk does not compile");
    lua_pushcfunction(L, &IsInterruptedImpl);
    lua_getglobal(L, "pcall");
    lua_getglobal(L, "xpcall");
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "resume");
    lua_remove(L, -2);
    lua_getglobal(L, "error");
    lua_call(L, 5, 0);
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
    luaL_traceback(L, L, Message, 1);
    return 1;
}

FString ErrorText(lua_State* L, int Index)
{
    const char* Text = lua_tostring(L, Index);
    return Text ? FString(Text) : FString("(error object is a ") + luaL_typename(L, Index) + " value)";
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
    else if (Function.ReadOutputs(L, 3, Call.Parms, Error))
    {
        return true;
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

FScriptState::FScriptState(UWorld* InWorld)
{
    L = luaL_newstate();
    UMBRIX_CHECK(L != nullptr, "cannot create a Lua state: out of memory");
    *static_cast<FScriptState**>(lua_getextraspace(L)) = this;
    RunningThread = L;
    luaL_openlibs(L);
    // Threads (coroutines) copy the hook of the thread that creates them.
    lua_sethook(L, &InterruptHook, LUA_MASKCOUNT, InterruptCheckInterval);
    InstallInterruptPassThrough(L);
    ScriptObject::Install(L);
    if (InWorld != nullptr)
    {
        World = InWorld;
    }
    else
    {
        World = NewObject<UWorld>(GetTransientPackage());
        bOwnsWorld = true;
    }
    ScriptLibrary::Install(L, GetWorld());
    ScriptWorld::AddMethods(*this);
}

FScriptState::~FScriptState()
{
    // Script classes outlive the state: from now on their bodies do nothing.
    for (const auto& Body : Bodies)
    {
        Body->State = nullptr;
    }
    lua_close(L);
    if (bOwnsWorld)
    {
        DestroyWorld();
    }
}

FScriptState& FScriptState::Get(lua_State* L)
{
    return **static_cast<FScriptState**>(lua_getextraspace(L));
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
    const int Status = luaL_loadfile(L, Path.c_str());
    if (Status == LUA_OK)
    {
        for (const FString& A : Args)
        {
            lua_pushlstring(L, A.data(), A.size());
        }
    }
    return RunLoaded(Status, Status == LUA_OK ? static_cast<int>(Args.size()) : 0);
}

FScriptRunResult FScriptState::RunString(std::string_view Source, const FString& ChunkName)
{
    return RunLoaded(luaL_loadbuffer(L, Source.data(), Source.size(), ChunkName.c_str()), 0);
}

FScriptRunResult FScriptState::RunLoaded(int LoadStatus, int NumArgs)
{
    FScriptRunResult Result;
    PendingError.clear();
    if (LoadStatus != LUA_OK)
    {
        Result.bSucceeded = false;
        Result.Error = ErrorText(L, -1);
        lua_pop(L, 1);
        return Result;
    }
    const int FunctionIndex = lua_gettop(L) - NumArgs;
    lua_pushcfunction(L, &AddTraceback);
    lua_insert(L, FunctionIndex);
    const int Status = lua_pcall(L, NumArgs, 0, FunctionIndex);
    if (Status != LUA_OK)
    {
        Result.bSucceeded = false;
        Result.Error = ErrorText(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1); // the message handler
    if (Result.bSucceeded && HasPendingError())
    {
        Result.bSucceeded = false;
        Result.Error = TakePendingError();
    }
    PendingError.clear();
    Result.bInterrupted = IsInterruptRequested();
    return Result;
}

UWorld* FScriptState::GetWorld() const
{
    return static_cast<UWorld*>(World.Get());
}

UWorld* FScriptState::NewWorld()
{
    DestroyWorld();
    UWorld* Fresh = NewObject<UWorld>(GetTransientPackage());
    World = Fresh;
    bOwnsWorld = true;
    ScriptLibrary::SetCurrentWorld(RunningThread, Fresh);
    return Fresh;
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
    GInterruptRequested = 1;
}

void FScriptState::ClearInterrupt()
{
    GInterruptRequested = 0;
}

bool FScriptState::IsInterruptRequested()
{
    return GInterruptRequested != 0;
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
    const int Status = lua_pcall(Thread, 1, 0, 0);
    RunningBodies.pop_back();
    if (Status != LUA_OK)
    {
        SetPendingError(ErrorText(Thread, -1));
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

lua_State* FScriptState::ExchangeRunningThread(lua_State* Thread)
{
    return std::exchange(RunningThread, Thread);
}
