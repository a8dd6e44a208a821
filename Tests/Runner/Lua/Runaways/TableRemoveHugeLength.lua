-- A __len makes the table as long as an integer allows: table.remove moves 2^63 entries in C.
table.remove(setmetatable({}, {__len = function() return math.maxinteger end}), 1)
