#pragma once

// The `umbrix` table: the registry's half (class, enum, new, default, subclass, out) and
// umbrix.world; libraries above the binding add their functions to it (the world facade:
// newWorld, configDir, settings, failedSaves; Engine/ScriptWorld/ScriptWorldLibrary.h). See
// README, "Content scripting (Lua)".

#include <lua.hpp>

class UObject;

namespace ScriptLibrary
{
// Creates the global `umbrix` table, with World as umbrix.world (nil when null).
void Install(lua_State* L, UObject* World);
// Adds Functions (ending with {nullptr, nullptr}) to the binding's own reference to the table.
void AddFunctions(lua_State* L, const luaL_Reg* Functions);
// Sets umbrix.world (in the binding's own reference to the table, whatever the script did to
// the global).
void SetCurrentWorld(lua_State* L, UObject* World);
} // namespace ScriptLibrary
