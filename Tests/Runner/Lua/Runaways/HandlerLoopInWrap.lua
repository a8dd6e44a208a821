-- The same, inside a wrapped coroutine called under pcall.
pcall(coroutine.wrap(function()
    xpcall(function() while true do end end, function() while true do end end)
end))
