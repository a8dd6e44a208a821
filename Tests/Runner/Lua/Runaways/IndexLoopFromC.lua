-- An __index that never returns, called from C (table.concat reads through metamethods).
local t = setmetatable({}, {__index = function() while true do end end})
table.concat(t, "", 1, 2)
