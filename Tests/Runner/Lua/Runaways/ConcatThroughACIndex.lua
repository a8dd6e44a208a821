-- A C function as __index (rawlen gives 0 for the table): table.concat fills its buffer a byte
-- an index without a Lua instruction, over 2^63 indexes.
table.concat(setmetatable({}, {__index = rawlen}), "", 1, math.maxinteger)
