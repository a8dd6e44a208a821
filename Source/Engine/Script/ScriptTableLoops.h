#pragma once

// The library functions whose C loop a script sizes with its arguments, bounded by the budgets:
// table.move (a range of up to 2^63 indexes, which may allocate nothing), table.insert and
// table.remove (a __len can make a table as long as an integer allows), table.concat (a C
// __index such as tostring fills it without a Lua instruction) and string.rep (a count of
// copies, endless for an empty string) count their steps in the running call's instruction
// budget and see an interrupt (ScriptLimits::ChargeSteps), with the stock functions' arguments,
// results, errors and order of metamethod calls. The other such loops are bounded already:
// table.unpack and string.byte by Lua's stack (a million values), string.rep's copies by the
// memory budget (its result is as long as its loop), table.sort by its limit of 2^31 elements
// and its comparisons (which allocate or run Lua).

struct lua_State;

namespace ScriptTableLoops
{
// Replaces table.move, table.insert, table.remove, table.concat and string.rep of the state.
void Install(lua_State* L);
} // namespace ScriptTableLoops
