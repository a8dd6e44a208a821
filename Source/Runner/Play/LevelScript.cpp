#include "Runner/Play/LevelScript.h"

#include "Engine/AI/AIController.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/Script/ScriptWorld.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"

#include <lua.hpp>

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
    return Objects;
}

FLevelScript::FLevelScript(FScriptState& InState, FNoteHandler InOnNote)
    : State(InState), OnNote(std::move(InOnNote))
{
}

FLevelScript::~FLevelScript()
{
    lua_State* L = State.GetLuaState();
    luaL_unref(L, LUA_REGISTRYINDEX, StartRef);
    luaL_unref(L, LUA_REGISTRYINDEX, UpdateRef);
}

bool FLevelScript::Call(int FunctionRef, int NumArgs, FString& OutError)
{
    lua_State* L = State.GetLuaState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, FunctionRef);
    lua_insert(L, lua_gettop(L) - NumArgs);
    if (!State.Call(NumArgs, 0, OutError))
    {
        if (FScriptState::IsInterruptRequested())
        {
            OutError = "interrupted";
        }
        return false;
    }
    return true;
}

bool FLevelScript::Run(std::string_view Source, const FString& ChunkName, FString& OutError)
{
    lua_State* L = State.GetLuaState();
    if (!State.Load(Source, "@" + ChunkName, OutError))
    {
        return false;
    }
    if (!State.Call(0, 1, OutError))
    {
        if (FScriptState::IsInterruptRequested())
        {
            OutError = "interrupted";
        }
        return false;
    }
    const int Type = lua_type(L, -1);
    if (Type == LUA_TNIL)
    {
        lua_pop(L, 1);
        return true;
    }
    if (Type != LUA_TTABLE)
    {
        OutError = ChunkName +
                   ": a level script returns a table of hooks (start, update) or nothing, not a " +
                   luaL_typename(L, -1);
        lua_pop(L, 1);
        return false;
    }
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
            OutError =
                ChunkName + ": the hook '" + Key + "' must be a function, not a " + luaL_typename(L, -1);
            lua_pop(L, 2);
            return false;
        }
    }
    lua_pop(L, 1);
    return true;
}

int FLevelScript::Note(lua_State* L)
{
    auto* Self = static_cast<FLevelScript*>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t Length = 0;
    const char* Text = lua_tolstring(L, 1, &Length);
    if (Text == nullptr)
    {
        return luaL_error(L, "note(text) expects a string, got a %s", luaL_typename(L, 1));
    }
    if (Self->OnNote)
    {
        Self->OnNote(FString(Text, Length));
    }
    return 0;
}

bool FLevelScript::Start(const FPlayedLevel& Level, FString& OutError)
{
    if (StartRef == NoRef)
    {
        return true;
    }
    lua_State* L = State.GetLuaState();
    ScriptWorld::PushLevelTable(L, DescribeLevelObjects(Level));
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &FLevelScript::Note, 1);
    lua_setfield(L, -2, "note");
    return Call(StartRef, 1, OutError);
}

bool FLevelScript::Update(float DeltaSeconds, FString& OutError)
{
    if (UpdateRef == NoRef)
    {
        return true;
    }
    lua_State* L = State.GetLuaState();
    lua_pushnumber(L, static_cast<lua_Number>(DeltaSeconds));
    return Call(UpdateRef, 1, OutError);
}
