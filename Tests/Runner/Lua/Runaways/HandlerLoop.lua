-- The budget (or Ctrl-C) stops the body; Lua then runs the message handler with hooks off.
xpcall(function() while true do end end, function() while true do end end)
