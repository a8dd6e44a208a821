-- A finalizer that never returns, run when the state closes after the script has ended.
Keep = setmetatable({}, {__gc = function() while true do end end})
