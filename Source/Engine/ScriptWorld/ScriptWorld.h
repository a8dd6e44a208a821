#pragma once

// The methods a world has in scripts besides its reflected members (see README, "Content
// scripting (Lua)"):
//
//   world:tick(dt [, frames])          advances one frame (or `frames` frames) of dt seconds
//   world:time()                       the world's game time in seconds
//   world:addBox{Center=, Extent=, Rotation=}
//                                      a static blocking box (Extent: half size, above 0),
//                                      turned about its centre by Rotation (default none)
//   world:addNavArea{Center=, Extent=, Area=}
//                                      a nav modifier volume tagging the navmesh with Area (a
//                                      NavArea class or its name); returns the volume
//   world:buildNavigation([{Cache=}])  builds (or rebuilds) the navmesh, through the user's
//                                      navmesh cache unless Cache=false; returns it
//   world:spawn(class, {Location=, Rotation=, Extent=, Player=, Controller=, ...})
//                                      spawns an actor; the other keys are its properties
//   world:playerController()           the first player controller (spawned when none)
//   world:setGameMode(class)           spawns the world's game mode; world:gameMode() is it
//   world:openLevel(LEVEL)             loads a level, through the handler the runner installs;
//                                      returns the level table (PushLevelTable), or nil when
//                                      the level is built after the frame (`umbrix play`)
//   world:find(name)                   the actor of this world with that name (a level's
//                                      actors, lifts and AI characters carry their level
//                                      names; letter case ignored), or nil
//
// Options are read through their reflected types (Script/ScriptOptions.h); classes are given as
// class objects or registered names. More methods are added the same way, with
// FScriptState::AddMethod on the world class.

class FScriptState;
struct lua_State;
namespace ScriptHooks
{
struct FLevelObjects;
}

namespace ScriptWorld
{
void AddMethods(FScriptState& State);

// Pushes the level table of Level (see ScriptHooks::FLevelObjects) onto L's stack.
void PushLevelTable(lua_State* L, const ScriptHooks::FLevelObjects& Level);
} // namespace ScriptWorld
