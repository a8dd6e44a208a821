/*
 * Builds the Lua environment that level scripts run in: it opens a chosen set of standard
 * libraries, then removes or replaces the functions scripts may not have. OpenLibraries does this
 * in order, because the later steps read and overwrite globals that the base and string libraries
 * must have created first. Names taken out are reported by an __index handler that runs only when
 * a key is absent, so a field has to be gone before its guard can speak. Replacements either do
 * the work themselves or check their arguments and pass the untouched stack on to the stock
 * function.
 */
#include "Engine/Script/ScriptSandbox.h"

#include "Engine/Script/ScriptChunk.h"

#include <lua.hpp>

#include <cstring>
#include <initializer_list>

namespace
{
// __index of a library table: names the sandbox took out raise, others read nil.
// Upvalue 1: the library's prefix ("os."); upvalue 2: the set of names taken out.
int IndexLacking(lua_State* L)
{
    lua_pushvalue(L, 2);
    // The raw lookup swaps the key copy for the set's entry. For a name not in the set that entry
    // is nil, which doubles as the result: os.foo reads nil, while os.exit goes on to the error.
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TNIL)
    {
        return 1;
    }
    return luaL_error(L, "'%s%s' is not available to level scripts (they run in a sandbox)",
                      lua_tostring(L, lua_upvalueindex(1)), lua_tostring(L, 2));
}

// Gives the table at Index a protected metatable whose __index reports the names taken out.
void GuardTable(lua_State* L, int Index, const char* Prefix, std::initializer_list<const char*> Lacking)
{
    // Made absolute first, since each push below would make a relative index such as -1 point at
    // another value.
    Index = lua_absindex(L, Index);
    lua_createtable(L, 0, 2);
    lua_pushstring(L, Prefix);
    lua_createtable(L, 0, static_cast<int>(Lacking.size()));
    for (const char* Name : Lacking)
    {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, Name);
    }
    lua_pushcclosure(L, &IndexLacking, 2);
    lua_setfield(L, -2, "__index");
    // With __metatable present, getmetatable returns this false instead of the real table, and the
    // stock setmetatable refuses to replace it.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, Index);
}

// load(chunk [, chunkname [, mode [, env]]]) for text chunks only.
int Load(lua_State* L)
{
    const char* Mode = luaL_optstring(L, 3, "t");
    if (std::strcmp(Mode, "t") != 0)
    {
        return luaL_error(L, "load: level scripts load text chunks only (mode \"t\"), not mode \"%s\"", Mode);
    }
    // Has to be read before lua_settop(L, 4) below, which would turn a missing argument into nil.
    // An env passed explicitly as nil counts as given.
    const bool bHasEnv = !lua_isnone(L, 4);
    int Status = LUA_OK;
    if (lua_type(L, 1) == LUA_TSTRING)
    {
        size_t Length = 0;
        const char* Text = lua_tolstring(L, 1, &Length);
        Status = Script::LoadText(L, {Text, Length}, luaL_optstring(L, 2, Text));
    }
    else if (lua_type(L, 1) == LUA_TFUNCTION)
    {
        const char* ChunkName = luaL_optstring(L, 2, "=(load)");
        // The pieces first (the reader may raise), then the chunk from all of them.
        lua_settop(L, 4);
        // Lands at index 5, right above the four argument slots fixed by lua_settop; the code
        // below relies on that number.
        lua_newtable(L);
        for (lua_Integer Piece = 1;; ++Piece)
        {
            lua_pushvalue(L, 1);
            lua_call(L, 0, 1);
            // Nil or an empty string ends the input, so a reader returning "a", "b", nil yields
            // the chunk "ab".
            if (lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0))
            {
                lua_pop(L, 1);
                break;
            }
            if (lua_type(L, -1) != LUA_TSTRING)
            {
                return luaL_error(L, "load: the reader function must return a string");
            }
            lua_rawseti(L, 5, Piece);
        }
        luaL_Buffer Buffer;
        luaL_buffinit(L, &Buffer);
        const lua_Integer Pieces = static_cast<lua_Integer>(lua_rawlen(L, 5));
        for (lua_Integer Piece = 1; Piece <= Pieces; ++Piece)
        {
            lua_rawgeti(L, 5, Piece);
            luaL_addvalue(&Buffer);
        }
        luaL_pushresult(&Buffer);
        size_t Length = 0;
        const char* Text = lua_tolstring(L, -1, &Length);
        Status = Script::LoadText(L, {Text, Length}, ChunkName);
    }
    else
    {
        return luaL_argerror(L, 1, "string or function expected");
    }
    if (Status != LUA_OK)
    {
        // Slips nil under the value already on top, so the caller receives nil followed by that
        // value.
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (bHasEnv)
    {
        lua_pushvalue(L, 4);
        // Upvalue 1 of a loaded main chunk is its _ENV. When there is no such upvalue, Lua leaves
        // the value on the stack, and it must be popped so that the function is on top to be
        // returned.
        if (lua_setupvalue(L, -2, 1) == nullptr)
        {
            lua_pop(L, 1);
        }
    }
    return 1;
}

