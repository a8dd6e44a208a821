-- A comparison metamethod that never returns, called by table.sort (C).
local mt = {__lt = function() while true do end end}
table.sort({setmetatable({}, mt), setmetatable({}, mt), setmetatable({}, mt)})
