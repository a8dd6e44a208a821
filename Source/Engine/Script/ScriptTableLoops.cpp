#include "Engine/Script/ScriptTableLoops.h"

#include "Engine/Script/ScriptLimits.h"

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>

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

// A table, or a value that has the metamethods to be used as one (reads: __index, writes:
// __newindex, length: __len).
void CheckTableLike(lua_State* L, int Arg, std::initializer_list<const char*> Metamethods)
{
    if (lua_type(L, Arg) == LUA_TTABLE)
    {
        return;
    }
    for (const char* Name : Metamethods)
    {
        if (!HasMetamethod(L, Arg, Name))
        {
            luaL_checktype(L, Arg, LUA_TTABLE); // raises the argument error
        }
    }
}

// Counts the steps of a loop in the budget, a batch at a time: call with the loop's step number
// (from 0) and the number of steps in all.
void StepLoop(lua_State* L, lua_Integer Done, lua_Integer Count)
{
    if (Done % StepsPerCharge == 0)
    {
        const lua_Integer Left = Count - Done;
        ScriptLimits::ChargeSteps(L, static_cast<uint64>(Left < StepsPerCharge ? Left : StepsPerCharge));
    }
}

// The length of the table-like value at Arg, as the table functions read it (checked first).
lua_Integer TableLength(lua_State* L, int Arg)
{
    CheckTableLike(L, Arg, {"__index", "__newindex", "__len"});
    return luaL_len(L, Arg);
}

// table.insert(t, [pos,] v): moves t[pos..#t] up by one (a __len can make that range as long
// as an integer allows).
int Insert(lua_State* L)
{
    const lua_Integer End = static_cast<lua_Integer>(static_cast<lua_Unsigned>(TableLength(L, 1)) + 1u);
    lua_Integer Position = End;
    switch (lua_gettop(L))
    {
    case 2:
        break;
    case 3:
    {
        Position = luaL_checkinteger(L, 2);
        luaL_argcheck(L, static_cast<lua_Unsigned>(Position) - 1u < static_cast<lua_Unsigned>(End), 2,
                      "position out of bounds");
        const lua_Integer Count = End > Position ? End - Position : 0;
        for (lua_Integer Done = 0; Done < Count; ++Done)
        {
            StepLoop(L, Done, Count);
            lua_geti(L, 1, End - Done - 1);
            lua_seti(L, 1, End - Done);
        }
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, Position);
    return 0;
}

// table.remove(t [, pos]): returns t[pos] and moves t[pos + 1..#t] down by one.
int Remove(lua_State* L)
{
    const lua_Integer Size = TableLength(L, 1);
    lua_Integer Position = luaL_optinteger(L, 2, Size);
    if (Position != Size)
    {
        // Lua 5.4.4 names argument 1 here (the table), and content may match its message.
        luaL_argcheck(L, static_cast<lua_Unsigned>(Position) - 1u <= static_cast<lua_Unsigned>(Size), 1,
                      "position out of bounds");
    }
    lua_geti(L, 1, Position);
    const lua_Integer Count = Position < Size ? Size - Position : 0;
    for (lua_Integer Done = 0; Done < Count; ++Done, ++Position)
    {
        StepLoop(L, Done, Count);
        lua_geti(L, 1, Position + 1);
        lua_seti(L, 1, Position);
    }
    lua_pushnil(L);
    lua_seti(L, 1, Position);
    return 1;
}

// table.move(a1, f, e, t [, a2]): a2[t], ..., a2[t + e - f] = a1[f], ..., a1[e]; a2 defaults to
// a1. Overlapping ranges of one table move from the end down, as a multiple assignment would.
int Move(lua_State* L)
{
    const lua_Integer First = luaL_checkinteger(L, 2);
    const lua_Integer Last = luaL_checkinteger(L, 3);
    const lua_Integer To = luaL_checkinteger(L, 4);
    const int Target = lua_isnoneornil(L, 5) ? 1 : 5;
    CheckTableLike(L, 1, {"__index"});
    CheckTableLike(L, Target, {"__newindex"});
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

// Adds t[Index] (a string or a number) to the buffer of table.concat.
void AddField(lua_State* L, luaL_Buffer& Buffer, lua_Integer Index)
{
    lua_geti(L, 1, Index);
    if (lua_isstring(L, -1) == 0)
    {
        luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1), Index);
    }
    luaL_addvalue(&Buffer);
}

// table.concat(t [, sep [, i [, j]]]): t[i] .. sep .. ... .. t[j] (j defaults to #t, which is
// read first, as Lua's own reads it).
int Concat(lua_State* L)
{
    CheckTableLike(L, 1, {"__index", "__len"});
    lua_Integer Last = luaL_len(L, 1);
    size_t SeparatorLength = 0;
    const char* Separator = luaL_optlstring(L, 2, "", &SeparatorLength);
    lua_Integer Index = luaL_optinteger(L, 3, 1);
    Last = luaL_optinteger(L, 4, Last);
    luaL_Buffer Buffer;
    luaL_buffinit(L, &Buffer);
    // Counted from the first index in unsigned arithmetic: the range may span every integer.
    const lua_Unsigned Count =
        Index <= Last ? static_cast<lua_Unsigned>(Last) - static_cast<lua_Unsigned>(Index) : 0;
    for (lua_Unsigned Done = 0; Index < Last; ++Index, ++Done)
    {
        if (Done % StepsPerCharge == 0)
        {
            const lua_Unsigned Left = Count - Done;
            ScriptLimits::ChargeSteps(L, Left < StepsPerCharge ? Left : StepsPerCharge);
        }
        AddField(L, Buffer, Index);
        luaL_addlstring(&Buffer, Separator, SeparatorLength);
    }
    if (Index == Last)
    {
        AddField(L, Buffer, Index);
    }
    luaL_pushresult(&Buffer);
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
    static constexpr luaL_Reg Functions[] = {
        {"move", &Move}, {"insert", &Insert}, {"remove", &Remove}, {"concat", &Concat}, {nullptr, nullptr}};
    lua_getglobal(L, LUA_TABLIBNAME);
    luaL_setfuncs(L, Functions, 0);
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
