#pragma once

// Lua entry points that run C++ code. Lua reports errors with longjmp, which skips C++
// destructors: an entry that raised a Lua error while a C++ object (a string, a parameter block)
// was alive would leak or corrupt it. So every entry does its work in an Impl function that
// returns the number of results, or EntryFailed with the error message pushed; LuaEntry raises
// only after Impl returned and every C++ object in it is gone. Impl functions use raw table
// access only (lua_rawget, lua_next), so no metamethod of a script's table can raise midway.

#include "Engine/Script/ScriptState.h"

#include <lua.hpp>

namespace Script
{
inline constexpr int EntryFailed = -1;

// Pushes Message and returns EntryFailed (for Impl functions).
int Fail(lua_State* L, const FString& Message);

// Raises the message on top of the stack, prefixed with the calling script's FILE:LINE.
int RaiseWithLocation(lua_State* L);

// Raises the error of a script body that failed inside native code (already located).
int RaisePendingError(lua_State* L, FScriptState& State);

template <int (*Impl)(lua_State*)>
int LuaEntry(lua_State* L)
{
    FScriptState& State = FScriptState::Get(L);
    // Script bodies that native code reaches from here run on this (the running) thread.
    lua_State* const OuterThread = State.ExchangeRunningThread(L);
    const int Results = Impl(L);
    State.ExchangeRunningThread(OuterThread);
    if (Results == EntryFailed)
    {
        return RaiseWithLocation(L);
    }
    if (State.HasPendingError())
    {
        return RaisePendingError(L, State);
    }
    return Results;
}
} // namespace Script
