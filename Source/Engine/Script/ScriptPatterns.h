#pragma once

// Lua's pattern functions (string.find, string.match, string.gmatch, string.gsub) with the
// semantics of the Lua 5.4 reference manual (section 6.4.1) and of the stock interpreter: the
// same matches, captures, results and error messages. They differ in one way only: the matcher
// counts its steps in the running call's instruction budget and sees an interrupt
// (ScriptLimits::ChargeSteps), so a backtracking pattern on a long subject, which runs for
// minutes without executing one Lua instruction, stops like any other runaway.
//
// A plain search (find with plain, or a pattern without special characters) is a linear-time
// substring search and counts no steps.

struct lua_State;

namespace ScriptPatterns
{
// Replaces the four functions in the state's string table (which strings' methods index).
void Install(lua_State* L);
} // namespace ScriptPatterns
