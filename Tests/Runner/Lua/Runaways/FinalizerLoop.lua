-- A finalizer that never returns, run by a collection while the script plays.
setmetatable({}, {__gc = function() while true do end end})
collectgarbage()
