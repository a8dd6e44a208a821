/*
 * Runs a level's Lua chunk, keeps the hook functions it returns in the Lua registry, and calls
 * them later by reference. Run has to come before Start and Update, which succeed without doing
 * anything while their reference is NoRef. Start gives its hook a table of the level's objects,
 * Update only the frame time. The script state is borrowed and must outlive the FLevelScript,
 * whose destructor still uses it.
 */
#include "Runner/Play/LevelScript.h"

#include "Engine/AI/AIController.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/ScriptWorld/ScriptWorld.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"

#include <lua.hpp>

// Resolves the level's weak pointers at the moment of the call. An object destroyed since the
// build keeps its name in the list, with null as the object.
ScriptHooks::FLevelObjects DescribeLevelObjects(const FPlayedLevel& Level)
{
    ScriptHooks::FLevelObjects Objects;
    Objects.Name = Level.Name;
    Objects.World = Level.World.Get();
    Objects.Player = Level.Player.Get();
    Objects.PlayerController = Level.PlayerController.Get();
    Objects.GameMode = Level.GameMode.Get();
    for (const FPlayedActor& Actor : Level.Actors)
    {
        Objects.Actors.emplace_back(Actor.Name, Actor.Actor.Get());
    }
    for (const FPlayedActor& Lift : Level.Lifts)
    {
        Objects.Lifts.emplace_back(Lift.Name, Lift.Actor.Get());
    }
    for (const FPlayedAI& AI : Level.AI)
    {
        Objects.AI.emplace_back(AI.Name, AI.Pawn.Get());
        Objects.Controllers.emplace_back(AI.Name, AI.Controller.Get());
    }
    for (const auto& [Name, Sound] : Level.Sounds)
    {
        Objects.Sounds.emplace_back(Name, Sound.Get());
    }
    return Objects;
}

FLevelScript::FLevelScript(FScriptState& InState, FNoteHandler InOnNote)
    : State(InState), OnNote(std::move(InOnNote))
{
}

FLevelScript::~FLevelScript()
{
    lua_State* L = State.GetLuaState();
    // luaL_unref ignores LUA_NOREF, so a hook the script never returned needs no check.
    luaL_unref(L, LUA_REGISTRYINDEX, StartRef);
    luaL_unref(L, LUA_REGISTRYINDEX, UpdateRef);
}

TResult<void> FLevelScript::CallLoaded(int NumArgs, int NumResults)
{
    FScriptRunResult Called = State.Call(NumArgs, NumResults);
    // An interrupted script looks like any other failed call, and only the interrupt flag tells
    // them apart. A call that succeeded stays a success even when the flag is set.
    if (!Called && FScriptState::IsInterruptRequested())
    {
        return TResult<void>::Error(EErrorKind::Interrupted, "interrupted");
    }
    return Called;
}

TResult<void> FLevelScript::Call(int FunctionRef, int NumArgs)
{
    lua_State* L = State.GetLuaState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, FunctionRef);
    // Lua wants the function below its arguments, but it was pushed last: with one argument the
    // stack goes from (argument, function) to (function, argument).
    lua_insert(L, lua_gettop(L) - NumArgs);
    return CallLoaded(NumArgs, 0);
}

TResult<void> FLevelScript::Run(std::string_view Source, const FString& ChunkName)
{
    lua_State* L = State.GetLuaState();
    // The leading "@" marks the chunk name as a file name, so Lua messages begin "Default.lua:3:"
    // instead of quoting the source.
    if (TResult<void> Loaded = State.Load(Source, "@" + ChunkName); !Loaded)
    {
        return Loaded;
    }
    if (TResult<void> Ran = CallLoaded(0, 1); !Ran)
    {
        return Ran;
    }
    const int Type = lua_type(L, -1);
    if (Type == LUA_TNIL)
    {
        lua_pop(L, 1);
        return TResult<void>::Ok();
    }
    if (Type != LUA_TTABLE)
    {
        FString Error = ChunkName +
                        ": a level script returns a table of hooks (start, update) or nothing, not a " +
                        luaL_typename(L, -1);
        lua_pop(L, 1);
        return TResult<void>::Error(EErrorKind::Invalid, std::move(Error));
    }
    // Each turn must leave the returned table on top for the next lookup: luaL_ref pops the
    // function it stores, and a nil is popped by hand.
    for (auto [Key, Ref] : {std::pair{"start", &StartRef}, std::pair{"update", &UpdateRef}})
    {
        lua_getfield(L, -1, Key);
        if (lua_isfunction(L, -1))
        {
            *Ref = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        else if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
        }
        else
        {
            FString Error =
                ChunkName + ": the hook '" + Key + "' must be a function, not a " + luaL_typename(L, -1);
            lua_pop(L, 2);
            return TResult<void>::Error(EErrorKind::Invalid, std::move(Error));
        }
    }
    lua_pop(L, 1);
    return TResult<void>::Ok();
}

int FLevelScript::Note(lua_State* L)
{
    auto* Self = static_cast<FLevelScript*>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t Length = 0;
    const char* Text = lua_tolstring(L, 1, &Length);
    if (Text == nullptr)
    {
        // Numbers pass too, since lua_tolstring converts them: note(5) writes "5".
        return luaL_error(L, "note(text) expects a string, got a %s", luaL_typename(L, 1));
    }
    if (Self->OnNote)
    {
        Self->OnNote(FString(Text, Length));
    }
    return 0;
}

TResult<void> FLevelScript::Start(const FPlayedLevel& Level)
{
    if (StartRef == NoRef)
    {
        return TResult<void>::Ok();
    }
    lua_State* L = State.GetLuaState();
    ScriptWorld::PushLevelTable(L, DescribeLevelObjects(Level));
    // The closure carries this object as a bare pointer, which is how the static Note finds its
    // way back to OnNote.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &FLevelScript::Note, 1);
    lua_setfield(L, -2, "note");
    if (bPlayerDriven)
    {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, "playerDriven");
    }
    return Call(StartRef, 1);
}

TResult<void> FLevelScript::Update(float DeltaSeconds)
{
    if (UpdateRef == NoRef)
    {
        return TResult<void>::Ok();
    }
    lua_State* L = State.GetLuaState();
    lua_pushnumber(L, static_cast<lua_Number>(DeltaSeconds));
    return Call(UpdateRef, 1);
}
