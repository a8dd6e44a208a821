-- Backtracking patterns on a few thousand bytes run for minutes without one Lua instruction.
local subject = string.rep("a", 5000)
string.find(subject, string.rep("a*", 20) .. "b")
