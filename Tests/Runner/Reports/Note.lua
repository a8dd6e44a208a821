-- A level script that only says which level it was given.
return {start = function(level) level.note("another script plays " .. level.name) end}
