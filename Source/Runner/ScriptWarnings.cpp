#include "Runner/ScriptWarnings.h"

#include "Engine/Script/ScriptState.h"

#include <lua.hpp>

#include <iostream>

namespace Runner
{
namespace
{
// "FILE:LINE: " of the innermost Lua function on L's stack with a line, or empty.
FString LuaLocation(lua_State* L)
{
    lua_Debug Info;
    for (int Level = 0; lua_getstack(L, Level, &Info) != 0; ++Level)
    {
        if (lua_getinfo(L, "Sl", &Info) != 0 && Info.currentline > 0)
        {
            return FString(Info.short_src) + ":" + std::to_string(Info.currentline) + ": ";
        }
    }
    return {};
}
} // namespace

Diagnostics::FSink MakeScriptWarningSink(const FScriptState& State, FString Command)
{
    return [&State, Command = std::move(Command)](const FDiagnostic& Diagnostic)
    {
        std::cerr << Command << ": warning: " << LuaLocation(State.GetLuaState())
                  << Diagnostics::Describe(Diagnostic) << '\n';
    };
}
} // namespace Runner
