#pragma once

// The sandbox of level scripts: content that players download and share runs with an
// allow-list of the standard library, so that it can neither reach the player's machine nor
// corrupt the process.
//
// - The base library without dofile and loadfile; load takes text chunks only (mode "t"; a
//   precompiled chunk is refused) and gives them the script's environment unless it passes one;
//   collectgarbage only as collectgarbage("count").
// - string (without string.dump), table, math, utf8, coroutine; os.clock, os.time and os.date.
// - No io, package, require or debug; getmetatable refuses strings and engine objects (their
//   metatables are the engine's); rawset refuses the environment.
//
// A script that reaches for what the sandbox lacks ("io", "os.execute", "string.dump") gets an
// error naming the file and line: "Level.lua:3: 'io' is not available to level scripts".
// Other missing names read nil as in plain Lua.

struct lua_State;

namespace ScriptSandbox
{
// Opens the allowed libraries into a fresh state (instead of luaL_openlibs).
void OpenLibraries(lua_State* L);
} // namespace ScriptSandbox
