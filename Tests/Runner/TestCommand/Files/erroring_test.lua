-- The file itself fails at its top level: no case of it runs.
test("never runs", function() end)
local nothing = nil
nothing.field = 1
