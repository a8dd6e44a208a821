/*
 * Gives scripts a world's clock: one Lua method steps the world frame by frame, the other reads
 * its game time. AddMethods registers both, each wrapped in Script::LuaEntry. A wrapped function
 * first turns argument 1 into a live UWorld through ToWorld, then checks its other arguments, and
 * only then touches the world. A refusal is a message left by Fail together with the result
 * EntryFailed.
 */
#include "Engine/Script/ScriptWorld.h"

#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptValue.h"
#include "Engine/World/World.h"

#include <cmath>
#include <limits>

namespace ScriptWorld
{
namespace
{
using Script::EntryFailed;
using Script::Fail;

// Null means that Fail has already left the message, so a caller returns EntryFailed and adds
// nothing.
UWorld* ToWorld(lua_State* L, const char* Usage)
{
    const ScriptObject::FObjectArg Self = ScriptObject::ToObject(L, 1);
    UWorld* World = Cast<UWorld>(Self.Object);
    if (World == nullptr)
    {
        Fail(L, Self.bIsObject && Self.Object == nullptr ? FString("the world was destroyed")
                                                         : FString("call it on a world, as ") + Usage);
    }
    return World;
}

int TickImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:tick(dt [, frames])");
    if (World == nullptr)
    {
        return EntryFailed;
    }
    FScriptState& State = FScriptState::Get(L);
    if (State.IsRunningBody())
    {
        return Fail(L, "world:tick cannot be called from a script body (the world may be ticking)");
    }
    // A value that is no number becomes -1, which the range test below refuses. The string "0.1"
    // is refused too, since its type is string.
    const lua_Number Seconds = lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : -1.0;
    if (!std::isfinite(Seconds) || Seconds <= 0.0 ||
        Seconds > static_cast<lua_Number>(std::numeric_limits<float>::max()))
    {
        return Fail(L, "world:tick: dt expects a positive number of seconds, got " +
                           ScriptValue::Describe(L, 2));
    }
    lua_Integer Frames = 1;
    if (!lua_isnoneornil(L, 3))
    {
        int bIsInteger = 0;
        Frames = lua_type(L, 3) == LUA_TNUMBER ? lua_tointegerx(L, 3, &bIsInteger) : 0;
        if (!bIsInteger || Frames < 0)
        {
            return Fail(L, "world:tick: frames expects a whole number of frames (0 or more), got " +
                               ScriptValue::Describe(L, 3));
        }
    }
    const float DeltaSeconds = static_cast<float>(Seconds);
    // A frame can destroy the world. The weak pointer is tested before every Tick, so the loop
    // ends instead of using a dead World.
    const TWeakObjectPtr<UWorld> Ticked(World);
    for (lua_Integer Frame = 0; Frame < Frames && Ticked.IsValid(); ++Frame)
    {
        if (FScriptState::IsInterruptRequested())
        {
            return Fail(L, "interrupted");
        }
        World->Tick(DeltaSeconds);
        if (State.HasPendingError())
        {
            break; // a script body failed during the frame: LuaEntry raises its error
        }
    }
    return 0;
}

int TimeImpl(lua_State* L)
{
    const UWorld* World = ToWorld(L, "world:time()");
    if (World == nullptr)
    {
        return EntryFailed;
    }
    lua_pushnumber(L, static_cast<lua_Number>(World->GetTimeSeconds()));
    return 1;
}
} // namespace

void AddMethods(FScriptState& State)
{
    State.AddMethod(UWorld::StaticClass(), "tick", &Script::LuaEntry<TickImpl>);
    State.AddMethod(UWorld::StaticClass(), "time", &Script::LuaEntry<TimeImpl>);
}
} // namespace ScriptWorld
