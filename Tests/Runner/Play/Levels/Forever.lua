-- Never returns from its first frame: only Ctrl-C stops it.
local Level = {}
function Level.update(dt)
    while true do end
end
return Level
