#include "Engine/Script/ScriptTableLoops.h"

#include "Engine/Script/ScriptLimits.h"

#include <lua.hpp>

#include <cstdint>

namespace
{
// Steps between two looks at the budget and the interrupt.
constexpr lua_Integer StepsPerCharge = 1024;

// Whether the value at Arg has the metamethod Name (a table always does what it needs).
bool HasMetamethod(lua_State* L, int Arg, const char* Name)
{
    if (lua_getmetatable(L, Arg) == 0)
    {
        return false;
    }
    lua_pushstring(L, Name);
    const bool bHas = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 2);
    return bHas;
}

// A table, or a value that reads (or writes) like one through its metatable.
void CheckTableLike(lua_State* L, int Arg, const char* Metamethod)
{
    if (lua_type(L, Arg) != LUA_TTABLE && !HasMetamethod(L, Arg, Metamethod))
    {
        luaL_checktype(L, Arg, LUA_TTABLE); // raises the argument error
    }
}

// table.move(a1, f, e, t [, a2]): a2[t], ..., a2[t + e - f] = a1[f], ..., a1[e]; a2 defaults to
// a1. Overlapping ranges of one table move from the end down, as a multiple assignment would.
int Move(lua_State* L)
{
    const lua_Integer First = luaL_checkinteger(L, 2);
    const lua_Integer Last = luaL_checkinteger(L, 3);
    const lua_Integer To = luaL_checkinteger(L, 4);
    const int Target = lua_isnoneornil(L, 5) ? 1 : 5;
    CheckTableLike(L, 1, "__index");
    CheckTableLike(L, Target, "__newindex");
    if (Last >= First)
    {
        luaL_argcheck(L, First > 0 || Last < LUA_MAXINTEGER + First, 3, "too many elements to move");
        const lua_Integer Count = Last - First + 1;
        luaL_argcheck(L, To <= LUA_MAXINTEGER - Count + 1, 4, "destination wrap around");
        const bool bForward =
            To > Last || To <= First || (Target != 1 && lua_compare(L, 1, Target, LUA_OPEQ) == 0);
        for (lua_Integer Done = 0; Done < Count; ++Done)
        {
            if (Done % StepsPerCharge == 0)
            {
                ScriptLimits::ChargeSteps(
                    L, static_cast<uint64>(Count - Done < StepsPerCharge ? Count - Done : StepsPerCharge));
            }
            const lua_Integer I = bForward ? Done : Count - 1 - Done;
            lua_geti(L, 1, First + I);
            lua_seti(L, Target, To + I);
        }
    }
    lua_pushvalue(L, Target);
    return 1;
}

lua_CFunction GStockRep = nullptr;

// string.rep(s, n [, sep]): Lua's own, after counting n copies in the budget; the copies of
// nothing (s and sep empty) are nothing at once.
int Rep(lua_State* L)
{
    size_t Length = 0;
    size_t SeparatorLength = 0;
    static_cast<void>(luaL_checklstring(L, 1, &Length));
    const lua_Integer Count = luaL_checkinteger(L, 2);
    static_cast<void>(luaL_optlstring(L, 3, "", &SeparatorLength));
    if (Count > 0 && Length + SeparatorLength == 0)
    {
        lua_pushliteral(L, "");
        return 1;
    }
    // A count whose result could not be held is refused by Lua's own ("resulting string too
    // large") before it copies anything.
    if (Count > 0 && static_cast<uint64>(Count) <= SIZE_MAX / (Length + SeparatorLength))
    {
        ScriptLimits::ChargeSteps(L, static_cast<uint64>(Count));
    }
    return GStockRep(L);
}
} // namespace

namespace ScriptTableLoops
{
void Install(lua_State* L)
{
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_pushcfunction(L, &Move);
    lua_setfield(L, -2, "move");
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_getfield(L, -1, "rep");
    GStockRep = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    lua_pushcfunction(L, &Rep);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
}
} // namespace ScriptTableLoops