// Calls the original function (upvalue 1) with this call's arguments.
int CallOriginal(lua_State* L)
{
    // Called directly from the wrapper, so the upvalue index still refers to the wrapper's
    // closure. With two arguments the stack holds three values after the insert, and two are
    // passed; afterwards only the results remain, so the top is their count.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int GetMetatable(lua_State* L)
{
    luaL_checkany(L, 1);
    switch (lua_type(L, 1))
    {
    case LUA_TSTRING:
        return luaL_error(L, "getmetatable: the string metatable is not available to level scripts");
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return luaL_error(L, "getmetatable: the metatable of an engine object is not available to level "
                             "scripts");
    default:
        return CallOriginal(L);
    }
}

// Shared by every state in the process and filled in by OpenLibraries before SetMetatable is put
// in place. It holds the bare C function, so it is called without a closure.
lua_CFunction GStockSetMetatable = nullptr;

// setmetatable without finalizers: Lua runs a __gc with hooks off (in any collection, and when
// the state closes), where neither the budget nor Ctrl-C reaches it.
int SetMetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        lua_pushliteral(L, "__gc");
        // Raw, so a metatable's own __index is not consulted; even a false __gc is refused. Lua
        // marks an object for finalization only if the field exists when the metatable is set,
        // which is why the check sits here.
        if (lua_rawget(L, 2) != LUA_TNIL)
        {
            return luaL_error(L, "setmetatable: '__gc' (a finalizer) is not available to level scripts (Lua "
                                 "runs finalizers where no budget reaches them)");
        }
        lua_pop(L, 1);
    }
    return GStockSetMetatable(L); // Lua's own, in this frame: its checks and messages
}

int RawSet(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // Compared by identity with the state's globals table; other tables go through to the stock
    // rawset.
    const bool bIsEnvironment = lua_rawequal(L, 1, -1) != 0;
    lua_pop(L, 1);
    if (bIsEnvironment)
    {
        return luaL_error(L, "rawset: the environment of a level script is not available to rawset (assign "
                             "the global instead)");
    }
    return CallOriginal(L);
}

int CollectGarbage(lua_State* L)
{
    const char* Option = luaL_optstring(L, 1, "collect");
    if (std::strcmp(Option, "count") != 0)
    {
        return luaL_error(L,
                          "collectgarbage(\"%s\") is not available to level scripts (only "
                          "collectgarbage(\"count\"))",
                          Option);
    }
    // Lua reports whole KiB and the remaining bytes separately: 20 and 512 give 20.5.
    const int KiB = lua_gc(L, LUA_GCCOUNT, 0);
    const int Bytes = lua_gc(L, LUA_GCCOUNTB, 0);
    lua_pushnumber(L, static_cast<lua_Number>(KiB) + static_cast<lua_Number>(Bytes) / 1024.0);
    return 1;
}

// Replaces the global Name by Function, which gets the original as upvalue 1.
void WrapGlobal(lua_State* L, const char* Name, lua_CFunction Function)
{
    lua_getglobal(L, Name);
    lua_pushcclosure(L, Function, 1);
    lua_setglobal(L, Name);
}

void OpenLibrary(lua_State* L, const char* Name, lua_CFunction Open)
{
    luaL_requiref(L, Name, Open, 1);
    lua_pop(L, 1);
}
} // namespace

namespace ScriptSandbox
{
void OpenLibraries(lua_State* L)
{
    OpenLibrary(L, LUA_GNAME, &luaopen_base);
    OpenLibrary(L, LUA_COLIBNAME, &luaopen_coroutine);
    OpenLibrary(L, LUA_TABLIBNAME, &luaopen_table);
    OpenLibrary(L, LUA_STRLIBNAME, &luaopen_string);
    OpenLibrary(L, LUA_MATHLIBNAME, &luaopen_math);
    OpenLibrary(L, LUA_UTF8LIBNAME, &luaopen_utf8);

    // os: the clock and dates only.
    luaL_requiref(L, LUA_OSLIBNAME, &luaopen_os, 0);
    lua_createtable(L, 0, 3);
    for (const char* Name : {"clock", "time", "date"})
    {
        // Here -2 is the stock os table; on the next line, with the function pushed, -2 is the new
        // table.
        lua_getfield(L, -2, Name);
        lua_setfield(L, -2, Name);
    }
    GuardTable(L, -1, "os.", {"execute", "exit", "getenv", "remove", "rename", "tmpname", "setlocale"});
    lua_setglobal(L, LUA_OSLIBNAME);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    GuardTable(L, -1, "string.", {"dump"});
    lua_pop(L, 1);

    for (const char* Name : {"dofile", "loadfile"})
    {
        lua_pushnil(L);
        lua_setglobal(L, Name);
    }
    lua_pushcfunction(L, &Load);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, &CollectGarbage);
    lua_setglobal(L, "collectgarbage");
    WrapGlobal(L, "getmetatable", &GetMetatable);
    lua_getglobal(L, "setmetatable");
    GStockSetMetatable = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    lua_pushcfunction(L, &SetMetatable);
    lua_setglobal(L, "setmetatable");
    WrapGlobal(L, "rawset", &RawSet);

    // Guarded last, once dofile and loadfile are nil. Scripts can still assign a global with one
    // of these names, after which it reads normally.
    lua_pushglobaltable(L);
    GuardTable(L, -1, "", {"io", "package", "require", "debug", "dofile", "loadfile"});
    lua_pop(L, 1);
}
} // namespace ScriptSandbox
