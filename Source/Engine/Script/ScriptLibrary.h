#pragma once

// The `umbrix` table: class, enum, new, default, subclass, newWorld, world, configDir,
// settings (see README, "Content scripting (Lua)").

struct lua_State;
class UWorld;

namespace ScriptLibrary
{
// Creates the global `umbrix` table, with World as umbrix.world.
void Install(lua_State* L, UWorld* World);
// Sets umbrix.world (in the binding's own reference to the table, whatever the script did to
// the global).
void SetCurrentWorld(lua_State* L, UWorld* World);
} // namespace ScriptLibrary
