-- 2^63 indexes of an empty table: nothing is allocated, no Lua instruction runs.
table.move({}, 1, math.maxinteger - 1, 2)
