#pragma once

// The library functions whose C loop a script sizes with its arguments, bounded by the budgets:
// table.move (a range of up to 2^63 indexes, which may allocate nothing) and string.rep (a count
// of copies, endless for an empty string) count their steps in the running call's instruction
// budget and see an interrupt (ScriptLimits::ChargeSteps), with the stock functions' arguments,
// results, errors and order of metamethod calls. The other such loops are bounded already:
// table.unpack by Lua's stack (a million values), table.concat and string.rep's copies by the
// memory budget (their result is as large as their loop is long).

struct lua_State;

namespace ScriptTableLoops
{
// Replaces table.move and string.rep of the state.
void Install(lua_State* L);
} // namespace ScriptTableLoops
